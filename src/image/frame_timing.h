#pragma once

#include <QtGlobal>

#include <cstdint>

namespace sprite {

// An animation's speed and whether it loops, with every unit its consumers
// need: the player's ticks, the frame data's milliseconds, the APNG's delay
// fraction and the GIF's hundredths. Speeds run from 1 to 60 frames a second.
class FrameTiming {
public:
    static constexpr int kMinFps = 1;
    static constexpr int kMaxFps = 60;
    static constexpr int kDefaultFps = 10;

    FrameTiming() = default;
    // A speed below the range counts as the slowest, one above as the fastest.
    explicit FrameTiming(int fps, bool loop = true);

    static bool in_range(int fps) { return fps >= kMinFps && fps <= kMaxFps; }

    int fps() const { return fps_; }
    bool loop() const { return loop_; }

    // The whole milliseconds before tick `tick` (from 0) is followed by the
    // next: summed from the first, the delays make each tick fall as near its
    // exact time as whole milliseconds allow, so 60 fps plays 60 frames a
    // second (16, 17, 17, 16, …) rather than 62.5. Tick 0 waits 1000 / fps,
    // the fraction dropped.
    int tick_delay_ms(qint64 tick) const;
    // One frame's duration in the frame data: 1000 / fps, rounded.
    int duration_ms() const;
    // The APNG's delay, numerator and denominator of seconds: exactly 1 / fps.
    std::uint16_t apng_delay_numerator() const { return 1; }
    std::uint16_t apng_delay_denominator() const { return static_cast<std::uint16_t>(fps_); }
    // The GIF's delay in hundredths of a second: 100 / fps, rounded.
    int gif_delay_centiseconds() const;

    bool operator==(const FrameTiming&) const = default;

private:
    int fps_ = kDefaultFps;
    bool loop_ = true;
};

} // namespace sprite
