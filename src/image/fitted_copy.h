#pragma once

#include <QImage>

namespace sprite {

// A copy of `image` no larger than `side` × `side`, its aspect kept, for
// showing a whole sheet small. Large sheets are first reduced by whole
// blocks (each target pixel the average of a block, weighted by alpha) in
// one pass over the sheet, then smoothed to the exact size; Qt's smooth
// scaling of a whole 8192² sheet takes seconds. The result is premultiplied
// ARGB; an image that fits is only converted.
QImage fitted_copy(const QImage& image, int side);

} // namespace sprite
