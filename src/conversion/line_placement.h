#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sprite {

// Where the cells lie along one axis of a grid: the first at `offset`,
// `spacing` between neighbours.
struct AxisPlacement {
    int offset = 0;
    int spacing = 0;
};

// The placement of `count` cells along an axis `length` long whose grid
// lines (`lines`: 1 where a row or column is one) separate them: the lines
// fall between the cells, never inside one. Without lines, the cells tile
// the axis from 0. None when the lines are not evenly spaced between `count`
// cells, or when cells of the lines' pitch cannot be had by sharing out
// what the offset and spacing leave (the rest at the end would widen them).
std::optional<AxisPlacement> cells_between_lines(const std::vector<std::uint8_t>& lines, int length, int count);

} // namespace sprite
