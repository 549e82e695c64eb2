#pragma once

#include <QImage>
#include <QSize>

namespace sprite {

// How frames are resized: Lanczos for painted art, nearest neighbour for
// pixel art, which keeps every pixel's colour (a 2x scale repeats each pixel
// exactly).
enum class ResizeFilter { lanczos, nearest };

// `image` scaled to `to` by taking, for each target pixel, the source pixel
// under its centre. Same format and colour table as `image`.
QImage nearest_resized(const QImage& image, QSize to);

} // namespace sprite
