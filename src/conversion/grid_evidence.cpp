// The evidence grids are judged on: cuts through content, likeness at a
// shift, and where cells' content lies.

#include "grid_evidence.h"

#include "figure_steps.h"

#include "grid_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace sprite {
namespace {

// Clear pixels are alike whatever colour they carry.
int pixel_distance(QRgb p, QRgb q)
{
    if (qAlpha(p) == 0)
        p = 0;
    if (qAlpha(q) == 0)
        q = 0;
    return std::abs(qAlpha(p) - qAlpha(q)) + std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
        + std::abs(qBlue(p) - qBlue(q));
}

// Whether column `x` of a row's sorted runs is content.
bool in_runs(const std::vector<ContentRun>& runs, int x)
{
    const auto after
        = std::upper_bound(runs.begin(), runs.end(), x, [](int at, const ContentRun& run) { return at < run.start; });
    return after != runs.begin() && x < std::prev(after)->end;
}

} // namespace

double continuity(
    const QImage& image, const ContentMap& map, bool down, int edge, const Axis& breadth, int seam, int samples)
{
    if (edge <= 0 || edge >= (down ? map.height : map.width))
        return 0;
    const int lines = breadth.end() - breadth.offset;
    const int step = std::max(1, lines / std::max(1, samples));
    int sampled = 0;
    int continuing = 0;
    for (int b = breadth.offset; b < breadth.end(); b += step, ++sampled) {
        // The pixels either side of the edge on this line.
        const int x0 = down ? b : edge - 1;
        const int y0 = down ? edge - 1 : b;
        const int x1 = down ? b : edge;
        const int y1 = down ? edge : b;
        if (!in_runs(map.rows[static_cast<size_t>(y0)], x0) || !in_runs(map.rows[static_cast<size_t>(y1)], x1))
            continue;
        const QRgb p = reinterpret_cast<const QRgb*>(image.constScanLine(y0))[x0];
        const QRgb q = reinterpret_cast<const QRgb*>(image.constScanLine(y1))[x1];
        continuing += pixel_distance(p, q) < seam;
    }
    return sampled ? double(continuing) / sampled : 0;
}

// The grid's axes on a sheet of `sheet`; none when no whole cell is left.
std::optional<std::pair<Axis, Axis>> axes_of(const GridCount& grid, QSize sheet)
{
    const QSize cell = cell_size(grid, sheet);
    const QSize area = frames_area(grid, sheet);
    if (cell.isEmpty() || area.width() > sheet.width() || area.height() > sheet.height())
        return std::nullopt;
    return std::pair{Axis{grid.offset.x(), cell.width(), grid.spacing.width(), grid.cols},
        Axis{grid.offset.y(), cell.height(), grid.spacing.height(), grid.rows}};
}

// How unlike the grid's part of the sheet is to itself moved by `shift`
// along one axis and `cross` across it: the mean distance of sampled
// pixels; none (< 0) when the shift leaves less than half a cell to compare.
double unlike(
    const QImage& image, bool down, int shift, int cross, const Axis& along, const Axis& across, double samples)
{
    const int length = along.end() - along.offset - shift;
    const int breadth = across.end() - across.offset - std::abs(cross);
    if (shift <= 0 || length < std::max(1, along.cell / 2) || breadth < std::max(1, across.cell / 2))
        return -1;
    const int step = std::max(1, static_cast<int>(std::sqrt(double(length) * breadth / samples)));
    const int first = across.offset + std::max(0, -cross);
    // Each line's points at a phase of their own, and each line a little
    // off the step: a lattice of one step would see a pattern of that
    // period (tiles of 8 pixels under a step of 64) at one phase only.
    const auto jitter
        = [step](int i) { return step > 1 ? static_cast<int>((i * 2654435761u >> 7) % unsigned(step)) : 0; };
    qint64 sum = 0;
    qint64 count = 0;
    int line = 0;
    if (down) {
        for (int a0 = along.offset; a0 < along.offset + length; a0 += step, ++line) {
            const int a = std::min(along.offset + length - 1, a0 + jitter(line));
            const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(a));
            const auto* q = reinterpret_cast<const QRgb*>(image.constScanLine(a + shift));
            for (int b = first + jitter(line + 1); b < first + breadth; b += step, ++count)
                sum += pixel_distance(p[b], q[b + cross]);
        }
    } else {
        for (int b0 = first; b0 < first + breadth; b0 += step, ++line) {
            const int b = std::min(first + breadth - 1, b0 + jitter(line));
            const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(b));
            const auto* q = reinterpret_cast<const QRgb*>(image.constScanLine(b + cross));
            for (int a = along.offset + jitter(line + 1); a < along.offset + length; a += step, ++count)
                sum += pixel_distance(p[a], q[a + shift]);
        }
    }
    return count ? double(sum) / double(count) : -1;
}

