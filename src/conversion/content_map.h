#pragma once

#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

namespace sprite {

// A row's run of content pixels.
struct ContentRun {
    int start; // first content pixel
    int end; // one past the last
};

// Which pixels of a sheet are content: transparent sheets by their alpha,
// opaque ones by their distance from the border's dominant colour (within
// JPEG noise). Held as runs of content per row, with grid lines (rows or
// columns full of content through the whole sheet, one or two pixels thick)
// taken out, and counted along both axes: what grid detection reads.
struct ContentMap {
    int width = 0;
    int height = 0;
    std::vector<std::vector<ContentRun>> rows;
    std::vector<int> across_columns; // [x]: rows whose content runs from x - 1 into x
    std::vector<int> across_rows; // [y]: columns whose content runs from y - 1 into y
    std::vector<int> in_column; // [x]: content pixels in column x
    std::vector<int> in_row; // [y]: content pixels in row y
    // The grid lines taken out: where a column (row) was one, its run's thickness.
    std::vector<std::uint8_t> line_column;
    std::vector<std::uint8_t> line_row;

    // The map of an 8-bit ARGB sheet; none when no background can be told
    // (an opaque sheet whose border has no dominant colour).
    static std::optional<ContentMap> of(const QImage& argb32);
};

} // namespace sprite
