#include "codecs/cut_short_check.h"
#include "codecs/input_formats.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace sprite {
namespace {

// The open dialog's first patterns: the common formats in the table's
// order, a format Qt needs a plugin for only where it has one.
TEST(InputFormats, TheDialogOffersWhatThisSystemReads)
{
    const QStringList offered = readable_extensions();
    ASSERT_GE(offered.size(), 5);
    EXPECT_EQ(offered.mid(0, 5), (QStringList{"png", "jpg", "jpeg", "bmp", "gif"}));
    const bool webp = QImageReader::supportedImageFormats().contains("webp");
    EXPECT_EQ(offered.contains(QStringLiteral("webp")), webp);
}

// Every format of the table that Qt reads (ours is PNG's) is checked for a
// file cut short: Qt's readers would fill the missing rows and say nothing.
TEST(InputFormats, EveryFormatQtReadsIsCheckedForAFileCutShort)
{
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 5, (x ^ y) * 3));
    for (const InputFormat& format : input_formats()) {
        if (format.name == "png" || !QImageWriter::supportedImageFormats().contains(format.name))
            continue;
        QBuffer whole;
        whole.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&whole, format.name).write(image)) << format.name.constData();
        QByteArray cut = whole.data();
        cut.chop(cut.size() / 3);
        QBuffer file(&cut);
        file.open(QIODevice::ReadOnly);
        EXPECT_TRUE(is_cut_short(file, format.name)) << format.name.constData();
        QBuffer all(&whole.buffer());
        all.open(QIODevice::ReadOnly);
        EXPECT_FALSE(is_cut_short(all, format.name)) << format.name.constData();
    }
}

} // namespace
} // namespace sprite
