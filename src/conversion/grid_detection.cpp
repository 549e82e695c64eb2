// Finds a sheet's rows and columns: a candidate, judged against its rivals and corrected.

#include "grid_detection.h"

#include "content_map.h"
#include "grid_candidates.h"
#include "grid_confidence.h"

namespace sprite {
namespace {

constexpr int kCorrections = 6; // better grids a judgement may name in turn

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
    GridJudgement judged = judge_grid(image, map, *candidate);
    const GridJudgement first = judged;
    const GridCount guess = *candidate;
    // A better grid the judgement names (the frames' area alone where the
    // sheet's rest is empty; the pitch the figures' like edges tell) is
    // taken when it is sure itself.
    for (int step = 0; step < kCorrections && judged.better; ++step) {
        candidate = judged.better;
        judged = judge_grid(image, map, *candidate);
    }
    // A strip of squares the candidate's judgement leaves unsure: square
    // cells, where they are sure.
    if (judged.doubt != GridDoubt::none || judged.better)
        if (const std::optional<GridCount> square = square_cells(image, map); square && square != candidate)
            if (const GridJudgement squared = judge_grid(image, map, *square);
                squared.doubt == GridDoubt::none && !squared.better) {
                candidate = square;
                judged = squared;
            }
    if (judged.doubt == GridDoubt::none && !judged.better) {
        finding.grid = candidate;
        finding.confidence = judged.confidence;
        finding.doubt = GridDoubt::none;
        return finding;
    }
    finding.guess = guess;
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
