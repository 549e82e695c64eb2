#pragma once

#include <vector>

namespace sprite {

// The smallest cell side grid detection considers.
constexpr int kSmallestCell = 4;
// Cells narrower than this are no frames unless the sheet is that small.
constexpr int kSmallestFrame = 8;

// The counts of cells whose cuts, at `start` + multiples of length / count,
// cross almost no content (`across`: content runs crossing into each
// position, of lines `breadth` long), finest first. One always fits.
std::vector<int> clean_cuts(const std::vector<int>& across, int start, int length, int breadth);

// A stretch of one axis that may hold a grid by itself, `count` cells from
// `start` to `end`, the finest whose cuts cross no content.
struct AxisPart {
    int start = 0;
    int end = 0;
    int count = 1;
};

// The stretches of an axis that a grid may fill when the whole does not:
// after an empty margin, or after a band of content (a title) and the empty
// space below it, and before an empty margin; the whole axis too. Finest
// first, at most a few. `content` counts each line's content pixels.
std::vector<AxisPart> axis_parts(const std::vector<int>& across, const std::vector<int>& content, int breadth);

} // namespace sprite
