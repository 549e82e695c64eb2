// Finds a sheet's rows and columns: a candidate, judged against its rivals and corrected.

#include "grid_detection.h"

#include "axis_cuts.h"
#include "content_map.h"
#include "grid_candidates.h"
#include "grid_confidence.h"

#include <functional>
#include <utility>

namespace sprite {
namespace {

constexpr int kCorrections = 6; // better grids a judgement may name in turn

// A better grid the judgement names (the frames' area alone where the
// sheet's rest is empty; the pitch the figures' like edges tell), in turn:
// the last one and its judgement.
std::pair<GridCount, GridJudgement> corrected(
    const QImage& image, const ContentMap* map, GridCount grid, GridJudgement judged)
{
    for (int step = 0; step < kCorrections && judged.better; ++step) {
        grid = *judged.better;
        judged = judge_grid(image, map, grid);
    }
    return {grid, judged};
}

bool sure(const GridJudgement& judged)
{
    return judged.doubt == GridDoubt::none && !judged.better;
}

} // namespace

GridFinding find_grid(const QImage& sheet)
{
    GridFinding finding;
    if (sheet.width() < 2 * kSmallestCell && sheet.height() < 2 * kSmallestCell)
        return finding;
    const QImage image = sheet.convertToFormat(QImage::Format_ARGB32);
    const std::optional<ContentMap> found = ContentMap::of(image);
    std::optional<GridCount> candidate = candidate_grid(image, found);
    if (!candidate)
        return finding;
    const ContentMap* map = found ? &*found : nullptr;
    const GridJudgement first = judge_grid(image, map, *candidate);
    // Corrections are taken when they are sure themselves.
    auto [grid, judged] = corrected(image, map, *candidate, first);
    // Where that leaves the candidate unsure: square cells of a strip of
    // squares, or cells around the figures themselves (figures that walk,
    // packed into a larger picture), where they end sure.
    // Each is found only when needed: most sheets end sure at once.
    const std::function<std::optional<GridCount>()> seconds[] = {
        [&] { return square_cells(image, map); },
        [&] { return map ? figure_cells(*map) : std::nullopt; },
    };
    for (const auto& find_second : seconds) {
        if (sure(judged))
            break;
        if (const std::optional<GridCount> second = find_second(); second && second != candidate)
            if (auto [again, again_judged] = corrected(image, map, *second, judge_grid(image, map, *second));
                sure(again_judged)) {
                grid = again;
                judged = again_judged;
            }
    }
    if (sure(judged)) {
        finding.grid = grid;
        finding.confidence = judged.confidence;
        finding.doubt = GridDoubt::none;
        return finding;
    }
    finding.guess = candidate;
    finding.confidence = first.confidence;
    finding.doubt = first.doubt == GridDoubt::none ? judged.doubt : first.doubt;
    if (finding.doubt == GridDoubt::pitch)
        finding.figures_pitch = first.edge_pitch.isNull() ? judged.edge_pitch : first.edge_pitch;
    return finding;
}

std::optional<GridCount> detect_grid(const QImage& sheet)
{
    return find_grid(sheet).grid;
}

QSize cell_size(const GridCount& grid, QSize sheet)
{
    if (!grid.cell.isEmpty())
        return grid.cell;
    return grid.layout().cell(sheet);
}

QSize frames_area(const GridCount& grid, QSize sheet)
{
    if (grid.cell.isEmpty())
        return sheet;
    const QRect last = grid.layout().cell_rect(grid.rows * grid.cols - 1, grid.cell);
    return QSize(last.right() + 1, last.bottom() + 1);
}

qint64 detection_bytes(QSize sheet)
{
    // At most a run (8 bytes) every other pixel of a row.
    return qint64{sheet.width()} * sheet.height() * 4;
}

} // namespace sprite
