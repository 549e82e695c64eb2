/*
 * Checks how transparency settings change pixels, first on single frames and then through whole
 * sheets. The frame tests call apply_transparency directly and compare pixels, formats and cache
 * keys, so they tell a shared image from a converted copy. The sheet test runs the same settings
 * along two routes, through process_sheet and through prepare_frames followed by lay_out_strip,
 * and expects equal images. A change to one route therefore has to be matched in the other.
 */
#include "support/test_images.h"

#include "conversion/sprite_logic.h"

#include <gtest/gtest.h>

namespace sprite {
namespace {

constexpr auto kNone = TransparencyMode::none;
constexpr auto kColor = TransparencyMode::color;
constexpr auto kDarkness = TransparencyMode::darkness;
constexpr auto kBrightness = TransparencyMode::brightness;

struct PixelCase {
    TransparencyMode mode;
    Rgb key;
    QRgb in;
    QRgb out;
};

// Runs one pixel through apply_transparency as a 1 x 1 ARGB32 frame, so a table row needs just its
// input and expected value. The format check inside runs for each row that calls it.
QRgb transform_one(TransparencyMode mode, Rgb key, QRgb in)
{
    QImage frame(1, 1, QImage::Format_ARGB32);
    frame.setPixel(0, 0, in);
    const FrameList out = SpriteLogic::apply_transparency({frame}, {mode, key});
    EXPECT_EQ(out.front().format(), QImage::Format_ARGB32);
    return out.front().pixel(0, 0);
}

TEST(ApplyTransparency, WorkedValues)
{
    const Rgb magenta{255, 0, 255};
    // The expected alphas can be worked by hand. Pure red has luma 0.299 * 255 = 76, so brightness
    // gives 255 - 76 = 179; with an alpha of 128 that is scaled to 179 * 128 / 255 = 89.9, rounded
    // to 90. The same red in darkness mode gives 76 * 128 / 255 = 38.
    const PixelCase cases[] = {
        // Colour key: exact RGB match, whatever the alpha, becomes transparent white.
        {kColor, magenta, qRgba(255, 0, 255, 255), qRgba(255, 255, 255, 0)},
        {kColor, magenta, qRgba(255, 0, 255, 128), qRgba(255, 255, 255, 0)},
        {kColor, magenta, qRgba(255, 0, 255, 0), qRgba(255, 255, 255, 0)},
        {kColor, magenta, qRgba(254, 0, 255, 255), qRgba(254, 0, 255, 255)},
        {kColor, magenta, qRgba(10, 20, 30, 77), qRgba(10, 20, 30, 77)},
        {kColor, Rgb{}, qRgba(0, 0, 0, 255), qRgba(255, 255, 255, 0)},
        {kColor, Rgb{}, qRgba(0, 0, 1, 255), qRgba(0, 0, 1, 255)},
        // Darkness: alpha becomes the luma, colours stay.
        {kDarkness, Rgb{}, qRgba(0, 0, 0, 255), qRgba(0, 0, 0, 0)},
        {kDarkness, Rgb{}, qRgba(255, 255, 255, 255), qRgba(255, 255, 255, 255)},
        {kDarkness, Rgb{}, qRgba(128, 128, 128, 255), qRgba(128, 128, 128, 128)},
        {kDarkness, Rgb{}, qRgba(255, 0, 0, 255), qRgba(255, 0, 0, 76)},
        // Alpha that a pixel has is scaled: a transparent pixel stays so,
        // whatever colour it hides, and half-transparent red keeps half of 76.
        {kDarkness, Rgb{}, qRgba(255, 255, 255, 0), qRgba(255, 255, 255, 0)},
        {kDarkness, Rgb{}, qRgba(255, 0, 0, 128), qRgba(255, 0, 0, 38)},
        // Rounded to the nearest, as the reference library's greyscale.
        {kDarkness, Rgb{}, qRgba(0, 0, 255, 255), qRgba(0, 0, 255, 29)},
        {kDarkness, Rgb{}, qRgba(0, 255, 0, 255), qRgba(0, 255, 0, 150)},
        // Brightness: alpha becomes 255 - luma.
        {kBrightness, Rgb{}, qRgba(255, 255, 255, 255), qRgba(255, 255, 255, 0)},
        {kBrightness, Rgb{}, qRgba(0, 0, 0, 255), qRgba(0, 0, 0, 255)},
        {kBrightness, Rgb{}, qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0)},
        {kBrightness, Rgb{}, qRgba(255, 0, 0, 128), qRgba(255, 0, 0, 90)},
        {kBrightness, Rgb{}, qRgba(255, 0, 0, 255), qRgba(255, 0, 0, 179)},
    };
    for (const PixelCase& c : cases) {
        const QRgb got = transform_one(c.mode, c.key, c.in);
        // std::hex stays set on the stream, so both the input and the result print as hexadecimal
        // AARRGGBB, while the mode before it is still decimal.
        EXPECT_EQ(got, c.out) << int(c.mode) << " on " << std::hex << c.in << " gave " << got;
    }
}

TEST(ApplyTransparency, NoneHandsBackTheSameFramesUnconverted)
{
    const FrameList frames{
        test::filled({2, 2}, Qt::red, QImage::Format_RGB32), test::filled({2, 2}, Qt::blue, QImage::Format_RGB32)};
    // The second settings carry a key colour as well, which mode none has to ignore.
    for (const TransparencySettings& settings : {TransparencySettings{}, TransparencySettings{kNone, Rgb{1, 2, 3}}}) {
        const FrameList out = SpriteLogic::apply_transparency(frames, settings);
        ASSERT_EQ(out.size(), 2u);
        for (size_t i = 0; i < out.size(); ++i) {
            // Equal cache keys mean the images still share one buffer. A copy or a conversion with
            // the same pixels would pass a plain comparison but fail here.
            EXPECT_EQ(out[i].cacheKey(), frames[i].cacheKey());
            EXPECT_EQ(out[i].format(), QImage::Format_RGB32);
        }
    }
}

TEST(ApplyTransparency, OtherModesWorkOnCopiesInRgba)
{
    QImage rgb = test::filled({3, 1}, QColor(0, 0, 0), QImage::Format_RGB32);
    rgb.setPixel(1, 0, qRgb(9, 8, 7));
    QImage palette = test::indexed({2, 1}, {qRgba(0, 0, 0, 0), qRgb(255, 0, 0)}, {0, 1});
    // A deep copy, because a plain assignment would share the buffer with rgb, and a write into
    // that buffer would change both sides of the comparison below.
    const QImage rgb_before = rgb.copy();

    const FrameList keyed = SpriteLogic::apply_transparency({rgb}, {kColor, Rgb{0, 0, 0}});
    EXPECT_EQ(keyed[0].pixel(0, 0), qRgba(255, 255, 255, 0));
    EXPECT_EQ(keyed[0].pixel(1, 0), qRgba(9, 8, 7, 255));
    EXPECT_EQ(rgb, rgb_before);

    // A transparent palette entry stays transparent in the RGBA copy.
    const FrameList copied = SpriteLogic::apply_transparency({palette}, {kColor, Rgb{1, 2, 3}});
    EXPECT_EQ(copied[0].format(), QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(copied[0].pixel(0, 0)), 0);
    EXPECT_EQ(copied[0].pixel(1, 0), qRgb(255, 0, 0));
}

TEST(ApplyTransparency, EmptyListStaysEmptyInEveryMode)
{
    for (const TransparencyMode mode : {kNone, kColor, kDarkness, kBrightness})
        EXPECT_TRUE(SpriteLogic::apply_transparency({}, {mode, Rgb{}}).empty()) << int(mode);
}

} // namespace
} // namespace sprite

