#include "image/frame_timing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sprite {
namespace {

struct TimingCase {
    int fps;
    int first_tick_ms; // 1000 / fps, the fraction dropped
    int duration_ms; // the frame data's
    int gif_hundredths;
};

// Every unit of one speed, side by side.
const TimingCase kCases[] = {
    {1, 1000, 1000, 100},
    {7, 142, 143, 14},
    {10, 100, 100, 10},
    {12, 83, 83, 8},
    {24, 41, 42, 4},
    {30, 33, 33, 3},
    {60, 16, 17, 2},
};

TEST(FrameTiming, EachSpeedInEveryUnit)
{
    for (const TimingCase& c : kCases) {
        const FrameTiming timing(c.fps);
        EXPECT_EQ(timing.tick_delay_ms(0), c.first_tick_ms) << c.fps;
        EXPECT_EQ(timing.duration_ms(), c.duration_ms) << c.fps;
        EXPECT_EQ(timing.gif_delay_centiseconds(), c.gif_hundredths) << c.fps;
        EXPECT_EQ(timing.apng_delay_numerator(), 1) << c.fps;
        EXPECT_EQ(timing.apng_delay_denominator(), c.fps) << c.fps;
    }
}

// Played for a second, or a minute, the ticks take exactly that long: a
// rate that does not divide 1000 is no longer played too fast.
TEST(FrameTiming, TicksAddUpToTheSpeed)
{
    for (const TimingCase& c : kCases) {
        const FrameTiming timing(c.fps);
        for (const int seconds : {1, 60}) {
            qint64 total = 0;
            for (qint64 tick = 0; tick < qint64{c.fps} * seconds; ++tick) {
                const int delay = timing.tick_delay_ms(tick);
                // Each delay is the exact one, rounded one way or the other.
                EXPECT_LE(std::abs(delay - 1000.0 / c.fps), 1.0) << c.fps << " tick " << tick;
                total += delay;
            }
            EXPECT_EQ(total, 1000 * seconds) << c.fps;
        }
    }
}

TEST(FrameTiming, SpeedsOutsideTheRangeCountAsItsEnds)
{
    EXPECT_EQ(FrameTiming(0).fps(), 1);
    EXPECT_EQ(FrameTiming(-5).fps(), 1);
    EXPECT_EQ(FrameTiming(61).fps(), 60);
    EXPECT_EQ(FrameTiming().fps(), 10);
    EXPECT_TRUE(FrameTiming().loop());
    EXPECT_FALSE(FrameTiming(10, false).loop());
    EXPECT_FALSE(FrameTiming::in_range(0));
    EXPECT_TRUE(FrameTiming::in_range(60));
    EXPECT_FALSE(FrameTiming::in_range(61));
}

} // namespace
} // namespace sprite
