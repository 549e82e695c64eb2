// Where cuts along one axis of a sheet cross no content.

#include "axis_cuts.h"

#include <algorithm>

namespace sprite {
namespace {

constexpr int kTriedPositions = 8; // starts or ends tried in each margin
constexpr size_t kMostParts = 4;

// Up to kTriedPositions positions from `from` to `to`, both included, evenly apart.
std::vector<int> positions(int from, int to)
{
    std::vector<int> at;
    if (to < from)
        return at;
    const int span = to - from;
    const int steps = std::min(span, kTriedPositions - 1);
    for (int i = 0; i <= steps; ++i)
        at.push_back(steps == 0 ? from : from + span * i / steps);
    at.erase(std::unique(at.begin(), at.end()), at.end());
    return at;
}

} // namespace

std::vector<int> clean_cuts(const std::vector<int>& across, int start, int length, int breadth)
{
    const int tolerance = std::max(1, breadth / 32);
    std::vector<int> counts;
    for (int count = length / kSmallestCell; count >= 2; --count) {
        const int cell = length / count;
        bool clean = true;
        for (int k = 1; k < count && clean; ++k)
            clean = across[static_cast<size_t>(start) + static_cast<size_t>(k) * cell] <= tolerance;
        if (clean)
            counts.push_back(count);
    }
    counts.push_back(1);
    return counts;
}

std::vector<AxisPart> axis_parts(const std::vector<int>& across, const std::vector<int>& content, int breadth)
{
    const int length = static_cast<int>(content.size());
    // A line with no more than a few stray pixels (JPEG noise) counts as empty.
    const int noise = breadth / 50;
    const auto has = [&](int i) { return content[static_cast<size_t>(i)] > noise; };
    int first = 0;
    while (first < length && !has(first))
        ++first;
    if (first == length)
        return {};
    int last = length - 1;
    while (!has(last))
        --last;
    // The grid starts in the empty margin, or after a leading band and the
    // empty space that follows it (in the first half of the axis).
    std::vector<int> starts = positions(0, first);
    int band_end = first;
    while (band_end <= last && has(band_end))
        ++band_end;
    int next = band_end;
    while (next <= last && !has(next))
        ++next;
    if (next <= last && next <= length / 2)
        for (int at : positions(band_end, next))
            starts.push_back(at);
    std::vector<AxisPart> parts;
    for (int start : starts)
        for (int end : positions(last + 1, length)) {
            if (end - start < 2 * kSmallestCell)
                continue;
            const int count = clean_cuts(across, start, end - start, breadth).front();
            if (count >= 2 || (start == 0 && end == length))
                parts.push_back({start, end, count});
        }
    // Finest first; of parts with one count, the one nearest the whole axis.
    std::stable_sort(parts.begin(), parts.end(), [length](const AxisPart& a, const AxisPart& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.start + (length - a.end) < b.start + (length - b.end);
    });
    // One of each count, after a margin or after a band.
    std::vector<AxisPart> kept;
    const auto after_band = [first](const AxisPart& part) { return part.start > first; };
    for (const AxisPart& part : parts)
        if (kept.size() < kMostParts && std::none_of(kept.begin(), kept.end(), [&](const AxisPart& k) {
                return k.count == part.count && after_band(k) == after_band(part);
            }))
            kept.push_back(part);
    return kept;
}

} // namespace sprite