Profile profile_of(const ContentMap* map, bool down, const Axis& breadth)
{
    Profile profile;
    if (!map)
        return profile;
    const int length = down ? map->height : map->width;
    profile.across.assign(static_cast<size_t>(length) + 1, 0);
    std::vector<bool> holds(static_cast<size_t>(down ? map->width : map->height), false);
    const auto row_runs = [&](int y) -> const std::vector<ContentRun>& { return map->rows[static_cast<size_t>(y)]; };
    if (!down) {
        // Each run covers the positions after its first pixel.
        for (int y = breadth.offset; y < breadth.end(); ++y)
            for (const ContentRun& run : row_runs(y))
                if (run.end - run.start >= 2) {
                    ++profile.across[static_cast<size_t>(run.start) + 1];
                    --profile.across[static_cast<size_t>(run.end)];
                }
        for (int y = breadth.offset; y < breadth.end(); ++y)
            holds[static_cast<size_t>(y)] = !row_runs(y).empty();
        for (size_t x = 1; x < profile.across.size(); ++x)
            profile.across[x] += profile.across[x - 1];
    } else {
        // Columns whose content runs from row y - 1 into row y: the overlap
        // of the two rows' runs, within the grid's columns.
        const int from = breadth.offset;
        const int to = breadth.end();
        for (int y = 1; y < map->height; ++y) {
            const auto& above = row_runs(y - 1);
            const auto& here = row_runs(y);
            int overlap = 0;
            for (size_t i = 0, j = 0; i < here.size() && j < above.size();) {
                overlap += std::max(
                    0, std::min({here[i].end, above[j].end, to}) - std::max({here[i].start, above[j].start, from}));
                if (here[i].end < above[j].end)
                    ++i;
                else
                    ++j;
            }
            profile.across[static_cast<size_t>(y)] = overlap;
        }
        for (int y = 0; y < map->height; ++y)
            for (const ContentRun& run : row_runs(y))
                for (int x = std::max(run.start, from); x < std::min(run.end, to); ++x)
                    holds[static_cast<size_t>(x)] = true;
    }
    profile.across.pop_back();
    profile.filled.assign(static_cast<size_t>(length), false);
    if (!down) {
        for (int y = breadth.offset; y < breadth.end(); ++y)
            for (const ContentRun& run : row_runs(y))
                std::fill(profile.filled.begin() + run.start, profile.filled.begin() + run.end, true);
    } else {
        for (int y = 0; y < map->height; ++y)
            for (const ContentRun& run : row_runs(y))
                if (run.start < breadth.end() && run.end > breadth.offset) {
                    profile.filled[static_cast<size_t>(y)] = true;
                    break;
                }
    }
    profile.lines = std::max<int>(1, static_cast<int>(std::count(holds.begin(), holds.end(), true)));
    return profile;
}

// The mean share of content lines the cells' edges cut: every edge of
// every cell, on the sheet's inside.
double cut_cost(const Profile& profile, const Axis& axis)
{
    double cost = 0;
    int edges = 0;
    for (int k = 0; k < axis.count; ++k)
        for (const int edge : {axis.start_of(k), axis.start_of(k) + axis.cell}) {
            cost += profile.cut_at(edge);
            ++edges;
        }
    return edges ? cost / edges : 0;
}

