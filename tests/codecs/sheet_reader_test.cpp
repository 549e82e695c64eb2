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

TEST(ReadSheet, AbsurdDeclaredSizesFailCleanly)
{
    test::SheetFolder folder;
    for (const auto& [w, h] : {std::pair{100000u, 100000u}, std::pair{2000000000u, 1u}, std::pair{60000u, 60000u}}) {
        QFile file(folder.path("absurd.png"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(png_declaring(w, h));
        file.close();
        EXPECT_THROW(read_sheet(file.fileName()), ConversionError) << w << " x " << h;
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