namespace sprite {
namespace {

// Without a trim or resize, the key is applied while the strip is laid out;
// the strip and its frames must be those of keying the frames first.
TEST(ProcessSheet, KeyingInTheStripMatchesKeyingTheFrames)
{
    // Colour and alpha vary over the 6 x 4 sheet, which the 2 x 3 grid below cuts into six frames
    // of 2 x 2. Alpha runs from 100 to 200, so the luma modes have to scale an alpha that is
    // already partial.
    QImage argb(6, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            argb.setPixel(x, y, qRgba(x * 40, y * 60, (x * y) % 256, 100 + x * 20));
    // Red in the gradient reaches 5 * 40 = 200 at most, so without this pixel the magenta key
    // would find no match in the ARGB sheet.
    argb.setPixel(1, 1, qRgba(255, 0, 255, 255));
    const QImage sheets[] = {argb, argb.convertToFormat(QImage::Format_RGB32),
        argb.convertToFormat(QImage::Format_Indexed8), argb.convertToFormat(QImage::Format_Grayscale8)};
    const TransparencySettings modes[]
        = {{TransparencyMode::color, Rgb{255, 0, 255}}, {TransparencyMode::darkness}, {TransparencyMode::brightness}};
    for (const QImage& sheet : sheets)
        for (const TransparencySettings& settings : modes) {
            const ProcessOptions options{.transparency_settings = settings};
            const ProcessResult result = SpriteLogic::process_sheet(sheet, 2, 3, options);
            // The reference route: the frames are cut and keyed first, and then laid out as a
            // strip.
            const FrameList keyed = SpriteLogic::prepare_frames(sheet, 2, 3, options);
            EXPECT_EQ(result.strip_img, SpriteLogic::lay_out_strip(keyed)) << sheet.format();
            ASSERT_EQ(result.frames.size(), keyed.size());
            for (size_t i = 0; i < keyed.size(); ++i)
                EXPECT_EQ(result.frames[i].convertToFormat(QImage::Format_ARGB32), keyed[i]) << sheet.format() << i;
        }
}

} // namespace
} // namespace sprite
