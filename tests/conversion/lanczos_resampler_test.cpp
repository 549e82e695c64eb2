/*
 * Exercises LanczosResampler by building small images, constructing a resampler from a source and
 * a target size, and inspecting what resize returns. Fixed reference samples pin the filter
 * itself, within 1 per channel, while the later tests check properties: no colour bleeding from
 * transparent pixels, valid premultiplied values, kept formats, 16-bit accuracy and nearest-pixel
 * picking for indexed images. The tests share no state beyond the helpers pattern and expect_near.
 */
#include "support/test_images.h"

#include "conversion/lanczos_resampler.h"
#include "image/core_errors.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace sprite {
namespace {

// A 9 x 7 RGBA pattern with varied alpha, some of it 0, and the reference
// library's Lanczos results for it.
QImage pattern()
{
    QImage image(9, 7, QImage::Format_ARGB32);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            // The non-zero branch can never give 0 by accident: 40x + 20y + 15 is odd, and stays
            // odd modulo 256. At (1, 0) it gives 55, while (0, 0) and (1, 2) take the 0 branch.
            const int a = (x + y) % 3 == 0 ? 0 : (x * 40 + y * 20 + 15) % 256;
            image.setPixel(x, y, qRgba((x * 29 + y * 7) % 256, (x * 13 + y * 31) % 256, (x * y * 17) % 256, a));
        }
    return image;
}

struct Expected {
    int x;
    int y;
    QRgb rgba;
};

// Compares the four channels separately, so a rounding difference of 1 passes in each of them. The
// coordinates are streamed before std::hex and so print in decimal, the two colours after it in
// hexadecimal.
void expect_near(const QImage& image, const Expected& e)
{
    const QRgb got = image.pixel(e.x, e.y);
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    EXPECT_TRUE(near(qRed(got), qRed(e.rgba)) && near(qGreen(got), qGreen(e.rgba)) && near(qBlue(got), qBlue(e.rgba))
        && near(qAlpha(got), qAlpha(e.rgba)))
        << "at (" << e.x << ", " << e.y << "): got " << std::hex << got << ", expected " << e.rgba;
}

TEST(LanczosResampler, MatchesTheReferenceOnRgba)
{
    const QImage source = pattern();
    const QImage down = LanczosResampler(source.size(), {4, 3}).resize(source);
    ASSERT_EQ(down.size(), QSize(4, 3));
    ASSERT_EQ(down.format(), QImage::Format_ARGB32);
    const QRgb reference_down[] = {
        qRgba(15, 22, 7, 34),
        qRgba(95, 61, 39, 104),
        qRgba(140, 76, 66, 100),
        qRgba(255, 123, 24, 31),
        qRgba(35, 99, 31, 64),
        qRgba(110, 135, 132, 139),
        qRgba(159, 162, 168, 85),
        qRgba(250, 210, 141, 63),
        qRgba(65, 179, 100, 101),
        qRgba(109, 194, 196, 135),
        qRgba(239, 249, 170, 48),
        qRgba(107, 55, 160, 111),
    };
    // The reference is stored row by row, four to a row: i = 7 is pixel (3, 1), expected as
    // qRgba(250, 210, 141, 63).
    for (int i = 0; i < 12; ++i)
        expect_near(down, {i % 4, i / 4, reference_down[i]});

    // Upscaling rings past the ends of the range; those samples clamp.
    const QImage up = LanczosResampler(source.size(), {13, 11}).resize(source);
    ASSERT_EQ(up.size(), QSize(13, 11));
    for (const Expected& e : {Expected{0, 0, qRgba(0, 0, 0, 0)}, Expected{7, 0, qRgba(145, 66, 2, 255)},
             Expected{10, 0, qRgba(255, 127, 0, 6)}, Expected{8, 2, qRgba(178, 178, 255, 10)},
             Expected{12, 2, qRgba(255, 255, 0, 3)}, Expected{6, 6, qRgba(168, 196, 94, 255)},
             Expected{11, 10, qRgba(136, 32, 123, 209)}})
        expect_near(up, e);
}

TEST(LanczosResampler, MatchesTheReferenceOnRgbAndGreyscale)
{
    // Dropping the alpha channel makes the hidden colours of the transparent pixels count, so
    // these references differ in kind from the RGBA ones.
    const QImage rgb = pattern().convertToFormat(QImage::Format_RGB32);
    const QImage out = LanczosResampler(rgb.size(), {5, 4}).resize(rgb);
    EXPECT_EQ(out.format(), QImage::Format_RGB32);
    // qRgb sets alpha to 255, so expect_near also checks that the result reads as opaque.
    for (const Expected& e : {Expected{0, 0, qRgb(15, 17, 3)}, Expected{3, 1, qRgb(182, 137, 175)},
             Expected{4, 3, qRgb(113, 56, 120)}, Expected{2, 2, qRgb(141, 171, 132)}})
        expect_near(out, e);

    // Greyscale from the reference library's own luma of the RGB pattern.
    QImage grey(9, 7, QImage::Format_Grayscale8);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            const QRgb p = rgb.pixel(x, y);
            // The weights add up to 65536, so the shift by 16 divides by their sum and 32768
            // rounds to nearest. Pixel (1, 0) is (29, 13, 0): 1068365 + 32768 = 1101133, which
            // shifts down to 16.
            grey.scanLine(y)[x]
                = static_cast<uchar>((19595 * qRed(p) + 38470 * qGreen(p) + 7471 * qBlue(p) + 32768) >> 16);
        }
    const QImage grey_out = LanczosResampler(grey.size(), {5, 4}).resize(grey);
    EXPECT_EQ(grey_out.format(), QImage::Format_Grayscale8);
    const int reference_grey[]
        = {15, 45, 75, 109, 137, 51, 86, 125, 154, 185, 88, 133, 157, 204, 179, 126, 167, 199, 185, 81};
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(grey_out.constScanLine(i / 5)[i % 5], reference_grey[i], 1) << i;
}

