// Figures parted by clear stretches along an axis: how many, how they step.

#include "figure_steps.h"

#include "axis_cuts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace sprite {

// Reduces each line of cells to the stretches of content in it and tests whether they repeat at
// one step. The functions that take a map get their stretches from line_stretches: figures_along
// then compares the ends exactly, while figure_centres passes the middles to even_step, which
// tolerates small shifts. figures_stepping tries the exact comparison first and falls back on the
// middles. No state is kept between calls, so each scans the map again. `down` picks the axis the
// stretches run along; `across` lays out the lines at right angles to it.
std::vector<std::pair<int, int>> line_stretches(const ContentMap& map, bool down, const Axis& across, int line)
{
    const int length = down ? map.height : map.width;
    std::vector<char> holds(static_cast<size_t>(length), 0);
    const int from = across.start_of(line);
    // Clipped to the map, because a line's start plus a whole pitch can pass its edge and `rows`
    // would be read beyond its end.
    const int to = std::min(down ? map.width : map.height, from + across.pitch());
    for (int y = down ? 0 : from; y < (down ? map.height : to); ++y)
        for (const ContentRun& run : map.rows[static_cast<size_t>(y)]) {
            // The rows of a line are merged: runs [2, 5) and [4, 8) in two of its rows make one
            // stretch from 2 to 7. Run ends are exclusive, stretch ends inclusive.
            if (!down)
                std::fill(holds.begin() + run.start, holds.begin() + run.end, 1);
            else if (run.start < to && run.end > from)
                holds[static_cast<size_t>(y)] = 1;
        }
    std::vector<std::pair<int, int>> stretches;
    for (int at = 0; at < length; ++at)
        if (holds[static_cast<size_t>(at)]) {
            // A single clear position is enough to part two stretches.
            if (at == 0 || !holds[static_cast<size_t>(at) - 1])
                stretches.emplace_back(at, at);
            stretches.back().second = at;
        }
    return stretches;
}

bool lines_hold_figures(const ContentMap& map, bool down, const Axis& across, int count)
{
    int lines = 0;
    for (int line = 0; line < across.count; ++line)
        if (const size_t stretches = line_stretches(map, down, across, line).size(); stretches > 0) {
            if (static_cast<int>(stretches) != count)
                return false;
            ++lines;
        }
    // Lines without content are passed over, but a map with none in any line is no match.
    return lines > 0;
}

std::optional<FiguresAlong> figures_along(const ContentMap& map, bool down, const Axis& across, int least_pairs)
{
    std::optional<int> count;
    std::array<std::optional<int>, 2> steps; // from last to last, first to first
    std::array<bool, 2> agree{true, true};
    int longest = 0;
    int pairs = 0;
    int lines = 0;
    for (int line = 0; line < across.count; ++line) {
        const std::vector<std::pair<int, int>> stretches = line_stretches(map, down, across, line);
        if (stretches.empty())
            continue;
        if (count && *count != static_cast<int>(stretches.size()))
            return std::nullopt;
        count = static_cast<int>(stretches.size());
        ++lines;
        for (size_t k = 0; k < stretches.size(); ++k) {
            longest = std::max(longest, stretches[k].second - stretches[k].first + 1);
            if (k == 0)
                continue;
            // Both ends are measured because figures may change length: stretches 0 to 9 and 16 to
            // 27 step by 18 at their last positions and by 16 at their first.
            const std::array<int, 2> moved{
                stretches[k].second - stretches[k - 1].second, stretches[k].first - stretches[k - 1].first};
            for (size_t kind = 0; kind < 2; ++kind) {
                // `steps` carries over from line to line and a cleared flag is never set again, so
                // one differing step anywhere rules that end out.
                if (steps[kind] && *steps[kind] != moved[kind])
                    agree[kind] = false;
                steps[kind] = moved[kind];
            }
            ++pairs;
        }
    }
    // A single line must show rigid figures, both ends stepping alike:
    // blobs scrolling through a texture step alike at one end by chance.
    if (!count || *count < 2 || pairs < least_pairs || (lines < 2 && !(agree[0] && agree[1])))
        return std::nullopt;
    std::optional<int> told;
    for (size_t kind = 0; kind < 2; ++kind)
        if (agree[kind]) {
            // Ends that each step alike but by different amounts, such as 18 and 16 above, name no
            // single step.
            if (told && *told != *steps[kind])
                return std::nullopt;
            told = steps[kind];
        }
    if (!told || *told <= longest)
        return std::nullopt;
    return FiguresAlong{*count, *told, longest};
}

// A stretch starts at its first position and gains half for each further one: 4 to 7 gives 4 + 3 *
// 0.5 = 5.5.
std::vector<double> covered_middles(const std::vector<std::uint8_t>& covered)
{
    std::vector<double> middles;
    for (size_t at = 0; at < covered.size(); ++at)
        if (covered[at] && (at == 0 || !covered[at - 1]))
            middles.push_back(static_cast<double>(at));
        else if (covered[at] && !middles.empty())
            middles.back() += 0.5;
    return middles;
}

