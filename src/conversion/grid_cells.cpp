// What a candidate grid's cells hold: frames, parts of frames, or several.

#include "grid_cells.h"

#include "axis_cuts.h"
#include "period_grid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <vector>

namespace sprite {
namespace {

constexpr qint64 kBlankShare = 4; // at most a quarter of the frames may be blank
constexpr qint64 kLeastShare = 200; // a sprite covers at least this part of its cell
constexpr double kLeastFill = 0.08; // and at least this part of its own box (a median)
constexpr double kPartRatio = 3.0; // phases of cells this unlike hold parts of frames
constexpr double kPartLikeness = 2.0; // a part of a cell this like the neighbours: frames a part
constexpr double kDip = 2.0; // and this much liker than at half its shift: a period
constexpr double kColourSpread = 60; // few frames' mean colours at most this far apart, summed
constexpr double kSliverShare = 0.03; // a part this small of a cell's content is a sliver
constexpr double kFigureShare = 0.6; // a frame's content is mostly parts larger than slivers
constexpr double kPartsApart = 0.15; // neighbours' part shares at most this far apart, summed

// The fewest content pixels that make a sprite in a cell of `cw` x `ch`: a
// few stray pixels (JPEG noise) do not.
qint64 least_content(int cw, int ch)
{
    return std::max<qint64>(3, qint64{cw} * ch / kLeastShare);
}

} // namespace

CellContents cell_contents(const ContentMap& map, GridCount grid)
{
    const int cw = map.width / grid.cols;
    const int ch = map.height / grid.rows;
    CellContents cells;
    cells.filled.assign(static_cast<size_t>(grid.rows) * grid.cols, 0);
    cells.boxes.assign(cells.filled.size(), QRect());
    for (int y = 0; y < grid.rows * ch; ++y) {
        const size_t row = static_cast<size_t>(y / ch) * grid.cols;
        for (const ContentRun& run : map.rows[static_cast<size_t>(y)]) {
            const int end = std::min(run.end, grid.cols * cw);
            for (int x = run.start; x < end;) {
                const int cell = x / cw;
                const int stop = std::min(end, (cell + 1) * cw);
                const size_t i = row + static_cast<size_t>(cell);
                cells.filled[i] += stop - x;
                cells.boxes[i] |= QRect(x, y, stop - x, 1);
                x = stop;
            }
        }
    }
    return cells;
}

int frames_held(const ContentMap& map, GridCount grid)
{
    const CellContents cells = cell_contents(map, grid);
    const qint64 least = least_content(map.width / grid.cols, map.height / grid.rows);
    return static_cast<int>(
        std::count_if(cells.filled.begin(), cells.filled.end(), [&](qint64 n) { return n >= least; }));
}

// Whether the cells hold the frames of one animation: a sprite in each but
// for empty cells at the end of the last row (and, in a larger grid, a rare
// blank frame), and no repeating pattern of large and small parts across
// `phases` neighbouring cells, which means each frame was cut in pieces.
bool cells_hold_frames(const ContentMap& map, GridCount grid, GridCount phases)
{
    const CellContents cells = cell_contents(map, grid);
    const std::vector<qint64>& filled = cells.filled;
    const int cw = map.width / grid.cols;
    const int ch = map.height / grid.rows;
    const qint64 least = least_content(cw, ch);
    size_t used = filled.size();
    while (used > 0 && filled[used - 1] < least)
        --used;
    if (used < 2 || filled.size() - used >= static_cast<size_t>(grid.cols))
        return false;
    const auto blank = std::count_if(filled.begin(), filled.begin() + static_cast<std::ptrdiff_t>(used),
        [least](qint64 pixels) { return pixels < least; });
    if (blank * kBlankShare > static_cast<qint64>(used))
        return false;
    // A whole row or column of empty cells is space between frames, not blank frames.
    if (blank > 0) {
        std::vector<bool> column_used(static_cast<size_t>(grid.cols), false);
        std::vector<bool> row_used(static_cast<size_t>(grid.rows), false);
        for (size_t i = 0; i < used; ++i)
            if (filled[i] >= least) {
                column_used[i % static_cast<size_t>(grid.cols)] = true;
                row_used[i / static_cast<size_t>(grid.cols)] = true;
            }
        const size_t full_rows = used / static_cast<size_t>(grid.cols);
        if (std::count(column_used.begin(), column_used.end(), false) > 0
            || std::count(row_used.begin(), row_used.begin() + static_cast<std::ptrdiff_t>(full_rows), false) > 0)
            return false;
    }
    // Sprites are solid things: content scattered thin over its box (stars
    // in a night sky) makes no frames.
    std::vector<double> fill;
    for (size_t i = 0; i < used; ++i)
        if (filled[i] >= least)
            fill.push_back(double(filled[i]) / (qint64{cells.boxes[i].width()} * cells.boxes[i].height()));
    std::nth_element(fill.begin(), fill.begin() + static_cast<std::ptrdiff_t>(fill.size() / 2), fill.end());
    if (fill[fill.size() / 2] < kLeastFill)
        return false;
    // The mean content of the cells in each phase (column mod phases.cols, row mod phases.rows).
    std::vector<double> sum(static_cast<size_t>(phases.rows) * phases.cols, 0);
    std::vector<int> count(sum.size(), 0);
    for (size_t i = 0; i < used; ++i) {
        if (filled[i] < least)
            continue;
        const int r = static_cast<int>(i) / grid.cols % phases.rows;
        const int c = static_cast<int>(i) % grid.cols % phases.cols;
        sum[static_cast<size_t>(r) * phases.cols + c] += double(filled[i]);
        ++count[static_cast<size_t>(r) * phases.cols + c];
    }
    double largest = 0;
    double smallest = std::numeric_limits<double>::max();
    for (size_t p = 0; p < sum.size(); ++p)
        if (count[p] > 0) {
            largest = std::max(largest, sum[p] / count[p]);
            smallest = std::min(smallest, sum[p] / count[p]);
        }
    return largest <= kPartRatio * smallest;
}

// The largest count below `count` among `counts` that divides it: a grid
// that fine splits each of its cells in count / coarser.
int coarser_divisor(int count, const std::vector<int>& counts)
{
    for (int other : counts)
        if (other > 1 && other < count && count % other == 0)
            return other;
    return count;
}

// Whether most slices of cells along an axis (rows of cells, say) have
// empty lines inside them between parts of alike size: each cell then holds
// several frames, and the grid is too coarse. Unlike parts (a body and a
// sword apart) are one frame's.
bool slices_split(const std::vector<int>& content, int count, int breadth)
{
    // A line with no more than a few stray pixels (JPEG noise) counts as empty.
    const int noise = breadth / 50;
    const auto has_content = [noise](int n) { return n > noise; };
    const int size = static_cast<int>(content.size()) / count;
    int with_content = 0;
    int split = 0;
    for (int j = 0; j < count; ++j) {
        const auto begin = content.begin() + static_cast<std::ptrdiff_t>(j) * size;
        const auto end = begin + size;
        const auto first = std::find_if(begin, end, has_content);
        if (first == end)
            continue;
        ++with_content;
        const auto last
            = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first), has_content).base();
        // The parts between empty lines, and how many are alike the largest.
        std::vector<double> parts(1, 0.0);
        for (auto at = first; at != last; ++at) {
            if (!has_content(*at) && parts.back() > 0)
                parts.push_back(0.0);
            parts.back() += *at;
        }
        const double largest = *std::max_element(parts.begin(), parts.end());
        if (std::count_if(parts.begin(), parts.end(), [&](double p) { return p * kPartRatio >= largest; }) >= 2)
            ++split;
    }
    return with_content > 0 && split * 2 >= with_content;
}