// Each cell's first and last position along the axis holding content
// (last < 0 where it holds none), line by line across; a cell reaches on
// over the spacing after it.
std::pair<std::vector<int>, std::vector<int>> cell_spans(
    const ContentMap& map, bool down, const Axis& along, const Axis& across)
{
    const Axis& xs = down ? across : along;
    const Axis& ys = down ? along : across;
    const size_t cells = static_cast<size_t>(along.count) * across.count;
    std::vector<int> firsts(cells, std::numeric_limits<int>::max());
    std::vector<int> lasts(cells, -1);
    for (int row = 0; row < ys.count; ++row)
        for (int y = ys.start_of(row); y < std::min(map.height, ys.start_of(row) + ys.pitch()); ++y)
            for (const ContentRun& run : map.rows[static_cast<size_t>(y)])
                for (int col = std::max(0, (run.start - xs.offset) / xs.pitch());
                     col < xs.count && xs.start_of(col) < run.end; ++col) {
                    const int from = std::max(run.start, xs.start_of(col));
                    const int to = std::min(run.end, xs.start_of(col) + xs.pitch());
                    if (from >= to)
                        continue;
                    const size_t i = down ? static_cast<size_t>(col) * along.count + row
                                          : static_cast<size_t>(row) * along.count + col;
                    firsts[i] = std::min(firsts[i], down ? y : from);
                    lasts[i] = std::max(lasts[i], down ? y : to - 1);
                }
    return {std::move(firsts), std::move(lasts)};
}

bool every_cell_filled(const ContentMap& map, bool down, const Axis& along, const Axis& across)
{
    const std::vector<int> lasts = cell_spans(map, down, along, across).second;
    return std::all_of(lasts.begin(), lasts.end(), [](int last) { return last >= 0; });
}

// The pitch that cells' like edges tell: the distance from where one
// cell's content ends to where the next one's does (or from start to
// start), when all neighbours in every line of cells agree on it; none
// when they do not.
std::optional<int> like_edge_pitch(
    const ContentMap& map, bool down, const Axis& along, const Axis& across, int least_cells)
{
    auto [firsts, lasts] = cell_spans(map, down, along, across);
    // Where a line's content falls into as many stretches as it has cells,
    // the stretches are its figures: their edges hold however the cells
    // are placed (a cell a few pixels off takes in a neighbour's edge).
    for (int line = 0; line < across.count; ++line) {
        const std::vector<std::pair<int, int>> stretches = line_stretches(map, down, across, line);
        if (static_cast<int>(stretches.size()) != along.count)
            continue;
        for (int k = 0; k < along.count; ++k) {
            const size_t i = static_cast<size_t>(line) * along.count + k;
            firsts[i] = stretches[static_cast<size_t>(k)].first;
            lasts[i] = stretches[static_cast<size_t>(k)].second;
        }
    }
    // The step from each filled cell to the next in its line, over the
    // cells between: kind 0 from last to last, 1 first to first, 2 centre
    // to centre (figures that breathe keep their centres).
    std::array<std::optional<int>, 3> steps;
    std::array<bool, 3> agree{true, true, true};
    int pairs = 0;
    for (int line = 0; line < across.count; ++line) {
        const size_t base = static_cast<size_t>(line) * along.count;
        int before = -1;
        for (int k = 0; k < along.count; ++k) {
            const size_t i = base + static_cast<size_t>(k);
            if (lasts[i] < 0)
                continue;
            if (before >= 0) {
                const size_t b = base + static_cast<size_t>(before);
                const int apart = k - before;
                const std::array<int, 3> moved{
                    lasts[i] - lasts[b], firsts[i] - firsts[b], firsts[i] + lasts[i] - firsts[b] - lasts[b]};
                for (size_t kind = 0; kind < 3; ++kind) {
                    const int times = kind == 2 ? 2 * apart : apart;
                    if (moved[kind] % times != 0 || (steps[kind] && *steps[kind] != moved[kind] / times))
                        agree[kind] = false;
                    else
                        steps[kind] = moved[kind] / times;
                }
                ++pairs;
            }
            before = k;
        }
    }
    if (pairs < std::max(1, least_cells - 1))
        return std::nullopt;
    std::optional<int> told;
    for (size_t kind = 0; kind < 3; ++kind)
        if (agree[kind] && steps[kind]) {
            if (told && *told != *steps[kind])
                return std::nullopt;
            told = steps[kind];
        }
    return told;
}

} // namespace sprite
