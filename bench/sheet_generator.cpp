#include "sheet_generator.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace sprite::bench {

QImage make_sheet(int size, int grid, bool opaque_key)
{
    QImage sheet(size, size, opaque_key ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    sheet.fill(opaque_key ? QColor(255, 0, 255) : QColor(0, 0, 0, 0));
    const double cell = static_cast<double>(size) / grid;
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int frames = grid * grid;
    for (int k = 0; k < frames; ++k) {
        const double t = static_cast<double>(k) / frames;
        const QPointF origin((k % grid) * cell, (k / grid) * cell);
        const double body = cell * 0.22;
        const QPointF centre = origin
            + QPointF(cell * (0.5 + 0.25 * t), cell * (0.65 - 0.25 * std::abs(std::sin(t * 2 * std::numbers::pi))));
        QLinearGradient shade(centre - QPointF(body, body), centre + QPointF(body, body));
        shade.setColorAt(0, QColor(250, 210, 120));
        shade.setColorAt(1, QColor(170, 50, 40));
        p.setBrush(shade);
        p.drawEllipse(centre, body, body * 0.8);
        p.setBrush(QColor(40, 30, 60));
        p.drawEllipse(centre + QPointF(body * 0.35, -body * 0.2), body * 0.12, body * 0.16);
        QPainterPath tail;
        tail.moveTo(centre - QPointF(body * 0.9, 0));
        tail.cubicTo(centre - QPointF(body * 1.5, body * 0.6), centre - QPointF(body * 1.2, -body * 0.4),
            centre - QPointF(body * 1.6, body * 0.1));
        p.setPen(QPen(QColor(120, 40, 30, 200), std::max(1.0, body * 0.08)));
        p.drawPath(tail);
        p.setPen(Qt::NoPen);
    }
    return sheet;
}

} // namespace sprite::bench
