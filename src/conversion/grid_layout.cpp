// A grid's cells on a sheet, after its offset and with its spacing.

#include "grid_layout.h"

#include <algorithm>

namespace sprite {

QSize GridLayout::cell(QSize sheet) const
{
    if (rows < 1 || cols < 1)
        return {};
    // Only the gaps between cells count, none after the last: 100 px wide, offset 4, 3 columns,
    // spacing 2 leaves 92, so cells of 30 with 2 px dropped.
    const qint64 across = qint64{sheet.width()} - offset.x() - qint64{cols - 1} * spacing.width();
    const qint64 down = qint64{sheet.height()} - offset.y() - qint64{rows - 1} * spacing.height();
    // Less than one pixel per cell; past this check both quotients are at least 1.
    if (across < cols || down < rows)
        return {};
    return QSize(static_cast<int>(across / cols), static_cast<int>(down / rows));
}

QRect GridLayout::cell_rect(int index, QSize cell) const
{
    // The max keeps a column count of 0 from dividing by zero.
    const int r = index / std::max(1, cols);
    const int c = index % std::max(1, cols);
    return QRect(offset.x() + c * (cell.width() + spacing.width()), offset.y() + r * (cell.height() + spacing.height()),
        cell.width(), cell.height());
}

GridLayout GridLayout::fitting(QSize sheet, QSize frame, QPoint offset, QSize spacing)
{
    const auto count = [](int length, int start, int size, int gap) {
        // One gap is added because the last cell needs none after it: 100 px from 4, size 30, gap
        // 2 gives 98 / 32 = 3 cells.
        const qint64 room = qint64{length} - start + gap;
        return room > 0 && size > 0 ? static_cast<int>(room / (qint64{size} + gap)) : 0;
    };
    return {count(sheet.height(), offset.y(), frame.height(), spacing.height()),
        count(sheet.width(), offset.x(), frame.width(), spacing.width()), offset, spacing};
}

} // namespace sprite
