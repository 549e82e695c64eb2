#pragma once

#include "content_map.h"
#include "grid_evidence.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace sprite {

// Figures parted by clear stretches of background along one axis of a
// grid: their count in each line of cells across it, and how they step.

// The stretches of content along the axis, first and last position, in
// one line of cells across it.
std::vector<std::pair<int, int>> line_stretches(const ContentMap& map, bool down, const Axis& across, int line);

// Whether every line of cells across the axis that holds content holds
// `count` stretches of it parted by clear ones: as many figures as cells.
bool lines_hold_figures(const ContentMap& map, bool down, const Axis& across, int count);

// Figures parted by clear stretches along an axis: how many there are in
// each line of cells across it, and the step from one to the next.
struct FiguresAlong {
    int count = 0;
    int pitch = 0;
    int longest = 0; // the longest figure's extent along the axis
};

// Where every line of cells across the axis holds the same number of
// stretches of content, and their ends (or starts) all step alike, at
// least `least_pairs` times, by more than the longest stretch: that number
// and step. None otherwise.
std::optional<FiguresAlong> figures_along(const ContentMap& map, bool down, const Axis& across, int least_pairs);

// The middles of the stretches where `covered` is set.
std::vector<double> covered_middles(const std::vector<std::uint8_t>& covered);

// Where the places in every line (at least 3, as many in each) lie on one
// even step, each line from its own start, within an eighth of the step:
// that step (least squares).
std::optional<double> even_step(const std::vector<std::vector<double>>& lines);

// The middles of figures, a figure to a cell: whether every line of cells
// across the axis that holds content holds `count` stretches of it whose
// middles step evenly (even_step), and if so the pitch they tell, where a
// pitch a pixel either side fits them clearly worse. Figures that walk or
// bob keep no like edge, but their middles keep the frames' pitch.
struct FigureCentres {
    bool even = false;
    std::optional<int> pitch;
};
FigureCentres figure_centres(const ContentMap& map, bool down, const Axis& across, int count);

// Figures along an axis whose ends step alike (figures_along) or, failing
// that (figures that walk or bob), whose middles step evenly, a figure's
// length apart at least: their count and step.
std::optional<FiguresAlong> figures_stepping(const ContentMap& map, bool down, const Axis& across, int least_pairs);

} // namespace sprite
