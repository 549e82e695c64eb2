// Grids told by how like a sheet is to itself a frame further on.

#include "period_grid.h"

#include "axis_cuts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace sprite {
namespace {

constexpr double kLikenessSamples = 250000; // points compared a shift, at most
constexpr double kPeriodDip = 2.0; // a pitch this much liker than a quarter pitch either side
// A scroll's near-repeat on a sheet with a background must be this much
// liker: figures drifting across their cells repeat too, but far less well
// than a texture that only moved.
constexpr double kScrollDipOnBackground = 4.0;
constexpr double kCoarseSamples = 40000; // points a shift in the coarse search
constexpr int kWidestCrossShift = 64; // px a frame scrolls across, at most
constexpr int kLeastScrolledFrames = 3; // frames that show a scroll across
constexpr double kScrolledLikeness = 4.0; // joined cells this much liker moved across are one frame
constexpr int kProfileLines = 16; // lines a band's profile sums, at most
constexpr int kProfilePoints = 1024; // points of a profile compared, at most

// Whether the sheet moved by `shift` along `along` (and by `cross` across
// it) is clearly liker itself than a quarter of that shift either side: a
// dip, not the low end of a slope (a smooth landscape). Its unlikeness then.
std::optional<double> dip_at(
    const QImage& image, QPoint along, int shift, int cross, double samples, double dip = kPeriodDip)
{
    const QPoint across(along.y(), along.x());
    const double at = unlikeness(image, along * shift + across * cross, samples);
    const int quarter = std::max(1, shift / 4);
    // Lower than both sides, which differ: a sheet of one colour has no dip.
    const auto below = [&](int side) {
        const double there = unlikeness(image, along * side + across * cross, samples);
        return there > 0 && at * dip <= there;
    };
    if (below(shift - quarter) && below(shift + quarter))
        return at;
    return std::nullopt;
}

// A texture scrolling across the axis its frames follow each other on (a
// column of frames of water flowing sideways): how far across each band of
// lines [k·pitch, (k+1)·pitch) along `along` best matches the next, judged
// on the bands' profiles (each line across summed over the band). The same
// shift for the first few pairs of bands, or 0.
int cross_shift(const QImage& image, QPoint along, int pitch)
{
    const bool down = along.y() != 0;
    const int length = down ? image.height() : image.width();
    const int breadth = down ? image.width() : image.height();
    // Less than half a frame: a larger shift pairs a finer pitch with a
    // frame further on (a texture rolled 4 px a frame repeats 8 px across
    // and two frames down).
    const int widest = std::min({breadth / 2, pitch / 2, kWidestCrossShift});
    if (length < kLeastScrolledFrames * pitch || widest < 1)
        return 0;
    // A band's profile: a sum of each channel along a few of its lines,
    // read row by row either way.
    const int step = std::max(1, pitch / kProfileLines);
    const auto profile = [&](int band) {
        std::vector<std::array<int, 4>> sums(static_cast<size_t>(breadth), std::array<int, 4>{});
        const auto add = [&](QRgb p, int b) {
            auto& sum = sums[static_cast<size_t>(b)];
            sum[0] += qAlpha(p);
            sum[1] += qRed(p);
            sum[2] += qGreen(p);
            sum[3] += qBlue(p);
        };
        for (int b = 0; b < (down ? 1 : breadth); ++b)
            for (int a = band * pitch; a < (band + 1) * pitch; a += step) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(down ? a : b));
                if (!down) {
                    add(line[a], b);
                    continue;
                }
                for (int x = 0; x < breadth; ++x)
                    add(line[x], x);
            }
        return sums;
    };
    const int stride = std::max(1, breadth / kProfilePoints);
    const auto best_shift = [&](const auto& first, const auto& second) {
        const auto difference = [&](int shift) {
            qint64 sum = 0;
            for (int b = std::max(0, -shift); b < breadth - std::max(0, shift); b += stride)
                for (size_t c = 0; c < 4; ++c)
                    sum += std::abs(first[static_cast<size_t>(b)][c] - second[static_cast<size_t>(b + shift)][c]);
            return double(sum) / ((breadth - std::abs(shift) + stride - 1) / stride);
        };
        int best = 0;
        double least = difference(0);
        for (int shift = -widest; shift <= widest; ++shift)
            if (const double d = difference(shift); d < least) {
                least = d;
                best = shift;
            }
        return best;
    };
    const int pairs = std::min(length / pitch - 1, kLeastScrolledFrames);
    auto before = profile(0);
    int shift = 0;
    for (int band = 1; band <= pairs; ++band) {
        auto next = profile(band);
        const int found = best_shift(before, next);
        if (found == 0 || (band > 1 && found != shift))
            return 0;
        shift = found;
        before = std::move(next);
    }
    return shift;
}

