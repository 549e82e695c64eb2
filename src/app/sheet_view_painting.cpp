// The main window's sheet view drawn: the sheet over the checkerboard, the
// cut lines, the shaded rest and the frames' numbers.

#include "sheet_view.h"

#include "conversion/grid_layout.h"
#include "preview/checkerboard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace sprite {

QRectF SheetView::sheet_area() const
{
    if (!peek_ || peek_->size.isEmpty())
        return {};
    const QSizeF room = QSizeF(size()) - QSizeF(2, 2);
    const QSizeF shown = QSizeF(peek_->size).scaled(room, Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

void SheetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const QRectF area = sheet_area();
    if (area.isEmpty())
        return;
    const QRect pixels = area.toAlignedRect();
    painter.drawImage(pixels.topLeft(), create_checkerboard(pixels.width(), pixels.height()));
    // Shrunk, smoothly; enlarged, pixel for pixel, so pixel art stays crisp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, area.width() < peek_->fitted.width());
    painter.drawImage(area, peek_->fitted);
    const std::optional<GridCount> grid = usable_grid();
    if (!grid)
        return;
    const QSize sheet = peek_->size;
    const double scale = area.width() / sheet.width();
    if (!offset_.isNull() || !spacing_.isNull()) {
        paint_layout(painter, area, *grid, scale);
        return;
    }
    const double fw = sheet.width() / grid->cols * scale;
    const double fh = sheet.height() / grid->rows * scale;
    const QRectF cut(area.topLeft(), QSizeF(fw * grid->cols, fh * grid->rows));
    // What the cut drops, in the text colour made faint: readable on both themes.
    QColor shade = palette().color(QPalette::WindowText);
    shade.setAlpha(110);
    painter.fillRect(QRectF(cut.right(), area.top(), area.right() - cut.right(), area.height()), shade);
    painter.fillRect(QRectF(area.left(), cut.bottom(), cut.width(), area.bottom() - cut.bottom()), shade);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    for (int c = 0; c <= grid->cols; ++c) {
        const int x = static_cast<int>(std::lround(cut.left() + c * fw));
        painter.drawLine(x, static_cast<int>(cut.top()), x, static_cast<int>(cut.bottom()) - 1);
    }
    for (int r = 0; r <= grid->rows; ++r) {
        const int y = static_cast<int>(std::lround(cut.top() + r * fh));
        painter.drawLine(static_cast<int>(cut.left()), y, static_cast<int>(cut.right()) - 1, y);
    }
    // Numbers in reading order, where a cell has room for one.
    paint_numbers(painter, grid->rows * grid->cols, QSizeF(fw, fh),
        [&](int i) { return QPointF(cut.left() + (i % grid->cols) * fw, cut.top() + (i / grid->cols) * fh); });
}

// Cells apart from each other: everything outside them shaded (the offset,
// the gutters and the rest), each cell outlined and numbered where it has room.
void SheetView::paint_layout(QPainter& painter, const QRectF& area, GridCount grid, double scale) const
{
    const GridLayout layout{grid.rows, grid.cols, offset_, spacing_};
    const QSize cell = layout.cell(peek_->size);
    const auto shown = [&](const QRect& r) {
        return QRectF(area.left() + r.x() * scale, area.top() + r.y() * scale, r.width() * scale, r.height() * scale);
    };
    const int count = grid.rows * grid.cols;
    QPainterPath outside;
    outside.addRect(area);
    QPainterPath cells;
    for (int i = 0; i < count; ++i)
        cells.addRect(shown(layout.cell_rect(i, cell)));
    QColor shade = palette().color(QPalette::WindowText);
    shade.setAlpha(110);
    painter.fillPath(outside.subtracted(cells), shade);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    for (int i = 0; i < count; ++i)
        painter.drawRect(shown(layout.cell_rect(i, cell)).toAlignedRect().adjusted(0, 0, -1, -1));
    paint_numbers(
        painter, count, QSizeF(cell) * scale, [&](int i) { return shown(layout.cell_rect(i, cell)).topLeft(); });
}

// Each cell's number in its top left corner, where the cell shown is roomy
// enough that the number leaves the sprite in view; otherwise only on the
// cell under the pointer.
void SheetView::paint_numbers(
    QPainter& painter, int count, QSizeF cell, const std::function<QPointF(int)>& corner_of) const
{
    QFont small = font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    painter.setFont(small);
    const QFontMetrics metrics(small);
    const QSize widest(metrics.horizontalAdvance(QString::number(count)) + 4, metrics.height());
    const bool roomy = cell.width() >= 3 * widest.width() && cell.height() >= 3 * widest.height();
    for (int i = 0; i < count; ++i) {
        if (!roomy && !(pointer_ && QRectF(corner_of(i), cell).contains(*pointer_)))
            continue;
        const QRectF label(corner_of(i) + QPointF(1, 1),
            QSizeF(metrics.horizontalAdvance(QString::number(i + 1)) + 4, widest.height()));
        painter.fillRect(label, palette().color(QPalette::Highlight));
        painter.setPen(palette().color(QPalette::HighlightedText));
        painter.drawText(label, Qt::AlignCenter, QString::number(i + 1));
    }
}

void SheetView::mouseMoveEvent(QMouseEvent* event)
{
    pointer_ = event->position();
    update();
    QWidget::mouseMoveEvent(event);
}

void SheetView::leaveEvent(QEvent* event)
{
    pointer_.reset();
    update();
    QWidget::leaveEvent(event);
}

} // namespace sprite
