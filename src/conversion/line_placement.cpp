// Separator lines between a grid's cells: the cells are placed so that no
// line falls inside one.

#include "line_placement.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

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
    // One line between two cells: a cell before it, as wide as one after.
    const int pitch = runs.size() >= 2 ? runs[1].start - runs[0].start : count == 2 ? runs.front().end : length / count;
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

std::optional<AxisPlacement> cells_at_block_pitch(
    const std::vector<int>& content, int breadth, int count, bool own_pitch)
{
    const int length = static_cast<int>(content.size());
    // A line with no more than a few stray pixels (JPEG noise) counts as empty.
    const int noise = breadth / 50;
    std::vector<std::pair<int, int>> blocks;
    for (int i = 0; i < length;) {
        if (content[static_cast<size_t>(i)] <= noise) {
            ++i;
            continue;
        }
        const int start = i;
        while (i < length && content[static_cast<size_t>(i)] > noise)
            ++i;
        blocks.emplace_back(start, i);
    }
    if (count < 2 || static_cast<int>(blocks.size()) != count)
        return AxisPlacement{};
    // One pitch between the blocks' starts; in a part, figures that drift a
    // little keep to it on average: their centres stay near it, and the
    // average pitch is tried first, then those nearest it.
    const auto centre = [&](size_t k) { return blocks[k].first + blocks[k].second; }; // twice the centre
    const auto keeps = [&](int pitch) {
        for (size_t k = 1; k < blocks.size(); ++k) {
            const bool kept = own_pitch
                ? std::abs(centre(k) - centre(0) - 2 * static_cast<int>(k) * pitch) <= std::max(4, pitch / 4)
                : blocks[k].first - blocks[k - 1].first == pitch;
            if (!kept)
                return false;
        }
        return true;
    };
    const int pitch = own_pitch ? (centre(blocks.size() - 1) - centre(0) + count - 1) / (2 * (count - 1))
                                : blocks[1].first - blocks[0].first;
    if (!keeps(pitch))
        return AxisPlacement{};
    // Figures well inside their cells may drift from frame to frame, so that
    // their pitch is not the cells': there the cut of the counts stands when
    // it holds every block. Tiles a thin gutter apart show the cells' own pitch.
    int widest = 0;
    for (const auto& [start, end] : blocks)
        widest = std::max(widest, end - start);
    const int plain = length / count;
    bool plain_holds = true;
    for (int k = 0; k < count; ++k)
        plain_holds = plain_holds && blocks[static_cast<size_t>(k)].first >= k * plain
            && blocks[static_cast<size_t>(k)].second <= (k + 1) * plain;
    if (plain_holds && (plain == pitch || (!own_pitch && pitch - widest > std::max(2, pitch / 16))))
        return AxisPlacement{};
    // At `pitch`, the least spacing whose cells hold every block and that
    // the cut's sharing of the rest gives.
    const auto placed_at = [&](int pitch) -> std::optional<AxisPlacement> {
        for (int spacing = 0; spacing < pitch; ++spacing) {
            const int cell = pitch - spacing;
            int low = 0;
            int high = length;
            for (int k = 0; k < count; ++k) {
                low = std::max(low, blocks[static_cast<size_t>(k)].second - k * pitch - cell);
                high = std::min(high, blocks[static_cast<size_t>(k)].first - k * pitch);
            }
            for (int offset = low; offset <= high; ++offset)
                if ((length - offset - (count - 1) * spacing) / count == cell)
                    return AxisPlacement{offset, spacing};
        }
        return std::nullopt;
    };
    for (const int near : own_pitch ? std::vector<int>{0, -1, 1, -2, 2} : std::vector<int>{0})
        if (keeps(pitch + near))
            if (const std::optional<AxisPlacement> at = placed_at(pitch + near))
                return at;
    return std::nullopt;
}

} // namespace sprite
