#pragma once

#include <QByteArray>
#include <QImage>

namespace sprite::test {

// libpng's reading of a PNG file as 8-bit RGBA: palettes and low bit depths
// expanded, a transparent colour or palette alphas made alpha, 16-bit
// samples scaled (rounded), interlacing undone, no gamma. Null where libpng
// refuses the file.
QImage libpng_rgba(const QByteArray& file);

} // namespace sprite::test
