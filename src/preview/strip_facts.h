#pragma once

#include "conversion/frame_boxes.h"
#include "conversion/strip_origin.h"
#include "key_coverage.h"

#include <QString>

namespace sprite {

class JobMonitor;

// What a preview measures of each conversion, in the background: how the
// frames' own boxes move, and what each key would remove.
struct StripFacts {
    FrameBoxes boxes;
    KeyCoverage coverage;

    static StripFacts of(const FrameList& frames, const StripOrigin& origin, QSize strip, JobMonitor* monitor);

    // The line under the info line: the frames' size, how far their boxes
    // move, and which frames are empty (the first sign of a wrong grid).
    static QString jitter_line(const FrameBoxes& boxes, bool trimmed);
};

} // namespace sprite
