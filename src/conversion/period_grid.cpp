// Grids told by how like a sheet is to itself a frame further on.

#include "period_grid.h"

#include "axis_cuts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sprite {
namespace {

constexpr double kLikenessSamples = 250000; // points compared a shift, at most
constexpr double kPeriodDip = 2.0; // a pitch this much liker than a quarter pitch either side
constexpr double kCoarseSamples = 40000; // points a shift in the coarse search

// Whether the sheet moved by `shift` along `along` is clearly liker itself
// than a quarter of that shift either side: a dip, not the low end of a
// slope (a smooth landscape).
bool dips_at(const QImage& image, QPoint along, int shift, double samples)
{
    const double at = unlikeness(image, along * shift, samples);
    if (at <= 0)
        return false;
    const int quarter = std::max(1, shift / 4);
    return at * kPeriodDip <= unlikeness(image, along * (shift - quarter), samples)
        && at * kPeriodDip <= unlikeness(image, along * (shift + quarter), samples);
}

// The finest pitch along `along` (one pixel across or down) at which the
// sheet stands out as periodic; `length` when none does.
int period_along(const QImage& image, QPoint along, int length, bool scrolling)
{
    for (int pitch = kSmallestFrame; pitch <= length / 2; ++pitch)
        if (length % pitch == 0 && dips_at(image, along, pitch, kLikenessSamples))
            return pitch;
    // On an opaque texture that scrolls a little each frame (water, a
    // conveyor belt), the sheet repeats a few pixels short of its frames' pitch: the finest such dip
    // (sought coarsely, on fewer points) names the pitch dividing the sheet
    // nearest to it, within a quarter.
    for (int shift = kSmallestFrame; scrolling && shift <= length / 2; shift += std::max(1, shift / 16)) {
        if (!dips_at(image, along, shift, kCoarseSamples))
            continue;
        for (int off = 0; off <= shift / 4; ++off)
            for (const int pitch : {shift + off, shift - off})
                if (pitch >= kSmallestFrame && pitch <= length / 2 && length % pitch == 0)
                    return pitch;
        return length;
    }
    return length;
}

} // namespace

// How unlike the sheet is to itself moved by `shift`: the mean difference
// of its channels at sampled points (every `step`th of each axis, so that
// a large sheet costs no more than a small one).
double unlikeness(const QImage& image, QPoint shift, double samples)
{
    const int w = image.width() - std::abs(shift.x());
    const int h = image.height() - std::abs(shift.y());
    if (w <= 0 || h <= 0)
        return 0;
    const int step = std::max(1, static_cast<int>(std::sqrt(double(w) * h / samples)));
    const int x0 = std::max(0, -shift.x());
    const int y0 = std::max(0, -shift.y());
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = y0; y < y0 + h; y += step) {
        const auto* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(image.constScanLine(y + shift.y()));
        for (int x = x0; x < x0 + w; x += step) {
            const QRgb p = a[x];
            const QRgb q = b[x + shift.x()];
            sum += std::abs(qAlpha(p) - qAlpha(q)) + std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
            ++count;
        }
    }
    return count ? double(sum) / double(count) : 0;
}

std::optional<GridCount> grid_by_period(const QImage& image, bool opaque_texture)
{
    const int across = period_along(image, QPoint(1, 0), image.width(), opaque_texture);
    const int down = period_along(image, QPoint(0, 1), image.height(), opaque_texture);
    const GridCount grid{image.height() / down, image.width() / across};
    if (grid.rows * grid.cols < 2)
        return std::nullopt;
    return grid;
}

} // namespace sprite
