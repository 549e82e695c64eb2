// An animation's speed in the units of the player, the frame data, the APNG and the GIF.

#include "frame_timing.h"

#include <algorithm>
#include <cmath>

namespace sprite {

FrameTiming::FrameTiming(int fps, bool loop) : fps_(std::clamp(fps, kMinFps, kMaxFps)), loop_(loop) { }

int FrameTiming::tick_delay_ms(qint64 tick) const
{
    const auto due = [this](qint64 n) { return n * 1000 / fps_; };
    return static_cast<int>(due(tick + 1) - due(tick));
}

int FrameTiming::duration_ms() const
{
    return static_cast<int>(std::lround(1000.0 / fps_));
}

int FrameTiming::gif_delay_centiseconds() const
{
    return static_cast<int>(std::lround(100.0 / fps_));
}

} // namespace sprite
