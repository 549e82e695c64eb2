#pragma once

#include "grid_layout.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <optional>

namespace sprite {

// A grid as the cut takes it (GridLayout): the counts, and where the cells
// lie when a margin, a band or separator lines are not cells.
struct GridCount {
    int rows = 1;
    int cols = 1;
    QPoint offset;
    QSize spacing{0, 0};
    // Empty: the cells share the sheet (GridLayout). Else the cells' own
    // size, where the frames end before the sheet does and the rest past
    // them is empty: the cut takes the frames' area alone (as --frame-size).
    QSize cell{0, 0};
    friend bool operator==(const GridCount&, const GridCount&) = default;
    // The counts, offset and spacing as the cut takes them.
    GridLayout layout() const { return {rows, cols, offset, spacing}; }
};

// The size of the cells of `grid` on a sheet of `sheet`.
QSize cell_size(const GridCount& grid, QSize sheet);

// The sheet's area the cells of `grid` take, from its corner: the whole sheet
// unless the grid gives its cells' own size.
QSize frames_area(const GridCount& grid, QSize sheet);

// Why detection is not sure of a grid: no grid at all, or a near rival
// that fits as well or better.
enum class GridDoubt {
    none, // sure
    no_grid, // no grid whose cells hold the frames
    finer, // half the pitch fits as well: the halves look like frames
    coarser, // twice the pitch fits as well: the halves are no frames
    pitch, // a pitch a pixel or two off fits as well
    placement, // the same pitch shifted fits as well
    empty_end, // the last cells are empty: the frames end before the sheet does
};

// What detection makes of a sheet: a grid it is sure of, or else its best
// guess (if any) and why it is unsure.
struct GridFinding {
    std::optional<GridCount> grid; // sure
    std::optional<GridCount> guess; // when unsure: the best candidate, never filled in unasked
    double confidence = 0; // 0 to 1, of the grid or the guess
    GridDoubt doubt = GridDoubt::no_grid;
    // With a pitch doubt: how far apart the figures are across and down
    // (0 where not told), which --frame-size can cut where rows and columns
    // cannot place the cells.
    QSize figures_pitch{0, 0};
};

// The grid of a sheet with how sure of it detection is. A candidate is
// sure only when it beats its near rivals clearly (see judge_grid).
GridFinding find_grid(const QImage& sheet);

// The grid of a sheet, found from the sheet alone: the background
// (transparent pixels, or on an opaque sheet the border's flat dominant
// colour, within JPEG noise) and grid lines (one or two pixels thick, or
// solid bars of up to eight) are empty; the grid is the finest whose cuts
// pass through no sprite and whose cells all hold a sprite, but for empty
// cells at the end. Separator lines fall between the cells (the spacing),
// never inside one. When the sheet as a whole has no such grid, a part of
// it may: after a margin or a band (a title) that is no cell, before an
// empty margin. Where no gaps tell (an opaque texture, figures that touch),
// the sheet's period does. None when nothing regular is found, or when rows
// and columns cannot place the cells found (an empty rest at the right or
// bottom as wide as the count or wider): a wrong answer is worse than none.
// Only a sure grid (find_grid).
std::optional<GridCount> detect_grid(const QImage& sheet);

// The most memory detect_grid holds for a sheet of `sheet` pixels besides
// the sheet: the content runs of every row.
qint64 detection_bytes(QSize sheet);

} // namespace sprite
