// Likeness of a sheet to itself along one axis of a grid, and the search
// for its best repeat near a pitch.

#include "axis_likeness.h"

#include <algorithm>
#include <utility>

namespace sprite {
namespace {

constexpr double kSearchSamples = 1000; // points compared a shift while searching for the best repeat
constexpr int kSearchSteps = 4; // steps each way of the search's first, coarse pass

} // namespace

double AxisLikeness::like(int shift, int cross, double samples)
{
    const auto key = std::tuple{shift, cross, samples};
    const auto known = likeness.find(key);
    if (known != likeness.end())
        return known->second;
    return likeness[key] = unlike(image, down, shift, cross, axis, other, samples);
}

double AxisLikeness::best_like(int shift, int reach)
{
    const int cross_reach = std::min(reach, other.cell / 4);
    const int step = std::max(1, reach / kSearchSteps);
    const int cross_step = std::max(1, cross_reach / kSearchSteps);
    std::pair<int, int> best_at{shift, 0};
    double best = -1;
    const auto try_at = [&](int at, int cross) {
        const double v = like(at, cross, kSearchSamples);
        if (v >= 0 && (best < 0 || v < best)) {
            best = v;
            best_at = {at, cross};
        }
    };
    for (int at = shift - reach; at <= shift + reach; at += step)
        for (int cross = -cross_reach; cross <= cross_reach; cross += cross_step)
            try_at(at, cross);
    try_at(shift, 0);
    // Finer about the best so far, halving the steps down to a pixel.
    for (int along = step, across = cross_step; along > 1 || across > 1;) {
        along = std::max(1, along / 2);
        across = std::max(1, across / 2);
        const auto [at0, cross0] = best_at;
        for (int a = -1; a <= 1; ++a)
            for (int c = -1; c <= 1; ++c)
                try_at(at0 + a * along, cross0 + c * across);
    }
    if (best < 0)
        return best;
    // Told on all points, the repeat found on few may lose to the shift itself.
    const double found = like(best_at.first, best_at.second);
    const double at_shift = like(shift);
    return at_shift >= 0 ? std::min(found, at_shift) : found;
}

} // namespace sprite
