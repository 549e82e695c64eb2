#pragma once

#include <QImage>

namespace sprite::bench {

// A sprite-like sheet of `grid` x `grid` frames: an anti-aliased figure on a
// transparent background, placed differently in every frame, with wide
// empty margins. With `opaque_key`, the background is opaque magenta
// (255, 0, 255) and the sheet has no alpha (RGB32), as for colour keying.
QImage make_sheet(int size, int grid, bool opaque_key = false);

} // namespace sprite::bench
