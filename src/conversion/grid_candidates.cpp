// The grids a sheet's gaps, margins, figures or period suggest, before they are judged.

#include "grid_candidates.h"

#include "axis_cuts.h"
#include "content_map.h"
#include "figure_steps.h"
#include "grid_cells.h"
#include "grid_evidence.h"
#include "grid_layout.h"
#include "image/image_view.h"
#include "line_placement.h"
#include "period_grid.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

namespace sprite {
namespace {

constexpr int kFewCells = 3; // grids of this few frames must have boxes and colours alike
constexpr int kLeastCellsInPart = 4; // a grid within margins: fewer cells are too little evidence
constexpr int kLeastSquareCells = 4; // a strip of fewer squares is as likely a picture
constexpr int kLeastFigurePairs = 3; // neighbouring figures whose steps must agree, at least
constexpr int kFramesStepNear = 4; // figures stepping within a quarter of the pitch step as its frames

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
        std::vector<int> in_row = map.in_row;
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
            || cells_hold_several_frames(image, grid)
            || (frames_held(map, grid) <= kFewCells
                && (!boxes_alike(map, grid) || !colours_alike(image, map, grid) || !cells_of_alike_parts(map, grid))))
            return std::nullopt;
        return grid;
    }
    return std::nullopt;
}

