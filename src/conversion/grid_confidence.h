#pragma once

#include "content_map.h"
#include "grid_detection.h"

#include <QImage>

#include <optional>

namespace sprite {

// How sure a grid is against its near rivals: half and twice its pitch
// along each axis, its pitch a pixel or two wider or narrower, and its
// cells shifted by a pixel or two. Each rival is weighed on evidence that
// holds for any sheet: cuts through content and content in the gutters
// (where a background tells content), and how like the sheet is to itself
// moved by each pitch (neighbouring frames are alike; the two halves of a
// frame are alike only where they are frames themselves).
struct GridJudgement {
    // 0 to 1: how clearly the grid beats the rival nearest it; sure from
    // kSureConfidence on.
    double confidence = 0;
    GridDoubt doubt = GridDoubt::none;
    // A better grid, taken if it is sure itself: the frames' area alone
    // where whole last rows or columns of cells are empty, or the grid at
    // the pitch the cells' like edges tell where the cut can place it.
    std::optional<GridCount> better;
    // The pitch the like edges tell across and down; 0 where they tell
    // none, or tell the grid's own.
    QSize edge_pitch{0, 0};
};

inline constexpr double kSureConfidence = 0.5;

// `grid` on `image` (8-bit ARGB), whose content `map` tells when the sheet
// has a background (null when it has none).
GridJudgement judge_grid(const QImage& image, const ContentMap* map, const GridCount& grid);

} // namespace sprite