std::optional<double> even_step(const std::vector<std::vector<double>>& lines)
{
    constexpr size_t kLeastPlaces = 3; // two places always lie on one step
    constexpr double kOffLine = 1.0 / 8; // of the step a place may lie off the fitted line
    if (lines.empty())
        return std::nullopt;
    const size_t count = lines.front().size();
    if (count < kLeastPlaces
        || std::any_of(lines.begin(), lines.end(), [count](const auto& line) { return line.size() != count; }))
        return std::nullopt;
    // One step for every line, each line its own start: least squares.
    const double mid = (static_cast<double>(count) - 1) / 2;
    // Weights counted from the middle index sum to zero, so each line's own start drops out of
    // `sum`. Places 10, 26 and 43 give spread 2, sum 33 and step 16.5; the worst lies a third of a
    // pixel off, well within 16.5 / 8.
    double spread = 0;
    double sum = 0;
    for (size_t k = 0; k < count; ++k) {
        spread += (k - mid) * (k - mid);
        for (const std::vector<double>& places : lines)
            sum += (k - mid) * places[k];
    }
    const double step = sum / (spread * static_cast<double>(lines.size()));
    for (const std::vector<double>& places : lines) {
        const double mean = std::accumulate(places.begin(), places.end(), 0.0) / static_cast<double>(count);
        for (size_t k = 0; k < count; ++k)
            if (std::abs(places[k] - (mean + step * (k - mid))) > std::abs(step) * kOffLine)
                return std::nullopt;
    }
    return step;
}

FigureCentres figure_centres(const ContentMap& map, bool down, const Axis& across, int count)
{
    std::vector<std::vector<double>> lines;
    for (int line = 0; line < across.count; ++line) {
        const std::vector<std::pair<int, int>> stretches = line_stretches(map, down, across, line);
        if (stretches.empty())
            continue;
        if (static_cast<int>(stretches.size()) != count)
            return {};
        std::vector<double>& centres = lines.emplace_back();
        for (const auto& [first, last] : stretches)
            centres.push_back((first + last) / 2.0);
    }
    const std::optional<double> step = even_step(lines);
    if (!step)
        return {};
    // How far the middles lie from cells at `pitch`, placed as well as may be.
    const auto spread = [&lines](int pitch) {
        // Taking `pitch` times k off each middle leaves its position within its cell. The range of
        // those is the drift, and the worst line decides.
        double widest = 0;
        for (const std::vector<double>& centres : lines) {
            double least = std::numeric_limits<double>::max();
            double most = std::numeric_limits<double>::lowest();
            for (size_t k = 0; k < centres.size(); ++k) {
                least = std::min(least, centres[k] - pitch * static_cast<double>(k));
                most = std::max(most, centres[k] - pitch * static_cast<double>(k));
            }
            widest = std::max(widest, most - least);
        }
        return widest;
    };
    // The pitch a pixel either side must spread them further by at least
    // half the drift it makes along the line (a pixel a cell), and a pixel
    // and a half: few figures that shift in their cells tell no pixel of pitch.
    const int pitch = static_cast<int>(std::lround(*step));
    // Middles at 0, 20 and 41 have step 20.5, rounded to 21. There they spread by 1, and 1 + 1.5
    // exceeds the spread of 1 at pitch 20, so they count as even but tell no pitch.
    const double clear = std::max(1.5, (count - 1) / 2.0);
    if (pitch < kSmallestCell || spread(pitch) + clear > std::min(spread(pitch - 1), spread(pitch + 1)))
        return {true, std::nullopt};
    return {true, pitch};
}

std::optional<FiguresAlong> figures_stepping(const ContentMap& map, bool down, const Axis& across, int least_pairs)
{
    if (std::optional<FiguresAlong> alike = figures_along(map, down, across, least_pairs))
        return alike;
    // Stays -1 when no line holds content; figure_centres then finds no pitch, so it is never
    // returned as a count. `least_pairs` binds only the exact comparison above; here even_step's
    // minimum of three places per line applies.
    int count = -1;
    int longest = 0;
    for (int line = 0; line < across.count; ++line)
        if (const std::vector<std::pair<int, int>> stretches = line_stretches(map, down, across, line);
            !stretches.empty()) {
            if (count >= 0 && count != static_cast<int>(stretches.size()))
                return std::nullopt;
            count = static_cast<int>(stretches.size());
            for (const auto& [first, last] : stretches)
                longest = std::max(longest, last - first + 1);
        }
    const std::optional<int> pitch = figure_centres(map, down, across, count).pitch;
    // A step no longer than the longest figure would leave no clear position between cells.
    if (!pitch || *pitch <= longest)
        return std::nullopt;
    return FiguresAlong{count, *pitch, longest};
}

} // namespace sprite
