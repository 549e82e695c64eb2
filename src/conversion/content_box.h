#pragma once

#include <QImage>
#include <QRect>

#include <optional>

namespace sprite {

// The smallest rectangle holding every content pixel of `frame`, or nothing
// when it has none. With alpha (palette entries included) a pixel is content
// when its alpha is not 0; without alpha when any channel is not 0, where a
// palette image's channel is its index, not the colour it stands for.
std::optional<QRect> content_box(const QImage& frame);

} // namespace sprite
