#include "support/test_images.h"

#include "codecs/sheet_reader.h"
#include "image/core_errors.h"
#include "jobs/job_monitor.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace sprite {
namespace {

// A PNG whose header declares `width` x `height` RGBA pixels, followed by a
// little image data that cannot fill it.
QByteArray png_declaring(quint32 width, quint32 height)
{
    return test::png_file(width, height, 8, 6, QByteArray::fromHex("789c636000000001000100")); // one zero byte
}

// Past the memory limit, a refusal for memory; past PNG's own bounds, damage.
TEST(ReadSheet, AbsurdDeclaredSizesFailCleanly)
{
    test::SheetFolder folder;
    const struct {
        quint32 width, height;
        ErrorKind kind;
    } cases[] = {{100000u, 100000u, ErrorKind::over_memory_limit}, {2000000000u, 1u, ErrorKind::damaged},
        {60000u, 60000u, ErrorKind::over_memory_limit}};
    for (const auto& c : cases) {
        QFile file(folder.path("absurd.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png_declaring(c.width, c.height));
        file.close();
        try {
            read_sheet(file.fileName());
            ADD_FAILURE() << c.width << " x " << c.height << " read";
        } catch (const InputError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.what();
        }
    }
}

// Files whose data ends before their image does are refused in every
// format, though Qt's readers would fill the rest and report success.
TEST(ReadSheet, FilesCutShortAreRefused)
{
    test::SheetFolder folder;
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    std::vector<std::pair<QString, QByteArray>> files;
    for (const char* format : {"bmp", "jpg", "png"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format));
        files.emplace_back(QStringLiteral("sheet.") + format, bytes);
    }
    // A progressive JPEG and a GIF, as Pillow writes them.
    const QByteArrayList made = test::run_python_on({QByteArray(), QByteArray()},
        QStringLiteral("import sys\nfrom PIL import Image\n"
                       "im = Image.new('RGB', (64, 48))\n"
                       "im.putdata([(x * 4, y * 5, (x * y) % 256) for y in range(48) for x in range(64)])\n"
                       "im.save(sys.argv[1], 'JPEG', progressive=True)\n"
                       "im.save(sys.argv[2], 'GIF')\n"
                       "print(open(sys.argv[1], 'rb').read().hex())\n"
                       "print(open(sys.argv[2], 'rb').read().hex())\n"));
    ASSERT_GE(made.size(), 2) << made.join('\n').toStdString();
    files.emplace_back(QStringLiteral("progressive.jpg"), QByteArray::fromHex(made[0]));
    files.emplace_back(QStringLiteral("sheet.gif"), QByteArray::fromHex(made[1]));
    for (const auto& [name, bytes] : files) {
        const QString path = folder.path(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        EXPECT_EQ(read_sheet(path).size(), QSize(64, 48)) << name.toStdString();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(bytes.size() * 6 / 10));
        file.close();
        try {
            read_sheet(path);
            ADD_FAILURE() << name.toStdString() << " cut to 60 % was read";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.kind(), ErrorKind::cut_short) << name.toStdString() << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("cut short"), std::string::npos) << e.what();
        }
    }
}

// A top-down BMP declares a negative height; the budget must see the rows the
// reader will decode. A 152-byte file decoding to 16 x 16,757,761 pixels got
// past the memory limit that way.
TEST(DeclaredSheetSize, TopDownBmpCountsItsRows)
{
    test::SheetFolder folder;
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "BMP"));
    }
    const qint32 top_down = -3; // the info header's height, at byte 22
    bmp.replace(22, 4, reinterpret_cast<const char*>(&top_down), 4);
    QFile file(folder.path("top-down.bmp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bmp);
    file.close();

    int bytes_per_pixel = 0;
    EXPECT_EQ(declared_sheet_size(file.fileName(), &bytes_per_pixel), QSize(4, 3));
    EXPECT_EQ(read_sheet(file.fileName()).size(), QSize(4, 3));
}

// Qt's default limit refuses anything over 256 MB; real sheets go past it.
TEST(ReadSheet, DecodesSheetsBeyondQtsDefaultLimit)
{
    test::SheetFolder folder;
    QImage big(16384, 16500, QImage::Format_Grayscale8);
    big.fill(0);
    big.scanLine(16499)[16383] = 200;
    const QString path = folder.write("big.png", big);
    big = QImage();

    const QImage sheet = read_sheet(path);
    ASSERT_EQ(sheet.size(), QSize(16384, 16500));
    EXPECT_EQ(sheet.format(), QImage::Format_Grayscale8);
    EXPECT_EQ(sheet.constScanLine(16499)[16383], 200);
}

TEST(ReadSheet, ReadsTheFirstImageInTheFilesOwnFormat)
{
    test::SheetFolder folder;
    const QImage palette = test::indexed({3, 2}, {qRgb(1, 2, 3), qRgba(4, 5, 6, 0)}, {0, 1, 1, 0, 1, 0});
    const QImage read = read_sheet(folder.write("p.png", palette));
    EXPECT_EQ(read.format(), QImage::Format_Indexed8);
    EXPECT_EQ(read.pixelIndex(1, 0), 1);
    EXPECT_EQ(read.color(1), qRgba(4, 5, 6, 0));
}

// A watched read goes through a file of ours instead of the reader's own:
// the format must still be found as for the path, whatever the suffix says.
TEST(ReadSheet, WatchedReadsDecodeAsPlainReads)
{
    test::SheetFolder folder;
    const QImage colours = test::filled({9, 5}, QColor(40, 90, 160, 120));
    const QImage grey = test::indexed(
        {4, 1}, {qRgb(0, 0, 0), qRgb(85, 85, 85), qRgb(170, 170, 170), qRgb(255, 255, 255)}, {0, 1, 2, 3});
    const struct {
        const char* name;
        QImage image;
        const char* format;
    } cases[] = {
        {"a.png", colours, "png"}, {"a.bmp", colours, "bmp"}, {"a.jpg", colours, "jpg"}, {"a.ppm", colours, "ppm"},
        {"grey.bmp", grey, "bmp"}, {"png_named.bmp", colours, "png"}, // a suffix that lies
    };
    for (const auto& c : cases) {
        const QString path = folder.path(c.name);
        ASSERT_TRUE(c.image.save(path, c.format)) << c.name;
        JobMonitor monitor;
        const QImage watched = read_sheet(path, &monitor);
        const QImage plain = read_sheet(path);
        EXPECT_FALSE(watched.isNull()) << c.name;
        EXPECT_EQ(watched, plain) << c.name;
        EXPECT_EQ(watched.format(), plain.format()) << c.name;
        EXPECT_EQ(monitor.permille(), 1000) << c.name;
    }
}

} // namespace
} // namespace sprite
