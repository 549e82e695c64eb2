// Finds a sheet's rows and columns from its empty space.

#include "grid_detection.h"

#include "axis_cuts.h"
#include "codecs/sheet_reader.h"
#include "content_map.h"
#include "grid_layout.h"
#include "line_placement.h"
#include "sprite_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace sprite {
namespace {

constexpr qint64 kBlankShare = 4; // at most a quarter of the frames may be blank
constexpr qint64 kLeastShare = 200; // a sprite covers at least this part of its cell
constexpr double kLeastFill = 0.08; // and at least this part of its own box (a median)
constexpr double kPartRatio = 3.0; // phases of cells this unlike hold parts of frames
constexpr double kLikenessSamples = 250000; // points compared a shift, at most
constexpr double kPartLikeness = 1.5; // a part of a cell this like the neighbours: frames a part
constexpr double kDip = 2.0; // and this much liker than at half its shift: a period
constexpr int kTwoCellsRatio = 2; // two frames' boxes at most this unlike in each side
constexpr int kLeastCellsInPart = 4; // a grid within margins: fewer cells are too little evidence

// The content pixels in each cell of the grid, in reading order.
// The content pixels in each cell of the grid, in reading order, and the
// share of its content box they fill.
struct CellContents {
    std::vector<qint64> filled;
    std::vector<QRect> boxes;
};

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
    // A few stray pixels (JPEG noise) do not make a sprite.
    const qint64 least = std::max<qint64>(3, qint64{cw} * ch / kLeastShare);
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
    constexpr int kSmallestFrame = 8;
    return side < kSmallestFrame && sheet_side >= 2 * kSmallestFrame;
}

// How unlike the sheet is to itself moved by `shift`: the mean difference
// of its channels at sampled points (every `step`th of each axis, so that
// a large sheet costs no more than a small one).
double unlikeness(const QImage& image, QPoint shift)
{
    const int w = image.width() - std::abs(shift.x());
    const int h = image.height() - std::abs(shift.y());
    if (w <= 0 || h <= 0)
        return 0;
    const int step = std::max(1, static_cast<int>(std::sqrt(double(w) * h / kLikenessSamples)));
    const int x0 = std::max(0, -shift.x());
    const int y0 = std::max(0, -shift.y());
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = y0; y < y0 + h; y += step) {
        const auto* a = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(image.constScanLine(y + shift.y()));
        for (int x = x0; x < x0 + w; x += step) {
            const QRgb p = a[x];
            const QRgb q = b[x + shift.x()];
            sum += std::abs(qAlpha(p) - qAlpha(q)) + std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q))
                + std::abs(qBlue(p) - qBlue(q));
            ++count;
        }
    }
    return count ? double(sum) / double(count) : 0;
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

// Two cells are little evidence of an animation: there, both frames' boxes
// must be of a size (scattered sprites that a cut down the middle happens to
// part rarely are). More cells are judged by their fill and parts above.
bool two_cells_alike(const ContentMap& map, GridCount grid)
{
    if (grid.rows * grid.cols != 2)
        return true;
    const CellContents cells = cell_contents(map, grid);
    const QSize a = cells.boxes[0].size();
    const QSize b = cells.boxes[1].size();
    const auto near = [](int x, int y) { return std::max(x, y) <= kTwoCellsRatio * std::max(1, std::min(x, y)); };
    return near(a.width(), b.width()) && near(a.height(), b.height());
}

// Content pixels in each row.
std::vector<int> content_in_rows(const ContentMap& map)
{
    std::vector<int> in_row(map.rows.size(), 0);
    for (size_t y = 0; y < map.rows.size(); ++y)
        for (const ContentRun& run : map.rows[y])
            in_row[y] += run.end - run.start;
    return in_row;
}