// The finest pitch along `along` (one pixel across or down) at which the
// sheet stands out as periodic; `length` when none does.
int period_along(const QImage& image, QPoint along, int length, bool background)
{
    const double scroll_dip = background ? kScrollDipOnBackground : kPeriodDip;
    // The finest pitch dividing the sheet that dips, moved across too where
    // the frames scroll that way.
    int finest = length;
    for (int pitch = kSmallestFrame; pitch <= length / 2 && finest == length; ++pitch) {
        if (length % pitch != 0)
            continue;
        if (dip_at(image, along, pitch, 0, kLikenessSamples))
            finest = pitch;
        else if (const int cross = cross_shift(image, along, pitch); cross != 0)
            if (const std::optional<double> moved = dip_at(image, along, pitch, cross, kLikenessSamples, scroll_dip);
                moved && *moved * scroll_dip <= unlikeness(image, along * pitch, kLikenessSamples))
                finest = pitch;
    }
    // A texture that scrolls a little each frame along the way its frames
    // follow each other (water, a conveyor belt) repeats a few pixels short
    // of their pitch: a finer such dip (sought coarsely, on fewer points)
    // names the pitch dividing the sheet nearest to it, within a quarter.
    for (int shift = kSmallestFrame; shift < finest && shift <= length / 2; shift += std::max(1, shift / 16)) {
        if (!dip_at(image, along, shift, 0, kCoarseSamples, scroll_dip))
            continue;
        for (int off = 0; off <= shift / 4; ++off)
            for (const int pitch : {shift + off, shift - off})
                if (pitch >= kSmallestFrame && pitch <= length / 2 && length % pitch == 0)
                    return std::min(pitch, finest);
        return finest;
    }
    return finest;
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

int frames_of_scrolled_cells(const QImage& image, QPoint along, int count)
{
    const int length = along.x() != 0 ? image.width() : image.height();
    const int pitch = length / count;
    // How like a cell is to the next, moved across by its own scroll if
    // any: asked only once a few cells together show a scroll.
    const QPoint across(along.y(), along.x());
    std::optional<double> cells;
    for (int joined = 2; joined <= count / 2; ++joined) {
        if (count % joined != 0)
            continue;
        const int frame = pitch * joined;
        const int cross = cross_shift(image, along, frame);
        if (cross == 0)
            continue;
        // Fewer points suffice for a difference this large.
        const std::optional<double> moved = dip_at(image, along, frame, cross, kCoarseSamples);
        if (!moved)
            continue;
        if (!cells)
            cells = std::min(unlikeness(image, along * pitch, kCoarseSamples),
                unlikeness(image, along * pitch + across * cross_shift(image, along, pitch), kCoarseSamples));
        if (*moved * kScrolledLikeness < *cells)
            return count / joined;
    }
    return count;
}

std::optional<GridCount> grid_by_period(const QImage& image, bool background)
{
    const int across = period_along(image, QPoint(1, 0), image.width(), background);
    const int down = period_along(image, QPoint(0, 1), image.height(), background);
    const GridCount grid{image.height() / down, image.width() / across};
    if (grid.rows * grid.cols < 2)
        return std::nullopt;
    return grid;
}

} // namespace sprite
