#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace sprite::test {

// How a generated sheet looks: its grid, its cells and what is in them.
struct SheetLook {
    int rows = 4;
    int cols = 4;
    QSize cell{64, 64};
    QColor background = Qt::transparent;
    int margin = 12; // empty pixels around each sprite in its cell
    int frames = -1; // fewer than rows x cols: the last row is part filled
    QSize padding{0, 0}; // empty pixels right and below the grid
    bool grid_lines = false; // one-pixel black lines on the cells' left and top edges
    bool touch_edges = false; // some sprites reach their cell's left or right edge
    bool shadows = false; // a faint shadow under each sprite, out to the cell's edges
    bool accessory = false; // a small separate part (a sword) beside each sprite
    int jitter = 0; // the sprites move up and down in their cells by up to this
    int blank_frame = -1; // a frame left empty, as for a pause in the animation
    bool grow = false; // the sprites grow from a fifth of their size to all of it, as an explosion does
    int touching_pair = -1; // this frame reaches its cell's right edge, the next one its left, at one height
};

// A sheet of ball-like sprites that change size a little from frame to
// frame, as an animation's do.
inline QImage grid_sheet(const SheetLook& look)
{
    const QSize size(
        look.cols * look.cell.width() + look.padding.width(), look.rows * look.cell.height() + look.padding.height());
    QImage sheet(size, QImage::Format_ARGB32);
    sheet.fill(look.background);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    const int frames = look.frames < 0 ? look.rows * look.cols : look.frames;
    for (int i = 0; i < frames; ++i) {
        if (i == look.blank_frame)
            continue;
        const QPoint corner((i % look.cols) * look.cell.width(), (i / look.cols) * look.cell.height());
        const QRect cell(corner, look.cell);
        QRect sprite = cell.adjusted(look.margin, look.margin, -look.margin, -look.margin);
        const int shrink = (i % 3) * sprite.width() / 12; // the animation breathes
        sprite.adjust(shrink, shrink / 2, -shrink, 0);
        if (look.grow) {
            const double scale = 0.2 + 0.8 * i / std::max(1, frames - 1);
            const QPoint centre = sprite.center();
            sprite.setSize(QSize(std::max(3, int(sprite.width() * scale)), std::max(3, int(sprite.height() * scale))));
            sprite.moveCenter(centre);
        }
        if (i == look.touching_pair)
            sprite.moveRight(cell.right());
        if (i == look.touching_pair + 1 && look.touching_pair >= 0)
            sprite.moveLeft(cell.left());
        sprite.translate(0, look.jitter * ((i % 3) - 1));
        if (look.accessory) {
            // The body keeps the left part; the sword stands apart at the
            // right, far enough that a cut between them crosses nothing.
            const int sword = std::max(2, sprite.width() / 8);
            painter.fillRect(
                QRect(sprite.right() - sword + 1, sprite.top() + sprite.height() / 3, sword, sprite.height() / 3),
                QColor(180, 180, 200));
            sprite.setWidth(sprite.width() * 2 / 5);
        }
        if (look.touch_edges && i % 4 == 1)
            sprite.moveLeft(cell.left());
        if (look.touch_edges && i % 4 == 2)
            sprite.moveRight(cell.right());
        if (look.shadows) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0, 0, 0, 40));
            painter.drawRect(cell.left(), sprite.bottom() - 4, cell.width(), 6);
        }
        painter.setPen(QPen(QColor(60, 30, 20), 2));
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 200, 230));
        painter.drawEllipse(QRectF(sprite).adjusted(1, 1, -1, -1)); // the outline's outer edge on the rectangle's
        painter.setBrush(QColor(30, 30, 60));
        painter.drawEllipse(QRect(sprite.center() + QPoint(sprite.width() / 6, -sprite.height() / 6), QSize(4, 6)));
    }
    if (look.grid_lines) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(Qt::black);
        for (int c = 0; c < look.cols; ++c)
            painter.drawLine(c * look.cell.width(), 0, c * look.cell.width(), size.height() - 1);
        for (int r = 0; r < look.rows; ++r)
            painter.drawLine(0, r * look.cell.height(), size.width() - 1, r * look.cell.height());
    }
    return sheet;
}

// Stars: single bright pixels scattered over a night sky, nothing regular.
inline QImage starfield(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(4, 6, 20));
    QRandomGenerator random(5);
    for (int i = 0; i < size.width() * size.height() / 150; ++i)
        image.setPixel(random.bounded(size.width()), random.bounded(size.height()), qRgb(250, 250, 220));
    return image;
}

// Opaque random pixels: nothing regular in them.
inline QImage noise_image(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// One picture, not a sheet: a sky over rolling hills.
inline QImage landscape(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const double hill = size.height() * (0.55 + 0.12 * std::sin(x * 0.031) + 0.05 * std::sin(x * 0.11));
            image.setPixel(x, y,
                y < hill ? qRgb(120 + y * 100 / size.height(), 170 + y * 60 / size.height(), 235)
                         : qRgb(40 + (x * 7 + y * 3) % 50, 120 + (x + y) % 60, 40));
        }
    return image;
}

// The image as a JPEG would give it back.
inline QImage through_jpeg(const QImage& image, int quality = 75)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", quality);
    return QImage::fromData(bytes, "JPG");
}

} // namespace sprite::test