// The finest grid tiling `image` from its top left corner whose cells hold
// the frames, as counts; none when there is none, or when its cells would
// hold several frames each.
std::optional<GridCount> grid_from_corner(const QImage& image, const ContentMap& map)
{
    const std::vector<int> cols = clean_cuts(map.across_columns, 0, map.width, map.height);
    const std::vector<int> rows = clean_cuts(map.across_rows, 0, map.height, map.width);
    // The finest grid whose cells hold the frames, tried finest first.
    std::vector<GridCount> grids;
    for (int r : rows)
        for (int c : cols)
            if (r * c >= 2)
                grids.push_back({r, c});
    std::stable_sort(grids.begin(), grids.end(),
        [](const GridCount& a, const GridCount& b) { return a.rows * a.cols > b.rows * b.cols; });
    for (const GridCount& grid : grids) {
        // Phases: how many neighbours a coarser clean grid would join into one cell.
        const GridCount phases{
            grid.rows / coarser_divisor(grid.rows, rows), grid.cols / coarser_divisor(grid.cols, cols)};
        if (!cells_hold_frames(map, grid, phases))
            continue;
        // The finest grid that holds frames may still hold several in each
        // cell when a finer one failed (frames that touch, or differ much):
        // then it is no answer.
        std::vector<int> in_row = content_in_rows(map);
        // A grid that drops part of a figure at the right or bottom is wrong,
        // and cells of a few pixels are no frames unless the sheet is that small.
        const int fw = map.width / grid.cols;
        const int fh = map.height / grid.rows;
        if (content_beyond(map.in_column, grid.cols * fw, map.height)
            || content_beyond(in_row, grid.rows * fh, map.width) || too_small_to_be_frames(fw, map.width)
            || too_small_to_be_frames(fh, map.height))
            continue;
        in_row.resize(static_cast<size_t>(grid.rows) * (map.height / grid.rows));
        std::vector<int> in_column = map.in_column;
        in_column.resize(static_cast<size_t>(grid.cols) * (map.width / grid.cols));
        if (slices_split(in_row, grid.rows, map.width) || slices_split(in_column, grid.cols, map.height)
            || cells_hold_several_frames(image, grid) || !two_cells_alike(map, grid))
            return std::nullopt;
        return grid;
    }
    return std::nullopt;
}

// `grid` (counts from the corner of a part of the sheet at `at`) placed
// between its separator lines, and shifted to the part.
std::optional<GridCount> placed(GridCount grid, const ContentMap& map, QPoint at)
{
    // Lines that do not part the cells evenly are parts of sprites (a pole
    // as tall as the sheet): the cells then tile the sheet as they are.
    const AxisPlacement across = cells_between_lines(map.line_column, map.width, grid.cols).value_or(AxisPlacement{});
    const AxisPlacement down = cells_between_lines(map.line_row, map.height, grid.rows).value_or(AxisPlacement{});
    grid.offset = at + QPoint(across.offset, down.offset);
    grid.spacing = QSize(across.spacing, down.spacing);
    return grid;
}

// Whether what lies outside `part` on each side is no frame: nothing, or a
// band (a title, a border) running across most of the grid's cuts there,
// where a row or column of frames would sit between them.
bool outside_holds_no_frame(const ContentMap& map, QRect part, const GridCount& grid, QSize cell)
{
    const int noise = std::max(map.width, map.height) / 50;
    // Content beside the part: where it covers each column (above, below) or row (left, right).
    std::vector<std::uint8_t> above(static_cast<size_t>(map.width), 0);
    std::vector<std::uint8_t> below = above;
    std::vector<std::uint8_t> left(static_cast<size_t>(map.height), 0);
    std::vector<std::uint8_t> right = left;
    int pixels[4] = {0, 0, 0, 0};
    for (int y = 0; y < map.height; ++y)
        for (const ContentRun& run : map.rows[static_cast<size_t>(y)]) {
            if (y < part.top() || y > part.bottom()) {
                auto& side = y < part.top() ? above : below;
                std::fill(side.begin() + run.start, side.begin() + run.end, 1);
                pixels[y < part.top() ? 0 : 1] += run.end - run.start;
                continue;
            }
            if (run.start < part.left()) {
                left[static_cast<size_t>(y)] = 1;
                pixels[2] += std::min(run.end, part.left()) - run.start;
            }
            if (run.end > part.right() + 1) {
                right[static_cast<size_t>(y)] = 1;
                pixels[3] += run.end - std::max(run.start, part.right() + 1);
            }
        }
    // Runs across a cut cover the lines on both sides of it.
    const auto band = [&](const std::vector<std::uint8_t>& covered, int pixel_count, int first, int pitch, int count) {
        if (pixel_count <= noise)
            return true;
        int crossed = 0;
        for (int k = 1; k < count; ++k) {
            const int at = first + k * pitch;
            crossed += at > 0 && covered[static_cast<size_t>(at) - 1] && covered[static_cast<size_t>(at)];
        }
        // With fewer than three cells along it, a band cannot be told from frames.
        return count >= 3 && crossed * 2 >= count - 1;
    };
    const int pitch_x = cell.width() + grid.spacing.width();
    const int pitch_y = cell.height() + grid.spacing.height();
    return band(above, pixels[0], grid.offset.x(), pitch_x, grid.cols)
        && band(below, pixels[1], grid.offset.x(), pitch_x, grid.cols)
        && band(left, pixels[2], grid.offset.y(), pitch_y, grid.rows)
        && band(right, pixels[3], grid.offset.y(), pitch_y, grid.rows);
}

