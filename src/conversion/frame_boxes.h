#pragma once

#include "image/frame_list.h"

#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace sprite {

class JobMonitor;

// Each frame's own content box inside the frame (the unified trim's box, or
// the cell without a trim), and how far the boxes move from frame to frame:
// the spread of their centres, across and up and down, in whole pixels
// (halves rounded up). An animation that stays in place moves 0.
struct FrameBoxes {
    QSize frame;
    std::vector<std::optional<QRect>> boxes; // none for a frame without content
    int across = 0;
    int up_down = 0;

    // Indices of the frames without content.
    std::vector<int> empty_frames() const;

    static FrameBoxes of(const FrameList& frames, JobMonitor* monitor = nullptr);
};

} // namespace sprite
