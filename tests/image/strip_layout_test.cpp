#include "image/strip_layout.h"
#include "image/strip_rows.h"

#include <QColor>
#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

namespace sprite {
namespace {

// Frames of `size` pixels, each with its own colour and a different pixel
// at every corner, so that a frame cut in the wrong place or edge shows.
FrameList frames_of(int count, QSize size)
{
    FrameList frames;
    for (int i = 0; i < count; ++i) {
        QImage frame(size, QImage::Format_ARGB32);
        frame.fill(QColor(20 * i, 200, 100, 255 - i));
        frame.setPixel(0, 0, qRgba(255, 0, 0, 255));
        frame.setPixel(size.width() - 1, 0, qRgba(0, 255, 0, 200));
        frame.setPixel(0, size.height() - 1, qRgba(0, 0, 255, 128));
        frame.setPixel(size.width() - 1, size.height() - 1, qRgba(9, 9, 9, 9));
        frames.push_back(frame);
    }
    return frames;
}

// Wrapping, padding and extrusion: the strip's size follows n (w + 2e) +
// (n - 1) p across and down, every frame cut back at its rectangle equals
// the frame, its extrusion repeats its edge, and the rest is transparent.
TEST(StripLayout, FramesSitWhereTheirRectanglesSay)
{
    const QSize frame(5, 3);
    const struct {
        const char* name;
        int count;
        StripLayoutOptions options;
        int per_row;
        QSize strip;
    } cases[] = {
        {"plain", 4, {}, 4, {20, 3}},
        {"padding", 4, {0, 2, 0}, 4, {26, 3}},
        {"extrusion", 3, {0, 0, 1}, 3, {21, 5}},
        {"both", 3, {0, 2, 2}, 3, {31, 7}},
        {"wrapped", 5, {12, 0, 0}, 2, {10, 9}},
        {"wrapped exactly", 5, {11, 1, 0}, 2, {11, 11}},
        {"wrapped, one a row", 3, {9, 1, 2}, 1, {9, 23}},
        {"wider than the strip", 3, {1000, 0, 0}, 3, {15, 3}},
    };
    for (const auto& c : cases) {
        const FrameList frames = frames_of(c.count, frame);
        const StripLayout layout(frame, c.count, c.options);
        EXPECT_EQ(layout.per_row(), c.per_row) << c.name;
        EXPECT_EQ(QSize(int(layout.width()), int(layout.height())), c.strip) << c.name;
        const QImage strip = StripRows(frames, layout).image().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(strip.size(), c.strip) << c.name;
        QImage covered(strip.size(), QImage::Format_Mono);
        covered.fill(0);
        const int e = c.options.extrude;
        for (int i = 0; i < c.count; ++i) {
            const QRect at = layout.frame_rect(i);
            EXPECT_EQ(strip.copy(at), frames[size_t(i)]) << c.name << " frame " << i;
            // Each pixel of the extrusion is the frame's nearest edge pixel.
            for (int y = -e; y < frame.height() + e; ++y)
                for (int x = -e; x < frame.width() + e; ++x) {
                    const QPoint edge(std::clamp(x, 0, frame.width() - 1), std::clamp(y, 0, frame.height() - 1));
                    ASSERT_EQ(strip.pixel(at.x() + x, at.y() + y), frames[size_t(i)].pixel(edge))
                        << c.name << " frame " << i << " at " << x << "," << y;
                    covered.setPixel(at.x() + x, at.y() + y, 1);
                }
        }
        for (int y = 0; y < strip.height(); ++y)
            for (int x = 0; x < strip.width(); ++x)
                if (!covered.pixelIndex(x, y)) {
                    ASSERT_EQ(strip.pixel(x, y), 0u) << c.name << " gap at " << x << "," << y;
                }
    }
}

// A row must hold one extruded frame; a limit of 0 is no limit.
TEST(StripLayout, ARowHoldsAtLeastOneFrame)
{
    EXPECT_TRUE(StripLayout::fits({10, 4}, {}));
    EXPECT_TRUE(StripLayout::fits({10, 4}, {10, 5, 0}));
    EXPECT_FALSE(StripLayout::fits({10, 4}, {9, 0, 0}));
    EXPECT_TRUE(StripLayout::fits({10, 4}, {14, 0, 2}));
    EXPECT_FALSE(StripLayout::fits({10, 4}, {13, 0, 2}));
}

} // namespace
} // namespace sprite
