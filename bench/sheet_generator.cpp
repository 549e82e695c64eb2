/*
 * Draws square test sheets with one figure per grid cell, from fixed colours and arithmetic alone,
 * so nothing varies between runs. Both generators walk the frames row by row and turn the frame's
 * index into a phase that shifts its figure. The painted one then goes over the finished pixels a
 * second time to add noise.
 */
#include "sheet_generator.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sprite::bench {

QImage make_sheet(int size, int grid, bool opaque_key)
{
    QImage sheet(size, size, opaque_key ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so the fill must come before any drawing.
    sheet.fill(opaque_key ? QColor(255, 0, 255) : QColor(0, 0, 0, 0));
    const double cell = static_cast<double>(size) / grid;
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int frames = grid * grid;
    for (int k = 0; k < frames; ++k) {
        const double t = static_cast<double>(k) / frames;
        // Remainder gives the column, integer division the row: with grid 4 and 128-pixel cells,
        // frame 6 starts at (256, 128).
        const QPointF origin((k % grid) * cell, (k / grid) * cell);
        const double body = cell * 0.22;
        // The centre stays below 0.75 of the cell's width; with the radius of 0.22 the body ends
        // before 0.97, clear of the next frame.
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
        // Without this reset the next frame's ellipses would be outlined with the tail's pen.
        p.setPen(Qt::NoPen);
    }
    return sheet;
}

QImage make_painted_sheet(int size, int grid)
{
    QImage sheet(size, size, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    const double cell = static_cast<double>(size) / grid;
    {
        // The enclosing block ends the painter before the noise pass touches the pixels directly.
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        for (int k = 0; k < grid * grid; ++k) {
            const double t = static_cast<double>(k) / (grid * grid);
            const QPointF origin((k % grid) * cell, (k / grid) * cell);
            const double body = cell * 0.3;
            const QPointF centre = origin + QPointF(cell * (0.5 + 0.1 * std::sin(t * 6)), cell * 0.52);
            QLinearGradient shade(centre - QPointF(body, body), centre + QPointF(body, body));
            shade.setColorAt(0, QColor(90, 160, 220));
            shade.setColorAt(0.5, QColor(240, 200, 120));
            shade.setColorAt(1, QColor(120, 40, 90));
            p.setPen(QPen(QColor(40, 30, 50), std::max(1.0, body * 0.04)));
            p.setBrush(shade);
            p.drawEllipse(centre, body, body * (0.9 + 0.1 * std::cos(t * 9)));
            p.setBrush(QColor(250, 250, 240, 180));
            p.drawEllipse(centre + QPointF(-body * 0.3, -body * 0.35), body * 0.25, body * 0.15);
        }
    }
    // Painted pixels are never flat: a deterministic ±10 on each channel inside the shapes.
    quint32 state = 12345;
    for (int y = 0; y < size; ++y) {
        auto* line = reinterpret_cast<QRgb*>(sheet.scanLine(y));
        for (int x = 0; x < size; ++x) {
            // Skipping clear pixels keeps the margins empty; the generator's state advances on
            // drawn pixels only.
            if (qAlpha(line[x]) == 0)
                continue;
            // Unsigned arithmetic wraps at 32 bits. One step serves all three channels, each
            // reading from a different shift.
            state = state * 1664525u + 1013904223u;
            const auto jitter = [&](int value, int shift) {
                // The remainder 0 to 20 less 10 gives -10 to 10; the clamp turns 250 + 10 into 255
                // instead of spilling over.
                return std::clamp(value + static_cast<int>((state >> shift) % 21) - 10, 0, 255);
            };
            line[x] = qRgba(
                jitter(qRed(line[x]), 8), jitter(qGreen(line[x]), 16), jitter(qBlue(line[x]), 24), qAlpha(line[x]));
        }
    }
    return sheet;
}

} // namespace sprite::bench
