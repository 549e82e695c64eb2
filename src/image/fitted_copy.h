#pragma once

#include "block_reducer.h"

#include <QImage>
#include <QSize>

namespace sprite {

// A copy of `image` no larger than `side` × `side`, its aspect kept, for
// showing a whole sheet small. Large sheets are first reduced by whole
// blocks (each target pixel the average of a block, weighted by alpha) in
// one pass over the sheet, then smoothed to the exact size; Qt's smooth
// scaling of a whole 8192² sheet takes seconds. The result is premultiplied
// ARGB; an image that fits is only converted.
QImage fitted_copy(const QImage& image, int side);

// The block size fitted_copy reduces a picture of `size` by: the whole
// blocks that keep the copy at least `side` long.
int fitting_factor(QSize size, int side);

// fitted_copy's result from a picture reduced by fitting_factor as its rows
// came (a sheet as it was decoded).
QImage fitted_from(const BlockReducer& reduced, int side);

} // namespace sprite
