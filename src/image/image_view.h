#pragma once

#include <QImage>
#include <QRect>

namespace sprite {

// A rectangle of `owner` as an image of its own without copying pixels: the
// result reads the owner's pixels and keeps them alive, and the first write
// to it copies them (Qt's copy-on-write), so it behaves as an independent
// copy. Formats whose pixels cannot be addressed in whole bytes, or that
// carry a colour table, get a real copy instead.
QImage view_of(const QImage& owner, const QRect& rect);

} // namespace sprite
