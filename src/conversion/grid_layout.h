#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace sprite {

// Where a grid's cells lie on a sheet: rows x cols cells after a margin at
// the left and top (the offset), with a gap between neighbouring cells
// across and down (the spacing). Without either, the cells tile the sheet
// from its top left corner.
struct GridLayout {
    int rows = 1;
    int cols = 1;
    QPoint offset;
    QSize spacing{0, 0};

    // The cells' size on a sheet of `sheet` pixels: what the offset and the
    // gaps leave, shared equally, any rest dropped at the right and bottom.
    // Empty when no whole cell is left.
    QSize cell(QSize sheet) const;
    // Cell `index`, in reading order, for cells of `cell` pixels.
    QRect cell_rect(int index, QSize cell) const;
    // As many cells of `frame` as fit after the offset, with the spacing
    // between them; none across or down when not one fits.
    static GridLayout fitting(QSize sheet, QSize frame, QPoint offset, QSize spacing);

    friend bool operator==(const GridLayout&, const GridLayout&) = default;
};

} // namespace sprite