// A grid filling a part of the sheet, after a margin or a band and before
// an empty margin, when the sheet as a whole holds none; finest first.
std::optional<GridCount> grid_within_margins(const QImage& image, const ContentMap& map)
{
    // The rows' stretches first; the columns' within each, so that a band
    // above the grid does not hide its columns.
    std::vector<std::pair<AxisPart, AxisPart>> parts;
    for (const AxisPart& y : axis_parts(map.across_rows, content_in_rows(map), map.width)) {
        std::vector<int> across(static_cast<size_t>(map.width) + 1, 0);
        std::vector<int> content(static_cast<size_t>(map.width) + 1, 0);
        for (int row = y.start; row < y.end; ++row)
            for (const ContentRun& run : map.rows[static_cast<size_t>(row)]) {
                ++across[static_cast<size_t>(run.start) + 1];
                --across[static_cast<size_t>(run.end)];
                ++content[static_cast<size_t>(run.start)];
                --content[static_cast<size_t>(run.end)];
            }
        std::partial_sum(across.begin(), across.end(), across.begin());
        std::partial_sum(content.begin(), content.end(), content.begin());
        across.pop_back();
        content.pop_back();
        for (const AxisPart& x : axis_parts(across, content, y.end - y.start))
            if (x.count * y.count >= kLeastCellsInPart
                && !(x.start == 0 && x.end == map.width && y.start == 0 && y.end == map.height))
                parts.emplace_back(x, y);
    }
    std::stable_sort(parts.begin(), parts.end(),
        [](const auto& a, const auto& b) { return a.first.count * a.second.count > b.first.count * b.second.count; });
    for (const auto& [x, y] : parts) {
        const QRect part(x.start, y.start, x.end - x.start, y.end - y.start);
        const QImage view = image.copy(part);
        const std::optional<ContentMap> inside = ContentMap::of(view);
        if (!inside)
            continue;
        const std::optional<GridCount> counted = grid_from_corner(view, *inside);
        if (!counted)
            continue;
        const std::optional<GridCount> grid = placed(*counted, *inside, part.topLeft());
        if (!grid)
            continue;
        // The cut of the whole sheet must give the cells found in the part.
        const QSize cell
            = GridLayout{grid->rows, grid->cols, grid->offset - part.topLeft(), grid->spacing}.cell(part.size());
        if (GridLayout{grid->rows, grid->cols, grid->offset, grid->spacing}.cell(image.size()) != cell)
            continue;
        if (outside_holds_no_frame(map, part, *grid, cell))
            return grid;
    }
    return std::nullopt;
}

} // namespace

std::optional<GridCount> detect_grid(const QImage& sheet)
{
    if (sheet.width() < 2 * kSmallestCell && sheet.height() < 2 * kSmallestCell)
        return std::nullopt;
    const QImage image = sheet.convertToFormat(QImage::Format_ARGB32);
    const std::optional<ContentMap> found = ContentMap::of(image);
    if (!found)
        return std::nullopt;
    if (const std::optional<GridCount> grid = grid_from_corner(image, *found))
        return placed(*grid, *found, QPoint());
    return grid_within_margins(image, *found);
}

qint64 detection_bytes(QSize sheet)
{
    // A byte of mask a pixel, and at most a run every other pixel of a row.
    return qint64{sheet.width()} * sheet.height() * 5;
}

void check_detection_memory(const QString& path)
{
    int bytes_per_pixel = 4;
    const QSize size = declared_sheet_size(path, &bytes_per_pixel);
    if (size.isValid())
        SpriteLogic::check_memory(qint64{size.width()} * size.height() * bytes_per_pixel + detection_bytes(size));
}

} // namespace sprite
