#include "test_images.h"

#include "conversion/sprite_logic.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace sprite {
namespace {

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
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(trimmed[i].size(), QSize(6, 5)) << i;
        EXPECT_EQ(trimmed[i], frames[i].copy(2, 1, 6, 5)) << i;
    }
}

TEST(TrimFramesUnified, KeepsTheSizeWhenContentReachesEveryEdge)
{
    const FrameList frames{frame_with({QRect(0, 4, 10, 1), QRect(4, 0, 1, 10)}), frame_with({})};
    const FrameList trimmed = SpriteLogic::trim_frames_unified(frames);
    EXPECT_EQ(trimmed[0], frames[0]);
    EXPECT_EQ(trimmed[1].size(), QSize(10, 10));
}

TEST(TrimFramesUnified, WithoutContentReturnsTheSameFrames)
{
    const FrameList transparent{frame_with({}), frame_with({})};
    const FrameList black{test::filled({4, 4}, Qt::black, QImage::Format_RGB32)};
    for (const FrameList& frames : {transparent, black}) {
        const FrameList trimmed = SpriteLogic::trim_frames_unified(frames);
        ASSERT_EQ(trimmed.size(), frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_EQ(trimmed[i].cacheKey(), frames[i].cacheKey());
    }
}

TEST(TrimFramesUnified, SinglePixelGivesOneByOneFrames)
{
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
    const QImage before = frames[0].copy();
    FrameList trimmed = SpriteLogic::trim_frames_unified(frames);
    trimmed[0].fill(Qt::blue);
    EXPECT_EQ(frames[0], before);
}

} // namespace
} // namespace sprite
