/*
 * Draws small frames with one opaque box or none, measures them together, and checks the boxes
 * found, how far their centres move across and up and down, and which frames are empty.
 */
#include "conversion/frame_boxes.h"

#include <QImage>

#include <gtest/gtest.h>

namespace sprite {
namespace {

// A 20 x 20 transparent frame with an opaque box, or none.
QImage frame_with(std::optional<QRect> box)
{
    QImage frame(20, 20, QImage::Format_ARGB32);
    frame.fill(Qt::transparent);
    // QRect's bottom and right are the last row and column inside the box, hence the inclusive
    // bounds.
    if (box)
        for (int y = box->top(); y <= box->bottom(); ++y)
            for (int x = box->left(); x <= box->right(); ++x)
                frame.setPixel(x, y, qRgb(200, 40, 40));
    return frame;
}

// The expected movement is the distance between the outermost centres, in whole pixels. Boxes of
// one width with left edges 2, 8 and 5 give 6 across; tops 5, 5 and 2 give 3. Frames without a box
// take no part.
struct JitterCase {
    const char* name;
    std::vector<std::optional<QRect>> boxes;
    int across;
    int up_down;
    // Indices of the frames without content, counted from 0.
    std::vector<int> empty;
};

TEST(FrameBoxes, MeasuresHowFarTheBoxesMove)
{
    const JitterCase cases[] = {
        {"boxes that stay", {QRect(4, 5, 8, 10), QRect(4, 5, 8, 10), QRect(4, 5, 8, 10)}, 0, 0, {}},
        {"boxes that shift", {QRect(2, 5, 8, 10), QRect(8, 5, 8, 10), QRect(5, 2, 8, 10)}, 6, 3, {}},
        // A wider box around the same centre does not move.
        {"boxes that grow in place", {QRect(6, 6, 8, 8), QRect(4, 4, 12, 12)}, 0, 0, {}},
        // Centres 8.5 and 10: half a pixel counts as one.
        {"half a pixel", {QRect(4, 4, 9, 9), QRect(6, 4, 8, 9)}, 2, 0, {}},
        {"an empty frame", {QRect(4, 5, 8, 10), std::nullopt, QRect(5, 5, 8, 10), std::nullopt}, 1, 0, {1, 3}},
        {"no content at all", {std::nullopt, std::nullopt}, 0, 0, {0, 1}},
    };
    for (const JitterCase& c : cases) {
        FrameList frames;
        for (const auto& box : c.boxes)
            frames.push_back(frame_with(box));
        const FrameBoxes measured = FrameBoxes::of(frames);
        // The frame size is expected even where no frame has content.
        EXPECT_EQ(measured.frame, QSize(20, 20)) << c.name;
        EXPECT_EQ(measured.boxes, c.boxes) << c.name;
        EXPECT_EQ(measured.across, c.across) << c.name;
        EXPECT_EQ(measured.up_down, c.up_down) << c.name;
        EXPECT_EQ(measured.empty_frames(), c.empty) << c.name;
    }
}

} // namespace
} // namespace sprite
