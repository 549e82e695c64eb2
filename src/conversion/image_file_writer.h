#pragma once

#include <QImage>
#include <QString>

namespace sprite {

// The file `write_image_atomically` would write, in memory.
// Throws ConversionError naming the path and the reason.
QByteArray encode_image(const QImage& image, const QString& path);

// Writes `image` to `path` in the format its extension names (PNG when the
// extension names none we can write). The file appears whole or not at all:
// a failed write leaves whatever stood at `path` untouched, and a read-only
// file there is refused, not replaced.
// Throws ConversionError naming the path and the reason.
void write_image_atomically(const QImage& image, const QString& path);

} // namespace sprite