// Whether lines from `from` on hold content: more than a few stray pixels
// (JPEG noise) in a line `breadth` long.
bool content_beyond(const std::vector<int>& content, int from, int breadth)
{
    const int noise = breadth / 50;
    return std::any_of(content.begin() + std::min<std::ptrdiff_t>(from, std::ssize(content)), content.end(),
        [noise](int n) { return n > noise; });
}

// A cell side of a few pixels on a sheet many times larger: no frame.
bool too_small_to_be_frames(int side, int sheet_side)
{
    return side < kSmallestFrame && sheet_side >= 2 * kSmallestFrame;
}

// Whether each cell holds several frames side by side (or one above the
// other): the sheet moved by a whole fraction of a cell is about as like
// itself as moved by a whole cell, where one frame a cell would land on its
// background. Frames that touch their cells' edges hide the cuts between
// them from the gaps; this is the period that tells.
bool cells_hold_several_frames(const QImage& image, GridCount grid)
{
    const int fw = image.width() / grid.cols;
    const int fh = image.height() / grid.rows;
    // Neighbouring frames' unlikeness: the cells beside, or else below.
    double frames = std::numeric_limits<double>::max();
    if (grid.cols >= 2)
        frames = std::min(frames, unlikeness(image, QPoint(fw, 0)));
    if (grid.rows >= 2)
        frames = std::min(frames, unlikeness(image, QPoint(0, fh)));
    // A period is a dip: the sheet is more like itself there than at half
    // the shift, where a smooth figure would be likest.
    const auto periodic = [&](int side, QPoint along) {
        for (int parts = 2; side / parts >= 2 * kSmallestCell; ++parts) {
            if (side % parts != 0)
                continue;
            const int period = side / parts;
            const double at = unlikeness(image, along * period);
            if (at <= kPartLikeness * frames && at * kDip < unlikeness(image, along * (period / 2)))
                return true;
        }
        return false;
    };
    return periodic(fw, QPoint(1, 0)) || periodic(fh, QPoint(0, 1));
}

