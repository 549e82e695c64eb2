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

// The distance between the starts of the blocks of content from `from` to
// `last` when it is the same each time (within a pixel); 0 otherwise.
template <typename Has> int block_pitch(const Has& has, int from, int last)
{
    std::vector<int> starts;
    for (int i = from; i <= last; ++i)
        if (has(i) && (i == from || !has(i - 1)))
            starts.push_back(i);
    if (starts.size() < 2)
        return 0;
    std::vector<int> steps;
    for (size_t i = 1; i < starts.size(); ++i)
        steps.push_back(starts[i] - starts[i - 1]);
    const auto [low, high] = std::minmax_element(steps.begin(), steps.end());
    if (*high - *low > 1)
        return 0;
    std::nth_element(steps.begin(), steps.begin() + std::ssize(steps) / 2, steps.end());
    return steps[steps.size() / 2];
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
    const bool band = next <= last && next <= length / 2;
    if (band)
        for (int at : positions(band_end, next))
            starts.push_back(at);
    // The pitch of the content's blocks after any band, when they repeat
    // evenly (one block a figure): a part of that pitch cuts the figures at
    // their own pitch, not merely around them.
    const int pitch = block_pitch(has, band ? next : first, last);
    const std::vector<int> margin_ends = positions(last + 1, length);
    // Starts a whole number of pitches before an end, where a start may be.
    for (int end : margin_ends)
        for (int at = end - pitch; pitch > 0 && at >= 0; at -= pitch)
            if (at <= first || (band && at >= band_end && at <= next))
                starts.push_back(at);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<AxisPart> parts;
    for (int start : starts) {
        std::vector<int> ends = margin_ends;
        for (int end = start + pitch; pitch > 0 && end <= length; end += pitch)
            if (end > last)
                ends.push_back(end);
        for (int end : ends) {
            if (end - start < 2 * kSmallestCell)
                continue;
            const int count = clean_cuts(across, start, end - start, breadth).front();
            if (count >= 2 || (start == 0 && end == length))
                parts.push_back({start, end, count});
        }
    }
    // Finest first; of parts with one count, those at the blocks' pitch, then
    // those reaching furthest.
    const auto at_pitch = [pitch](const AxisPart& part) { return (part.end - part.start) == part.count * pitch; };
    std::stable_sort(parts.begin(), parts.end(), [&](const AxisPart& a, const AxisPart& b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (at_pitch(a) != at_pitch(b))
            return at_pitch(a);
        // The cut leaves the rest at the end to the cells: the least rest first.
        if (a.end != b.end)
            return a.end > b.end;
        return a.start < b.start;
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
