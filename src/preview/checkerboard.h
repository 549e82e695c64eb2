#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace sprite {

// The displays' nearest neighbour: the source index (of `in`) under the
// centre of target pixel `i` (of `out`).
inline int nearest_source(int i, int in, int out)
{
    return static_cast<int>((2 * qint64{i} + 1) * in / (2 * qint64{out}));
}

// An opaque w x h image (Format_ARGB32) of square cells of `size` pixels
// counted from the top-left corner: grey (204, 204, 204) where the cell's
// column plus row is even, white where it is odd. Cells at the right and
// bottom edges may be partial.
QImage create_checkerboard(int w, int h, int size = 10);

// What the strip and animation displays show: `image` scaled to `size` by
// nearest neighbour (each target pixel takes the source pixel under its
// centre) and composited over a checkerboard of that size with cells of 10.
// The result is opaque (Format_RGB32). One pass: neither the scaled image
// nor the backdrop is built on its own.
QImage render_over_checkerboard(const QImage& image, QSize size);

// The part `region` of that result (within QRect(0, 0, size)), rendered
// alone: the same pixels at a cost that follows the region, not `size`.
QImage render_over_checkerboard(const QImage& image, QSize size, const QRect& region);

// The same with `underlay` (of image's size) scaled alike and drawn between
// the checkerboard and the image at `underlay_percent` of its opacity: the
// onion skin's previous frame.
QImage render_over_checkerboard(
    const QImage& image, QSize size, const QRect& region, const QImage& underlay, int underlay_percent);

} // namespace sprite