// Whether most cells' boxes are of a size and sit alike in their cells,
// against the median box: for grids found within margins, where
// scattered sprites that a crop happens to part would otherwise pass.
bool boxes_alike(const ContentMap& map, GridCount grid)
{
    const CellContents cells = cell_contents(map, grid);
    const int cw = map.width / grid.cols;
    const int ch = map.height / grid.rows;
    std::vector<int> widths;
    std::vector<int> heights;
    std::vector<int> xs;
    std::vector<int> ys;
    for (size_t i = 0; i < cells.boxes.size(); ++i) {
        const QRect& box = cells.boxes[i];
        if (cells.filled[i] < least_content(cw, ch))
            continue; // empty, or a few stray pixels
        widths.push_back(box.width());
        heights.push_back(box.height());
        xs.push_back(box.center().x() - static_cast<int>(i % static_cast<size_t>(grid.cols)) * cw);
        ys.push_back(box.center().y() - static_cast<int>(i / static_cast<size_t>(grid.cols)) * ch);
    }
    if (widths.empty())
        return false;
    const auto median = [](std::vector<int> v) {
        std::nth_element(v.begin(), v.begin() + std::ssize(v) / 2, v.end());
        return v[v.size() / 2];
    };
    const int w = median(widths);
    const int h = median(heights);
    const int x = median(xs);
    const int y = median(ys);
    // Sides within half as much again, centres within a fifth of a cell.
    const auto near = [](int a, int m) { return 2 * std::max(a, m) <= 3 * std::max(1, std::min(a, m)); };
    size_t alike = 0;
    for (size_t i = 0; i < widths.size(); ++i)
        alike += near(widths[i], w) && near(heights[i], h) && std::abs(xs[i] - x) * 5 <= cw
            && std::abs(ys[i] - y) * 5 <= ch;
    return alike * 4 >= widths.size() * 3;
}

bool colours_alike(const QImage& image, const ContentMap& map, GridCount grid)
{
    const int cw = map.width / grid.cols;
    const int ch = map.height / grid.rows;
    const size_t cells = static_cast<size_t>(grid.rows) * grid.cols;
    std::vector<std::array<qint64, 4>> sums(cells, {0, 0, 0, 0}); // red, green, blue, pixels
    for (int y = 0; y < grid.rows * ch; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (const ContentRun& run : map.rows[static_cast<size_t>(y)])
            for (int x = run.start; x < std::min(run.end, grid.cols * cw); ++x) {
                auto& sum = sums[static_cast<size_t>(y / ch) * grid.cols + static_cast<size_t>(x / cw)];
                sum[0] += qRed(line[x]);
                sum[1] += qGreen(line[x]);
                sum[2] += qBlue(line[x]);
                ++sum[3];
            }
    }
    std::vector<std::array<double, 3>> means;
    for (const auto& sum : sums)
        if (sum[3] >= least_content(cw, ch))
            means.push_back({double(sum[0]) / sum[3], double(sum[1]) / sum[3], double(sum[2]) / sum[3]});
    for (size_t i = 0; i < means.size(); ++i)
        for (size_t j = i + 1; j < means.size(); ++j)
            if (std::abs(means[i][0] - means[j][0]) + std::abs(means[i][1] - means[j][1])
                    + std::abs(means[i][2] - means[j][2])
                > kColourSpread)
                return false;
    return true;
}

