// Separator lines between a grid's cells: the cells are placed so that no
// line falls inside one.

#include "line_placement.h"

#include <algorithm>

namespace sprite {

std::optional<AxisPlacement> cells_between_lines(const std::vector<std::uint8_t>& lines, int length, int count)
{
    struct Run {
        int start;
        int end;
    };
    std::vector<Run> runs;
    for (int i = 0; i < length;) {
        if (!lines[static_cast<size_t>(i)]) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < length && lines[static_cast<size_t>(i)])
            ++i;
        runs.push_back({start, i});
    }
    if (runs.empty())
        return AxisPlacement{};
    // Lines of one thickness at one pitch.
    const int thickness = runs.front().end - runs.front().start;
    const int pitch = runs.size() >= 2 ? runs[1].start - runs[0].start : length / count;
    for (size_t i = 0; i < runs.size(); ++i)
        if (runs[i].end - runs[i].start != thickness || (i > 0 && runs[i].start - runs[i - 1].start != pitch))
            return std::nullopt;
    const int cell = pitch - thickness;
    if (cell < 1)
        return std::nullopt;
    // A whole cell before the first line starts the grid; else the first line's end does.
    const int offset = runs.front().start >= cell ? runs.front().start - cell : runs.front().end;
    if (offset < 0
        || offset + static_cast<long long>(count) * cell + static_cast<long long>(count - 1) * thickness > length)
        return std::nullopt;
    // Every line but an outer one lies between two of the cells.
    for (const Run& run : runs) {
        const int from_first = run.start - (offset + cell);
        const bool between = from_first >= 0 && from_first % pitch == 0 && from_first / pitch < count - 1;
        const bool outer = run.end <= offset || run.start >= offset + count * pitch - thickness;
        if (!between && !outer)
            return std::nullopt;
    }
    // The cut shares what the offset and the spacing leave among the cells.
    if ((length - offset - (count - 1) * thickness) / count != cell)
        return std::nullopt;
    return AxisPlacement{offset, thickness};
}

} // namespace sprite