// `grid` (counts from the corner of a part of the sheet at `at`) placed
// between its separator lines, and shifted to the part. In a part, whose
// start is wherever the margin happened to end, blocks at one pitch place
// the cells even where the part's own cut would hold them.
std::optional<GridCount> placed(GridCount grid, const ContentMap& map, QPoint at)
{
    const bool in_part = at != QPoint();
    // Lines that do not part the cells evenly are parts of sprites (a pole
    // as tall as the sheet): those are left as they are. Without lines, the
    // frames' own pitch places the cells, when they show one.
    const auto along = [&](const std::vector<std::uint8_t>& lines, const std::vector<int>& content, int length,
                           int breadth, int count) -> std::optional<AxisPlacement> {
        if (std::any_of(lines.begin(), lines.end(), [](std::uint8_t thickness) { return thickness != 0; }))
            return cells_between_lines(lines, length, count).value_or(AxisPlacement{});
        return cells_at_block_pitch(content, breadth, count, in_part);
    };
    const std::optional<AxisPlacement> across = along(map.line_column, map.in_column, map.width, map.height, grid.cols);
    const std::optional<AxisPlacement> down = along(map.line_row, map.in_row, map.height, map.width, grid.rows);
    if (!across || !down)
        return std::nullopt; // the frames' pitch cannot be had from rows and columns
    grid.offset = at + QPoint(across->offset, down->offset);
    grid.spacing = QSize(across->spacing, down->spacing);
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
    // The span of the content outside on each side, across the part's edge.
    std::pair<int, int> spans[4];
    for (auto& span : spans)
        span = {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    const auto spanned = [&spans](int side, int from, int to) {
        spans[side] = {std::min(spans[side].first, from), std::max(spans[side].second, to)};
    };
    for (int y = 0; y < map.height; ++y)
        for (const ContentRun& run : map.rows[static_cast<size_t>(y)]) {
            if (y < part.top() || y > part.bottom()) {
                auto& side = y < part.top() ? above : below;
                std::fill(side.begin() + run.start, side.begin() + run.end, 1);
                pixels[y < part.top() ? 0 : 1] += run.end - run.start;
                spanned(y < part.top() ? 0 : 1, y, y + 1);
                continue;
            }
            if (run.start < part.left()) {
                left[static_cast<size_t>(y)] = 1;
                pixels[2] += std::min(run.end, part.left()) - run.start;
                spanned(2, run.start, std::min(run.end, part.left()));
            }
            if (run.end > part.right() + 1) {
                right[static_cast<size_t>(y)] = 1;
                pixels[3] += run.end - std::max(run.start, part.right() + 1);
                spanned(3, std::max(run.start, part.right() + 1), run.end);
            }
        }
    const auto thickness = [&spans](int side) {
        return spans[side].first < spans[side].second ? spans[side].second - spans[side].first : 0; // none outside: 0
    };
    // Figures apart that step evenly at about the grid's pitch are a row or
    // column of its frames, however thin and however they lie across its
    // cuts. Runs across a cut cover the lines on both sides of it. Other
    // content less than half a cell thick is a band: no frame of the
    // grid's is that thin.
    const auto band = [&](const std::vector<std::uint8_t>& covered, int pixel_count, int side_thickness, int side,
                          int first, int pitch, int count) {
        if (const std::optional<double> step = even_step({covered_middles(covered)});
            step && std::abs(*step - pitch) * kFramesStepNear <= pitch && pixel_count > noise)
            return false;
        if (pixel_count <= noise || side_thickness * 2 < side)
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
    return band(above, pixels[0], thickness(0), cell.height(), grid.offset.x(), pitch_x, grid.cols)
        && band(below, pixels[1], thickness(1), cell.height(), grid.offset.x(), pitch_x, grid.cols)
        && band(left, pixels[2], thickness(2), cell.width(), grid.offset.y(), pitch_y, grid.rows)
        && band(right, pixels[3], thickness(3), cell.width(), grid.offset.y(), pitch_y, grid.rows);
}

// Whether nothing lies right of `part` or below it.
bool rest_empty(const ContentMap& map, QRect part)
{
    for (int y = 0; y < map.height; ++y)
        for (const ContentRun& run : map.rows[static_cast<size_t>(y)])
            if (y > part.bottom() || run.end > part.right() + 1)
                return false;
    return true;
}

// A grid filling a part of the sheet, after a margin or a band and before
// an empty margin, when the sheet as a whole holds none; finest first.
std::optional<GridCount> grid_within_margins(const QImage& image, const ContentMap& map)
{
    // The rows' stretches first; the columns' within each, so that a band
    // above the grid does not hide its columns.
    std::vector<std::pair<AxisPart, AxisPart>> parts;
    for (const AxisPart& y : axis_parts(map.across_rows, map.in_row, map.width)) {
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
    // Then the columns' stretches, the rows' within each, so that a band
    // left of the grid does not hide its rows.
    for (const AxisPart& x : axis_parts(map.across_columns, map.in_column, map.height)) {
        if (x.start == 0 && x.end == map.width)
            continue; // the whole width: its rows were taken above
        std::vector<int> across(static_cast<size_t>(map.height), 0);
        std::vector<int> content(static_cast<size_t>(map.height), 0);
        std::vector<ContentRun> above;
        for (int row = 0; row < map.height; ++row) {
            std::vector<ContentRun> here;
            for (const ContentRun& run : map.rows[static_cast<size_t>(row)])
                if (const int start = std::max(run.start, x.start), end = std::min(run.end, x.end); start < end)
                    here.push_back({start, end});
            for (const ContentRun& run : here)
                content[static_cast<size_t>(row)] += run.end - run.start;
            for (size_t i = 0, j = 0; i < here.size() && j < above.size();) {
                across[static_cast<size_t>(row)]
                    += std::max(0, std::min(here[i].end, above[j].end) - std::max(here[i].start, above[j].start));
                if (here[i].end < above[j].end)
                    ++i;
                else
                    ++j;
            }
            above = std::move(here);
        }
        for (const AxisPart& y : axis_parts(across, content, x.end - x.start))
            if (x.count * y.count >= kLeastCellsInPart)
                parts.emplace_back(x, y);
    }
    std::stable_sort(parts.begin(), parts.end(),
        [](const auto& a, const auto& b) { return a.first.count * a.second.count > b.first.count * b.second.count; });
    // The grid a part holds, as the cut of the whole sheet cuts it.
    const auto grid_in = [&](const QRect& part, bool own_size) -> std::optional<GridCount> {
        const QImage view = view_of(image, part); // the sheet's own pixels, not a copy
        const std::optional<ContentMap> inside = ContentMap::of(view);
        if (!inside)
            return std::nullopt;
        const std::optional<GridCount> counted = grid_from_corner(view, *inside);
        if (!counted || counted->rows * counted->cols < kLeastCellsInPart || !boxes_alike(*inside, *counted)
            || !each_cell_one_figure(*inside, *counted))
            return std::nullopt;
        const std::optional<GridCount> grid = placed(*counted, *inside, part.topLeft());
        if (!grid)
            return std::nullopt;
        // The cut of the whole sheet must give the cells found in the part,
        // or else the cells keep their own size: the rest is empty.
        const QSize cell
            = GridLayout{grid->rows, grid->cols, grid->offset - part.topLeft(), grid->spacing}.cell(part.size());
        if (!outside_holds_no_frame(map, part, *grid, cell))
            return std::nullopt;
        if (grid->layout().cell(image.size()) != cell) {
            if (!own_size || !rest_empty(map, part))
                return std::nullopt;
            GridCount own = *grid;
            own.cell = cell;
            return own;
        }
        return grid;
    };
    for (const auto& [x, y] : parts)
        if (const std::optional<GridCount> grid
            = grid_in(QRect(x.start, y.start, x.end - x.start, y.end - y.start), false))
            return grid;
    // Failing those, each part reaching the sheet's right and bottom edges
    // over the empty margin there, which the cut of the whole sheet shares
    // out among the cells.
    const auto empty = [&map](int from, int to, int top, int bottom) {
        for (int row = top; row < bottom; ++row)
            for (const ContentRun& run : map.rows[static_cast<size_t>(row)])
                if (run.start < to && run.end > from)
                    return false;
        return true;
    };
    for (const auto& [x, y] : parts) {
        const int right = empty(x.end, map.width, y.start, y.end) ? map.width : x.end;
        const int bottom = empty(x.start, right, y.end, map.height) ? map.height : y.end;
        if (right == x.end && bottom == y.end)
            continue;
        if (const std::optional<GridCount> grid
            = grid_in(QRect(x.start, y.start, right - x.start, bottom - y.start), false))
            return grid;
    }
    // Failing those too, cells of their own size in a part before an empty
    // rest: frames that end before the sheet does.
    for (const auto& [x, y] : parts)
        if (const std::optional<GridCount> grid
            = grid_in(QRect(x.start, y.start, x.end - x.start, y.end - y.start), true))
            return grid;
    return std::nullopt;
}

// Whether content runs through an inner edge of the grid's cells, tiling
// the sheet from its corner.
bool cuts_content(const ContentMap& map, const GridCount& grid)
{
    for (int c = 1; c < grid.cols; ++c)
        if (map.across_columns[static_cast<size_t>(c * (map.width / grid.cols))] > 0)
            return true;
    for (int r = 1; r < grid.rows; ++r)
        if (map.across_rows[static_cast<size_t>(r * (map.height / grid.rows))] > 0)
            return true;
    return false;
}

// The box of all the sheet's content; empty when it has none.
QRect content_bounds(const ContentMap& map)
{
    QRect bounds;
    for (int y = 0; y < map.height; ++y)
        if (const std::vector<ContentRun>& runs = map.rows[static_cast<size_t>(y)]; !runs.empty())
            bounds |= QRect(runs.front().start, y, runs.back().end - runs.front().start, 1);
    return bounds;
}

} // namespace

// Cells of their own size around figures parted by clear stretches across
// and down, whose ends (or middles) step alike: first along the axis where a single
// line of the whole sheet shows rigid figures, then along the other with
// a line for each figure found. The judgement places them.
std::optional<GridCount> figure_cells(const ContentMap& map)
{
    const QRect bounds = content_bounds(map);
    for (const bool down_first : {false, true}) {
        const Axis whole{0, down_first ? map.width : map.height, 0, 1};
        const std::optional<FiguresAlong> first = figures_stepping(map, down_first, whole, kLeastFigurePairs);
        if (!first)
            continue;
        const Axis lines{down_first ? bounds.top() : bounds.left(), first->pitch, 0, first->count};
        const std::optional<FiguresAlong> second = figures_stepping(map, !down_first, lines, kLeastFigurePairs);
        if (!second)
            continue;
        const FiguresAlong& across = down_first ? *second : *first;
        const FiguresAlong& down = down_first ? *first : *second;
        // Each cell as long as the longest figure, the rest of the step a
        // gutter, from the first figure on.
        GridCount grid{down.count, across.count};
        grid.offset = bounds.topLeft();
        grid.cell = QSize(across.longest, down.longest);
        grid.spacing = QSize(across.pitch - across.longest, down.pitch - down.longest);
        return grid;
    }
    return std::nullopt;
}

std::optional<GridCount> square_cells(const QImage& image, const ContentMap* map)
{
    const bool across = image.width() > image.height();
    const int breadth = across ? image.height() : image.width();
    const int length = across ? image.width() : image.height();
    if (breadth < kSmallestCell || length % breadth != 0 || length / breadth < kLeastSquareCells)
        return std::nullopt;
    const GridCount square{across ? 1 : length / breadth, across ? length / breadth : 1};
    if (map && (frames_held(*map, square) != square.rows * square.cols || cuts_content(*map, square)))
        return std::nullopt;
    return square;
}

std::optional<GridCount> candidate_grid(const QImage& image, const std::optional<ContentMap>& found)
{
    // From the gaps first; where there are none (an opaque texture, figures
    // that touch, no background to tell), from the sheet's period.
    if (found) {
        if (std::optional<GridCount> grid = grid_from_corner(image, *found)) {
            grid->rows = frames_of_scrolled_cells(image, QPoint(0, 1), grid->rows);
            grid->cols = frames_of_scrolled_cells(image, QPoint(1, 0), grid->cols);
            return placed(*grid, *found, QPoint());
        }
        if (const std::optional<GridCount> grid = grid_within_margins(image, *found))
            return grid;
    }
    const std::optional<GridCount> grid = grid_by_period(image, found.has_value());
    if (grid && !cells_hold_several_frames(image, *grid))
        return grid;
    // Frames packed from the corner of a larger picture, the rest clear:
    // the grid of the frames' extent alone, its cells at their own size.
    if (found) {
        // From the sheet's corner to the right and bottom ends of its content.
        const QRect bounds = content_bounds(*found);
        const QSize extent(bounds.right() + 1, bounds.bottom() + 1);
        if (!extent.isEmpty() && extent != image.size()) {
            const QImage view = view_of(image, QRect(QPoint(), extent));
            if (const std::optional<GridCount> inside = candidate_grid(view, ContentMap::of(view))) {
                GridCount own = *inside;
                own.cell = cell_size(*inside, extent);
                return own;
            }
        }
    }
    // Figures parted by clear stretches both ways, stepping alike.
    if (found)
        if (std::optional<GridCount> grid = figure_cells(*found))
            return grid;
    if (found)
        return square_cells(image, &*found);
    return std::nullopt;
}

} // namespace sprite
