#pragma once

#include "jobs/job_monitor.h"

#include "image/frame_list.h"
#include "image/frame_timing.h"
#include "png_file_writer.h"

#include <QByteArray>

namespace sprite {

// An animated PNG of frames of one size, each at full size and shown for
// 1 / fps seconds, looping forever or played once. The first frame is also
// the file's default image, so a viewer without animation shows frame 1.
// Each frame replaces the last whole (no blending, nothing kept). Frames
// are compressed several at once, by the PNG encoder's own deflate.
class ApngEncoder {
public:
    // `threads` 0 uses every core.
    explicit ApngEncoder(int threads = 0);

    // Throws ConversionError for no frames, frames of several sizes, or when
    // memory runs out.
    // `colour`, the sheet's colour chunks, follows the header.
    // Stops at a checkpoint of `monitor`, when given, a frame at a time.
    QByteArray encode(const FrameList& frames, const FrameTiming& timing, const PngChunkList& colour = {},
        JobMonitor* monitor = nullptr) const;

private:
    int threads_;
};

} // namespace sprite
