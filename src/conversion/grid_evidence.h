#pragma once

#include "content_map.h"
#include "grid_detection.h"

#include <QImage>
#include <QSize>

#include <optional>
#include <utility>
#include <vector>

namespace sprite {

// The evidence a grid is judged on, along one of its axes.

// One axis of a grid: `count` cells of `cell` px, `spacing` apart, after `offset`.
struct Axis {
    int offset = 0;
    int cell = 0;
    int spacing = 0;
    int count = 1;
    int pitch() const { return cell + spacing; }
    int end() const { return offset + count * pitch() - spacing; }
    int start_of(int k) const { return offset + k * pitch(); }
};

// The grid's axes (across, down) on a sheet of `sheet`; none when no whole cell is left.
std::optional<std::pair<Axis, Axis>> axes_of(const GridCount& grid, QSize sheet);

// How unlike the grid's part of the sheet is to itself moved by `shift`
// along one axis and `cross` across it: the mean distance of at most
// `samples` sampled pixels, clear pixels alike whatever their colour;
// none (< 0) when the shift leaves less than half a cell to compare.
double unlike(
    const QImage& image, bool down, int shift, int cross, const Axis& along, const Axis& across, double samples);

// What the content map says along one axis, within the grid's breadth
// (a band beside the grid is not its content): at each position, the
// lines whose content runs from the position before into it.
struct Profile {
    std::vector<int> across;
    std::vector<bool> filled; // [position]: content there within the grid's breadth
    int lines = 1; // lines across holding content
    double cut_at(int edge) const
    {
        if (edge <= 0 || edge >= static_cast<int>(across.size()))
            return 0;
        return double(across[static_cast<size_t>(edge)]) / lines;
    }
};

// The share of `samples` lines across the grid's breadth in which content
// runs on through `edge` (between the position before it and it) without a
// seam: both pixels content, and less than `seam` apart in colour. Touching
// figures and tiles meet at a seam; a figure cut through does not.
double continuity(
    const QImage& image, const ContentMap& map, bool down, int edge, const Axis& breadth, int seam, int samples);

// Empty (cuts nothing) without a map.
Profile profile_of(const ContentMap* map, bool down, const Axis& breadth);

// The mean share of content lines the cells' edges cut: every edge of
// every cell, on the sheet's inside.
double cut_cost(const Profile& profile, const Axis& axis);

// The pitch that cells' like edges tell along `along` (down or across):
// the distance from where one cell's content ends to where the next one's
// does (or from start to start, or centre to centre), when every pair of
// neighbouring filled cells in every line of cells agrees on it, and at
// least `least_cells` - 1 pairs do; none when they do not.
std::optional<int> like_edge_pitch(
    const ContentMap& map, bool down, const Axis& along, const Axis& across, int least_cells);

// Whether every cell of the grid of `along` (down or across) and `across`
// holds content.
bool every_cell_filled(const ContentMap& map, bool down, const Axis& along, const Axis& across);

} // namespace sprite
