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

// The placement of `count` cells along an axis whose content (`content`:
// content pixels of each line, of lines `breadth` long) forms exactly
// `count` blocks at one pitch: the cells at that pitch, each holding its
// block, with as little spacing as the cut's sharing of the rest allows.
// Cells tiling the axis from 0 (the cut of the counts alone) when that
// already holds every block at its pitch, or when the blocks are not one a
// cell at one pitch; none when no offset and spacing can hold the blocks at
// their pitch.
// With `own_pitch`, blocks at one pitch always place the cells at it.
std::optional<AxisPlacement> cells_at_block_pitch(
    const std::vector<int>& content, int breadth, int count, bool own_pitch = false);

} // namespace sprite
