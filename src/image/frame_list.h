#pragma once

#include <QImage>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace sprite {

// Frames in the grid's reading order; every frame of one list has the same size.
using FrameList = std::vector<QImage>;

// The frames of row `row` (from 0) of a grid `cols` frames wide; the last
// row may be short, a row past the end empty.
inline FrameList row_of(const FrameList& frames, int cols, int row)
{
    const size_t first = std::min(frames.size(), static_cast<size_t>(std::max(row, 0)) * static_cast<size_t>(cols));
    const size_t end = std::min(frames.size(), first + static_cast<size_t>(std::max(cols, 1)));
    return FrameList(
        frames.begin() + static_cast<std::ptrdiff_t>(first), frames.begin() + static_cast<std::ptrdiff_t>(end));
}

} // namespace sprite
