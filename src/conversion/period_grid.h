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
// A texture scrolling a little each frame is liker itself once moved a
// frame on and back (or across) by the scroll: along the frames' way, the
// pitch dividing the sheet nearest such a repeat (within a quarter) is
// taken; across it, the pitch itself. On a sheet with a `background`, a
// scroll's repeat must be far closer, for figures drifting across their
// cells repeat too. None unless at least two frames stand out.
std::optional<GridCount> grid_by_period(const QImage& image, bool background);

// The count of frames along `along` (one pixel across or down) of `count`
// cells found from the gaps of a texture on a flat colour that scrolls
// across the way its frames follow each other: where every few cells
// together repeat far better, moved across by the scroll, than one cell
// does, those cells are one frame (its gaps happened to cut it). `count`
// otherwise.
int frames_of_scrolled_cells(const QImage& image, QPoint along, int count);

} // namespace sprite
