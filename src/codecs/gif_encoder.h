#pragma once

#include "jobs/job_monitor.h"

#include "image/frame_list.h"
#include "image/frame_timing.h"

#include <QByteArray>

namespace sprite {

// An animated GIF of frames of one size, written by giflib: one palette for
// all frames (PaletteQuantizer), pixels under alpha 128 transparent, each
// frame replacing the last whole (disposal "restore to background"), and a
// delay of 1 / fps seconds rounded to GIF's hundredths (60 FPS becomes 2,
// which most viewers play at 50). Looping forever, or played once.
class GifEncoder {
public:
    static constexpr int kLargestSide = 65535;

    // Throws ConversionError for no frames, frames of several sizes, frames
    // wider or taller than a GIF holds (before any work), or a failure of
    // the library.
    // Stops at a checkpoint of `monitor`, when given, a frame at a time.
    static QByteArray encode(
        const FrameList& frames, const FrameTiming& timing, bool dither = false, JobMonitor* monitor = nullptr);

    // Throws ConversionError for frames of `size` wider or taller than a GIF holds.
    static void check_frame_size(QSize size);

private:
    static QByteArray write(const FrameList& frames, const FrameTiming& timing, bool dither, JobMonitor* monitor);
};

} // namespace sprite
