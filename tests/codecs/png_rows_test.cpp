/*
 * Checks the row callback of the PNG decoder on files built in memory. The first test saves random
 * pixels as a PNG, passes each row on as it arrives to a list and to a reducer, then compares both
 * with the finished image. The second builds an interlaced file by hand and expects the right
 * pixel without a single callback.
 */
#include "support/test_images.h"

#include "codecs/png_decoder.h"
#include "image/fitted_copy.h"

#include <QBuffer>
#include <QtEndian>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace sprite {
namespace {

QImage decode(QByteArray file, const RowsDecoded& rows)
{
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    return PngDecoder::decode(buffer, qint64{1} << 30, nullptr, nullptr, rows);
}

// Each row is told once, in order, already whole; a picture reduced from
// the rows as told is the fitted copy of the sheet decoded.
TEST(PngRows, AreToldInOrderAsTheyAreDecoded)
{
    QImage sheet(70, 45, QImage::Format_ARGB32);
    std::mt19937 random(5);
    // Every seventh column is forced opaque and the rest keep a random alpha, so the rows mix
    // transparency.
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            sheet.setPixel(x, y, random() | (x % 7 == 0 ? 0xff000000u : 0u));
    QByteArray file;
    QBuffer out(&file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly) && sheet.save(&out, "PNG"));

    constexpr int kSide = 16;
    std::vector<int> told;
    std::vector<std::vector<QRgb>> rows;
    std::optional<BlockReducer> reducer;
    const QImage decoded = decode(file, [&](const QImage& image, int y) {
        told.push_back(y);
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Copied, so that the comparison later shows what the row held during this call, not what
        // the image holds at the end.
        rows.emplace_back(line, line + image.width());
        // The image's size is first known here, so the first row makes the reducer.
        if (!reducer)
            reducer.emplace(image.size(), fitting_factor(image.size(), kSide), false);
        reducer->add_row(line);
    });
    ASSERT_EQ(told.size(), size_t(sheet.height()));
    for (int y = 0; y < sheet.height(); ++y) {
        ASSERT_EQ(told[size_t(y)], y);
        const auto* line = reinterpret_cast<const QRgb*>(decoded.constScanLine(y));
        EXPECT_EQ(rows[size_t(y)], std::vector<QRgb>(line, line + decoded.width())) << "row " << y;
    }
    // A factor of 1 would shrink nothing, and the comparison below would say nothing about
    // reducing.
    ASSERT_GT(fitting_factor(decoded.size(), kSide), 1);
    ASSERT_TRUE(reducer->complete());
    EXPECT_EQ(fitted_from(*reducer, kSide), fitted_copy(decoded, kSide));
}

// Interlaced rows come in seven passes, all over the image: none is told.
TEST(PngRows, AreNotToldForAnInterlacedFile)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(1, header.data());
    qToBigEndian<quint32>(1, header.data() + 4);
    header[8] = 8; // bits
    header[9] = 6; // RGBA
    header[12] = 1; // interlaced
    // The image data is a single row: filter byte 0, then the pixel's four channels.
    const QByteArray file = QByteArray("\x89PNG\r\n\x1a\n", 8) + test::png_chunk("IHDR", header)
        + test::png_chunk("IDAT", test::zlib_of(QByteArray::fromHex("0001020304"))) + test::png_chunk("IEND", {});
    int told = 0;
    const QImage decoded = decode(file, [&](const QImage&, int) { ++told; });
    EXPECT_EQ(decoded.pixel(0, 0), qRgba(1, 2, 3, 4));
    EXPECT_EQ(told, 0);
}

} // namespace
} // namespace sprite
