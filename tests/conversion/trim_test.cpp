/*
 * Checks that trimming crops the frames of an animation to one shared box, so that they stay
 * aligned with each other. The first tests call trim_frames_unified on images built in memory and
 * cover the union of boxes, content at the edges, frames without content and the sharing of
 * buffers. The parameterised test then writes low-depth PNG and BMP bytes to a file and sends it
 * through process_image, because what counts as empty depends on whether the reader gives greys or
 * palette indices. Its expected pixels are fixed tables, row by row over the strip.
 */
#include "support/test_images.h"

#include "conversion/sprite_logic.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

namespace sprite {
namespace {

// Gives a transparent 10 x 10 frame with the given rectangles painted opaque. The rectangles are
// x, y, width and height, so QRect(2, 3, 3, 3) covers columns 2 to 4 and rows 3 to 5; an empty
// list leaves the frame without content.
QImage frame_with(std::initializer_list<QRect> content)
{
    QImage frame = test::filled({10, 10}, QColor(0, 0, 0, 0));
    QPainter p(&frame);
    for (const QRect& r : content)
        p.fillRect(r, QColor(200, 50, 50));
    return frame;
}

TEST(TrimFramesUnified, CropsEveryFrameToTheUnionBox)
{
    // Content boxes (left, top, right, bottom): (2, 3, 5, 6), none, (4, 1, 8, 4).
    const FrameList frames{frame_with({QRect(2, 3, 3, 3)}), frame_with({}), frame_with({QRect(4, 1, 4, 3)})};

    const FrameList trimmed = SpriteLogic::trim_frames_unified(frames);

    ASSERT_EQ(trimmed.size(), 3u);
    // The union of the two boxes runs from (2, 1) to (8, 6), which is 6 x 5. The middle frame adds
    // nothing to the box but is cropped by it like the others.
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(trimmed[i].size(), QSize(6, 5)) << i;
        EXPECT_EQ(trimmed[i], frames[i].copy(2, 1, 6, 5)) << i;
    }
}

TEST(TrimFramesUnified, KeepsTheSizeWhenContentReachesEveryEdge)
{
    // One full row and one full column form a cross, so the box is the whole 10 x 10 frame
    // although its corners are empty.
    const FrameList frames{frame_with({QRect(0, 4, 10, 1), QRect(4, 0, 1, 10)}), frame_with({})};
    const FrameList trimmed = SpriteLogic::trim_frames_unified(frames);
    EXPECT_EQ(trimmed[0], frames[0]);
    EXPECT_EQ(trimmed[1].size(), QSize(10, 10));
}

TEST(TrimFramesUnified, WithoutContentReturnsTheSameFrames)
{
    const FrameList transparent{frame_with({}), frame_with({})};
    // RGB32 has no alpha to tell empty pixels by, so here black itself has to count as empty.
    const FrameList black{test::filled({4, 4}, Qt::black, QImage::Format_RGB32)};
    // Copying the lists into the loop does not copy the pixels: QImage shares its buffer, and the
    // cache keys stay comparable.
    for (const FrameList& frames : {transparent, black}) {
        const FrameList trimmed = SpriteLogic::trim_frames_unified(frames);
        ASSERT_EQ(trimmed.size(), frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(trimmed[i].cacheKey(), frames[i].cacheKey());
    }
}

TEST(TrimFramesUnified, SinglePixelGivesOneByOneFrames)
{
    // Left and right edge fall on the same column, and top and bottom on the same row, so an
    // off-by-one in the box would show as a size of 0 or 2.
    const FrameList frames{frame_with({}), frame_with({QRect(7, 2, 1, 1)}), frame_with({})};
    const FrameList trimmed = SpriteLogic::trim_frames_unified(frames);
    for (const QImage& frame : trimmed)
        EXPECT_EQ(frame.size(), QSize(1, 1));
    EXPECT_EQ(trimmed[1].pixel(0, 0), qRgb(200, 50, 50));
}

TEST(TrimFramesUnified, PaletteBackgroundOtherThanIndexZeroIsNotTrimmed)
{
    // Index 1 is black, but only index 0 counts as empty.
    QImage frame = test::indexed({5, 4}, {qRgb(255, 255, 255), qRgb(0, 0, 0)});
    frame.fill(1);
    const FrameList trimmed = SpriteLogic::trim_frames_unified({frame});
    EXPECT_EQ(trimmed[0].size(), QSize(5, 4));
    EXPECT_EQ(trimmed[0].format(), QImage::Format_Indexed8);
}

TEST(TrimFramesUnified, LeavesTheGivenFramesUntouched)
{
    const FrameList frames{frame_with({QRect(3, 3, 2, 2)})};
    // A deep copy, so that a write reaching the input's buffer through the trimmed frame would
    // show as a difference.
    const QImage before = frames[0].copy();
    FrameList trimmed = SpriteLogic::trim_frames_unified(frames);
    trimmed[0].fill(Qt::blue);
    EXPECT_EQ(frames[0], before);
}

// Sheets of two 4 x 4 frames side by side, stored in the file formats that
// carry greys or palettes below 8 bits. Each has one lit sample per frame,
// at (1, 1) and at (2, 2) of the second frame, on a background of `off`.
struct LowDepthCase {
    const char* name;
    const char* file; // written under this name, so the reader sees its type
    // A plain function pointer, so the lambdas in the table below cannot capture; the sample
    // values reach them as arguments.
    QByteArray (*bytes)(int on, int off, int on2);
    int on;
    int off;
    int on2;
    // Size of one frame after trimming, not of the strip: 3 x 3 for two frames gives a strip of 6
    // x 3. Without a value the frames keep the size of the trim box.
    std::optional<QSize> resize;
    QSize strip; // what the reference converter gives, pixel for pixel
    std::vector<QRgb> pixels;
};

// GoogleTest looks this overload up to print a parameter. It names the case in messages in place
// of a dump of the struct's bytes.
void PrintTo(const LowDepthCase& c, std::ostream* out)
{
    *out << c.name;
}

std::vector<std::vector<int>> two_frames(int on, int off, int on2)
{
    std::vector<std::vector<int>> rows(4, std::vector<int>(8, off));
    rows[1][1] = on;
    // Column 6 of the sheet is column 2 of the second frame, which starts at column 4.
    rows[2][6] = on2;
    return rows;
}

QByteArray grey_png(int depth, int on, int off, int on2)
{
    return test::packed_png(depth, 0, two_frames(on, off, on2));
}

// Opaque white, black, red and blue as AARRGGBB, kept to one letter so that the pixel tables below
// stay readable.
constexpr QRgb W = 0xffffffff, B = 0xff000000, R = 0xffff0000, U = 0xff0000ff;

QRgb grey(int v)
{
    return qRgb(v, v, v);
}

class LowDepthTrim : public ::testing::TestWithParam<LowDepthCase> { };

// Greyscale below 8 bits is grey, where black is empty; palettes decide by
// the index, whatever colour index 0 has.
TEST_P(LowDepthTrim, MatchesTheReferenceConverter)
{
    const LowDepthCase& c = GetParam();
    const test::SheetFolder folder;
    QFile file(folder.path(QString::fromLatin1(c.file)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.bytes(c.on, c.off, c.on2));
    // Closed before the conversion opens the file by name, so that buffered bytes are on disk by
    // then.
    file.close();

    const ProcessResult result
        = SpriteLogic::process_image(file.fileName(), 1, 2, {.trim_padding = true, .resize_target = c.resize});

    // Has to stop the test on a mismatch, because the loops below read the strip by the expected
    // size.
    ASSERT_EQ(result.strip_img.size(), c.strip);
    std::vector<QRgb> pixels;
    for (int y = 0; y < c.strip.height(); ++y)
        for (int x = 0; x < c.strip.width(); ++x)
            pixels.push_back(result.strip_img.pixel(x, y));
    EXPECT_EQ(pixels, c.pixels);
}

// With an empty background the two samples span columns 1 to 2 and rows 1 to 2, so each frame
// becomes 2 x 2 and the strip 4 x 2: the first sample lands top left, the second bottom right. A
// white grey background is content, so that strip stays 8 x 4, while white at palette index 0 is
// trimmed away. Low depths spread over 0 to 255: level 1 of 3 is 0x55, and level 7 of 15 is 0x77.
// Resized greys may exceed their source, as 200 becoming 0xfd, since Lanczos overshoots.
INSTANTIATE_TEST_SUITE_P(Sheets, LowDepthTrim,
    ::testing::Values(
        LowDepthCase{"Grey1BitBlackBackground", "g.png", [](int a, int b, int c) { return grey_png(1, a, b, c); }, 1,
            0, 1, {}, {4, 2}, {W, B, B, B, B, B, B, W}},
        LowDepthCase{"Grey1BitWhiteBackground", "g.png", [](int a, int b, int c) { return grey_png(1, a, b, c); }, 0,
            1, 0, {}, {8, 4}, {W, W, W, W, W, W, W, W, W, B, W, W, W, W, W, W, W, W, W, W, W, W, B, W, W, W, W, W, W, W, W, W}},
        LowDepthCase{"Palette1BitWhiteBlack", "p.png",
            [](int a, int b, int c) { return test::packed_png(1, 3, two_frames(a, b, c), QByteArray::fromHex("ffffff000000")); },
            1, 0, 1, {}, {4, 2}, {B, W, W, W, W, W, W, B}},
        LowDepthCase{"Palette1BitRedBlue", "p.png",
            [](int a, int b, int c) { return test::packed_png(1, 3, two_frames(a, b, c), QByteArray::fromHex("ff00000000ff")); },
            1, 0, 1, {}, {4, 2}, {U, R, R, R, R, R, R, U}},
        LowDepthCase{"Grey2Bit", "g.png", [](int a, int b, int c) { return grey_png(2, a, b, c); }, 1, 0, 2, {}, {4, 2},
            {grey(0x55), B, B, B, B, B, B, grey(0xaa)}},
        LowDepthCase{"Grey4Bit", "g.png", [](int a, int b, int c) { return grey_png(4, a, b, c); }, 7, 0, 15, {}, {4, 2},
            {grey(0x77), B, B, B, B, B, B, W}},
        // Greys take the Lanczos filter; two levels keep their pixels.
        LowDepthCase{"Grey2BitResized", "g.png", [](int a, int b, int c) { return grey_png(2, a, b, c); }, 1, 0, 2,
            QSize(3, 3), {6, 3},
            {grey(0x6c), grey(0x30), B, B, B, B, grey(0x30), grey(0x16), B, B, grey(0x2b), grey(0x60), B, B, B, B,
                grey(0x60), grey(0xd7)}},
        LowDepthCase{"Grey1BitResized", "g.png", [](int a, int b, int c) { return grey_png(1, a, b, c); }, 1, 0, 1,
            QSize(3, 3), {6, 3}, {W, B, B, B, B, B, B, B, B, B, W, W, B, B, B, B, W, W}},
        LowDepthCase{"Bmp1BitBlackWhite", "b.bmp",
            [](int a, int b, int c) { return test::packed_bmp(1, two_frames(a, b, c), {B, W}); }, 1, 0, 1, {}, {4, 2},
            {W, B, B, B, B, B, B, W}},
        LowDepthCase{"Bmp1BitWhiteBlack", "b.bmp",
            [](int a, int b, int c) { return test::packed_bmp(1, two_frames(a, b, c), {W, B}); }, 1, 0, 1, {}, {4, 2},
            {B, W, W, W, W, W, W, B}},
        LowDepthCase{"Bmp8BitGreyResized", "b.bmp",
            [](int a, int b, int c) {
                // Each index maps to the grey of the same value, so the samples 200, 0 and 90 are
                // both indices and grey levels.
                QList<QRgb> ramp;
                for (int i = 0; i < 256; ++i)
                    ramp << grey(i);
                return test::packed_bmp(8, two_frames(a, b, c), ramp);
            },
            200, 0, 90, QSize(3, 3), {6, 3},
            {grey(0xfd), grey(0x70), B, B, B, B, grey(0x71), grey(0x32), B, B, grey(0x17), grey(0x33), B, B, B, B,
                grey(0x33), grey(0x72)}}),
    [](const ::testing::TestParamInfo<LowDepthCase>& info) { return info.param.name; });

} // namespace
} // namespace sprite
