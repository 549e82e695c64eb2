#pragma once

// What weighing a grid against its rivals shares: one axis of the grid
// under judgement, the verdict the rivals add to, and the weighings of the
// rivals that differ in count (grid_rivals.cpp) and in pitch or placement
// (grid_placement.cpp).

#include "axis_cuts.h"
#include "axis_likeness.h"
#include "grid_confidence.h"
#include "grid_detection.h"
#include "grid_evidence.h"

#include <QImage>
#include <QSize>

#include <algorithm>
#include <optional>
#include <utility>

namespace sprite::weighing {

constexpr double kClearCut = 0.02; // share of content lines a clean cut may cross (stray pixels)
// Likeness differences below this (a level in one channel on average) are
// noise of the sampling, not a difference between frames.
constexpr double kLikenessFloor = 4;
constexpr int kSeam = 96; // colours further apart than this (summed over the channels) meet at a seam
constexpr int kContinuitySamples = 512; // lines sampled along a cut, at most
constexpr int kMostGutter = 6; // px between parts of a cell that may be frames, at most
constexpr int kLikeEdgeCells = 4; // cells whose like edges may tell the pitch: fewer agree by chance
constexpr int kNear = 2; // px a rival's offset or spacing differs by, at most

inline double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// One axis of the grid under judgement: the likeness at each shift, and
// what the content map says along it.
struct AxisJudge : AxisLikeness {
    AxisJudge(const QImage& image, bool down, Axis axis, Axis other, Profile profile)
        : AxisLikeness(image, down, axis, other), profile(std::move(profile))
    { }
    Profile profile;
};

struct Verdict {
    double margin = 1;
    GridDoubt doubt = GridDoubt::none;
    std::optional<GridCount> better = {};
    bool uncorrectable = false; // an axis's like edges tell a pitch the cut cannot place
    QSize edge_pitch{0, 0};
};

inline void weigh(Verdict& verdict, double margin, GridDoubt doubt)
{
    if (margin < verdict.margin) {
        verdict.margin = margin;
        verdict.doubt = doubt;
    }
}

inline GridCount with_axis(GridCount grid, bool down, int offset, int spacing, int count)
{
    if (down) {
        grid.offset.setY(offset);
        grid.spacing.setHeight(spacing);
        grid.rows = count;
    } else {
        grid.offset.setX(offset);
        grid.spacing.setWidth(spacing);
        grid.cols = count;
    }
    return grid;
}

// One axis of the candidate as its rivals are weighed on it.
struct AxisWeighing {
    Verdict& verdict;
    const GridCount& grid;
    AxisJudge& judge;
    AxisJudge& other;
    const ContentMap* map;
    double own_through; // content running on through the candidate's own inner edges
    int length; // the sheet's along this axis

    const Axis& axis() const { return judge.axis; }
};

// Cells placed along an axis, and the share of content lines their edges cut.
struct Placement {
    GridCount grid;
    double cut = 0;
};

// `count` cells `pitch` apart along the axis, placed where they hold their
// figures best: as the cut shares the sheet (any offset up to a pitch,
// gutters up to a few pixels), or, where that cannot give the pitch or cuts
// more, at their own size. None where they do not fit.
std::optional<Placement> placed_at(const AxisWeighing& w, int pitch, int count);

// Twice the pitch: the candidate's halves must be frames.
void weigh_coarser(AxisWeighing& w);
// A half, a third, ... of the pitch, or the figures' own count.
void weigh_finer(AxisWeighing& w);
// Cells far longer than wide, whose parts may be frames.
void weigh_elongated(AxisWeighing& w);
// Whole last slices of empty cells; whether the grid was trimmed so.
bool weigh_empty_rest(AxisWeighing& w);
// The pitch the figures' like edges, count or repeat tell.
void weigh_like_edges(AxisWeighing& w);
// A pixel or two of pitch or placement.
void weigh_near(AxisWeighing& w);

} // namespace sprite::weighing
