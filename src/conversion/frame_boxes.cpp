// Each frame's content box and how far the boxes move across the animation.

#include "frame_boxes.h"

#include "content_box.h"
#include "conversion_stage.h"
#include "jobs/job_monitor.h"

#include <algorithm>
#include <limits>

namespace sprite {

// Collects one content box per frame and, in the same pass, the extremes of the box centres on
// each axis, from which the movement is worked out. A blank frame still takes its place in
// `boxes`, so positions there are frame indices, as empty_frames relies on.
std::vector<int> FrameBoxes::empty_frames() const
{
    std::vector<int> empty;
    for (size_t i = 0; i < boxes.size(); ++i)
        if (!boxes[i])
            empty.push_back(static_cast<int>(i));
    return empty;
}

FrameBoxes FrameBoxes::of(const FrameList& frames, JobMonitor* monitor)
{
    FrameBoxes result;
    if (frames.empty())
        return result;
    result.frame = frames.front().size();
    // Centres in half pixels: twice the left edge plus the width.
    int least_x = std::numeric_limits<int>::max();
    int most_x = std::numeric_limits<int>::min();
    int least_y = least_x;
    int most_y = most_x;
    for (size_t i = 0; i < frames.size(); ++i) {
        checkpoint(monitor, conversion_stage::trimming, qint64(i), qint64(frames.size()));
        const std::optional<QRect> box = content_box(frames[i]);
        result.boxes.push_back(box);
        if (!box)
            continue;
        least_x = std::min(least_x, 2 * box->left() + box->width());
        most_x = std::max(most_x, 2 * box->left() + box->width());
        least_y = std::min(least_y, 2 * box->top() + box->height());
        most_y = std::max(most_y, 2 * box->top() + box->height());
    }
    // The limits are still crossed when no frame had content, and both movements stay 0. Otherwise
    // centres at 20 and 23 half pixels give (23 - 20 + 1) / 2 = 2 pixels.
    if (most_x >= least_x) {
        result.across = (most_x - least_x + 1) / 2;
        result.up_down = (most_y - least_y + 1) / 2;
    }
    return result;
}

} // namespace sprite
