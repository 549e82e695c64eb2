#pragma once

#include "conversion/frame_boxes.h"
#include "conversion/strip_origin.h"

#include <QCoreApplication>
#include <QString>

namespace sprite {

// What a preview says of the frames' own boxes, measured in the background
// at each conversion (before the key coverage, which only the eyedropper needs).
struct StripFacts {
    // The line under the info line: the trim box (or the cells) in the
    // sheet's pixels, and the frames' size where a resize changed it, since
    // the movement is in the frames' pixels; how far the frames' own boxes
    // move; which frames are empty (the first sign of a wrong grid).
    static QString jitter_line(const FrameBoxes& boxes, const StripOrigin& origin);
    // Shown until the boxes are measured.
    static QString measuring_line() { return QCoreApplication::translate("StripFacts", "measuring…"); }
};

} // namespace sprite
