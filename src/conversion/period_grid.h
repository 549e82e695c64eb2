#pragma once

#include "grid_detection.h"

#include <QImage>
#include <QPoint>

#include <optional>

namespace sprite {

// How unlike an 8-bit ARGB sheet is to itself moved by `shift`: the mean
// difference of its channels at sampled points (a large sheet costs no more
// than a small one: at most `samples` points). 0 where nothing overlaps.
double unlikeness(const QImage& image, QPoint shift, double samples = 250000);

// The grid of an 8-bit ARGB sheet whose frames have no space between them
// (an opaque texture, figures that touch): along each axis, the finest pitch
// dividing the sheet at which the sheet is clearly liker itself than a
// quarter pitch either side, as an animation's frames are liker each other
// than the sheet is to itself elsewhere; an axis without one holds one frame.
// On an `opaque_texture` (no background anywhere), a texture scrolling a
// little each frame repeats a few pixels short of the frames' pitch: the
// pitch dividing the sheet nearest such a repeat (within a quarter) is taken
// then. None unless at least two frames stand out.
std::optional<GridCount> grid_by_period(const QImage& image, bool opaque_texture);

} // namespace sprite
