#pragma once

#include <QImage>

namespace sprite::bench {

// A sprite-like sheet of `grid` x `grid` frames: an anti-aliased figure on a
// transparent background, placed differently in every frame, with wide
// empty margins. With `opaque_key`, the background is opaque magenta
// (255, 0, 255) and the sheet has no alpha (RGB32), as for colour keying.
QImage make_sheet(int size, int grid, bool opaque_key = false);

// A painted sheet, as an artist's sprites are: larger figures with
// gradients, anti-aliased edges and a little noise (±10) inside the shapes,
// on transparent margins. It compresses far less than make_sheet's: a PNG
// of it is about a sixth of the raw pixels.
QImage make_painted_sheet(int size, int grid);

} // namespace sprite::bench
