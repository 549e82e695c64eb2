#pragma once

#include "grid_evidence.h"

#include <QImage>

#include <map>
#include <tuple>

namespace sprite {

// How like the grid's part of a sheet is to itself moved along one axis
// (unlike(): lower is liker), each shift asked once.
struct AxisLikeness {
    static constexpr double kSamples = 20000; // points compared a shift, at most

    AxisLikeness(const QImage& image, bool down, Axis axis, Axis other)
        : image(image), down(down), axis(axis), other(other)
    { }

    const QImage& image;
    bool down;
    Axis axis;
    Axis other;
    std::map<std::tuple<int, int, double>, double> likeness;

    double like(int shift, int cross = 0, double samples = kSamples);
    // The likeness of the best repeat within `reach` of `shift`, along and
    // across: frames that scroll or drift repeat a little off their pitch.
    // Searched on fewer points, then told on all. None (< 0) when no shift
    // there leaves enough to compare.
    double best_like(int shift, int reach);
};

} // namespace sprite