namespace {

// The sizes of the connected parts of the content in `box`, largest first:
// runs joined where they touch the row above (corners included), as parts
// that union-find merges.
std::vector<qint64> part_sizes(const ContentMap& map, QRect box)
{
    struct Piece {
        int start;
        int end;
    };
    std::vector<Piece> pieces;
    std::vector<size_t> parent;
    const auto root = [&](size_t i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    size_t row_begin = 0;
    size_t above_begin = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        above_begin = row_begin;
        row_begin = pieces.size();
        for (const ContentRun& run : map.rows[static_cast<size_t>(y)]) {
            const int start = std::max(run.start, box.left());
            const int end = std::min(run.end, box.right() + 1);
            if (end <= start)
                continue;
            pieces.push_back({start, end});
            parent.push_back(parent.size());
            for (size_t a = above_begin; a < row_begin; ++a)
                if (pieces[a].start <= end && start <= pieces[a].end)
                    parent[root(parent.size() - 1)] = root(a);
        }
    }
    std::vector<qint64> size(pieces.size(), 0);
    for (size_t i = 0; i < pieces.size(); ++i)
        size[root(i)] += pieces[i].end - pieces[i].start;
    std::erase(size, 0);
    std::sort(size.begin(), size.end(), std::greater<>());
    return size;
}

QRect cell_box(const ContentMap& map, GridCount grid, int cell)
{
    const int cw = map.width / grid.cols;
    const int ch = map.height / grid.rows;
    return QRect((cell % grid.cols) * cw, (cell / grid.cols) * ch, cw, ch);
}

} // namespace

bool each_cell_one_figure(const ContentMap& map, GridCount grid)
{
    const qint64 least = least_content(map.width / grid.cols, map.height / grid.rows);
    for (int cell = 0; cell < grid.rows * grid.cols; ++cell) {
        const std::vector<qint64> parts = part_sizes(map, cell_box(map, grid, cell));
        const qint64 total = std::accumulate(parts.begin(), parts.end(), qint64{0});
        // Empty cells and a few stray pixels (JPEG noise) are no figure to judge.
        if (total >= least && parts.front() * 5 < total * 3)
            return false;
    }
    return true;
}

bool cells_of_alike_parts(const ContentMap& map, GridCount grid)
{
    const qint64 least = least_content(map.width / grid.cols, map.height / grid.rows);
    // Each filled cell's parts as shares of its content, the slivers left out.
    std::vector<std::vector<double>> cells;
    for (int cell = 0; cell < grid.rows * grid.cols; ++cell) {
        const std::vector<qint64> parts = part_sizes(map, cell_box(map, grid, cell));
        const qint64 total = std::accumulate(parts.begin(), parts.end(), qint64{0});
        if (total < least)
            continue;
        std::vector<double> shares;
        for (const qint64 part : parts)
            if (part >= kSliverShare * total)
                shares.push_back(double(part) / double(total));
        // Mostly slivers: specks of a texture, no figure.
        if (std::accumulate(shares.begin(), shares.end(), 0.0) < kFigureShare)
            return false;
        cells.push_back(std::move(shares));
    }
    for (size_t i = 1; i < cells.size(); ++i) {
        const std::vector<double>& a = cells[i - 1];
        const std::vector<double>& b = cells[i];
        double apart = 0;
        for (size_t k = 0; k < std::max(a.size(), b.size()); ++k)
            apart += std::abs((k < a.size() ? a[k] : 0) - (k < b.size() ? b[k] : 0));
        if (apart > kPartsApart)
            return false;
    }
    return true;
}

} // namespace sprite