// A pixel of alpha 0 must carry no weight in the colour average, or the red would show as a fringe
// along the edge. One target shrinks the width and the other enlarges it. Checking row 0 is enough
// for the source has identical rows, and results of alpha 0 are skipped because their colour is
// invisible.
TEST(LanczosResampler, TransparentColoursDoNotBleedIntoEdges)
{
    // Left half transparent red, right half opaque blue.
    QImage image(16, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, x < 8 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255));
    for (const QSize to : {QSize(5, 4), QSize(37, 9)}) {
        const QImage out = LanczosResampler(image.size(), to).resize(image);
        for (int x = 0; x < out.width(); ++x)
            if (qAlpha(out.pixel(x, 0)) > 0) {
                EXPECT_EQ(qRed(out.pixel(x, 0)), 0) << "x " << x << " of " << to.width();
            }
    }
}

// In a premultiplied pixel no colour channel may exceed alpha. Overshoot in colour and alpha must
// therefore be limited together. The source holds only greys, so red stands for the other
// channels.
TEST(LanczosResampler, PremultipliedResultsStayValid)
{
    // A hard edge from transparent to opaque white rings on upscaling.
    QImage image(6, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 6; ++x)
        image.setPixel(x, 0, x < 3 ? qRgba(0, 0, 0, 0) : qRgba(255, 255, 255, 255));
    const QImage out = LanczosResampler(image.size(), {23, 1}).resize(image);
    ASSERT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
    const auto* px = reinterpret_cast<const QRgb*>(out.constScanLine(0));
    for (int x = 0; x < 23; ++x)
        EXPECT_LE(qRed(px[x]), qAlpha(px[x])) << x;
}

// A resampler is bound to the source size it was built with: one column too few is refused, and so
// is a null image, whose size is 0 x 0.
TEST(LanczosResampler, RefusesImagesOfAnotherSize)
{
    const LanczosResampler resampler({9, 7}, {4, 3});
    EXPECT_THROW(resampler.resize(QImage(8, 7, QImage::Format_ARGB32)), ConversionError);
    EXPECT_THROW(resampler.resize(QImage()), ConversionError);
}

TEST(LanczosResampler, KeepsEveryFormat)
{
    const QImage rgba = pattern();
    for (const QImage::Format format :
        {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888,
            QImage::Format_RGB888, QImage::Format_Grayscale8, QImage::Format_Grayscale16, QImage::Format_RGBA64,
            QImage::Format_RGBX64, QImage::Format_RGB16, QImage::Format_A2RGB30_Premultiplied}) {
        // Going from 9 x 7 to 4 x 11 shrinks the width and enlarges the height, so each format
        // passes through both directions at once.
        const QImage out = LanczosResampler({9, 7}, {4, 11}).resize(rgba.convertToFormat(format));
        EXPECT_EQ(out.format(), format) << format;
        EXPECT_EQ(out.size(), QSize(4, 11)) << format;
    }
}

TEST(LanczosResampler, SixteenBitSamplesStayAccurate)
{
    QImage grey(8, 1, QImage::Format_Grayscale16);
    auto* row = reinterpret_cast<quint16*>(grey.scanLine(0));
    for (int x = 0; x < 8; ++x)
        row[x] = 40000;
    const QImage out = LanczosResampler(grey.size(), {3, 1}).resize(grey);
    // A flat row must stay flat. The tolerance of 1 also rules out a detour through 8 bits, which
    // would turn 40000 into 156 * 257 = 40092.
    for (int x = 0; x < 3; ++x)
        EXPECT_NEAR(reinterpret_cast<const quint16*>(out.constScanLine(0))[x], 40000, 1);
}

// Indices are labels, not amounts: averaging 1 and 3 would give the unrelated colour 2. Such
// images must therefore pick existing indices.
TEST(LanczosResampler, PaletteAndOneBitTakeTheNearestPixelAndKeepThePalette)
{
    const QList<QRgb> table = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    const QImage palette = test::indexed({4, 1}, table, {0, 1, 2, 3});
    const QImage wide = LanczosResampler({4, 1}, {8, 2}).resize(palette);
    EXPECT_EQ(wide.format(), QImage::Format_Indexed8);
    EXPECT_EQ(wide.colorTable(), table);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(wide.pixelIndex(x, 1), x / 2);
    // Halving puts each target centre exactly on a border between two source pixels, and the
    // right-hand one is expected.
    const QImage narrow = LanczosResampler({4, 1}, {2, 1}).resize(palette);
    EXPECT_EQ(narrow.pixelIndex(0, 0), 1); // centres at 1 and 3
    EXPECT_EQ(narrow.pixelIndex(1, 0), 3);

    QImage mono(4, 1, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // A new QImage has uninitialised pixels, so they are cleared to index 0 before one is set.
    mono.fill(0);
    mono.setPixel(1, 0, 1);
    const QImage mono_wide = LanczosResampler({4, 1}, {8, 1}).resize(mono);
    EXPECT_EQ(mono_wide.format(), QImage::Format_Mono);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(mono_wide.pixelIndex(x, 0), x / 2 == 1 ? 1 : 0) << x;
}

} // namespace
} // namespace sprite
