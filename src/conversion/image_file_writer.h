#pragma once

#include <QImage>
#include <QString>

namespace sprite {

class StripRows;

// Whether a file at `path` is written as PNG: its extension says so, or
// names no format we can write.
bool writes_png(const QString& path);

// The PNG file of `rows` (PngEncoder with `threads`) for `path`.
// Throws ConversionError naming the path and the reason.
QByteArray encode_png(const StripRows& rows, const QString& path, int threads = 0);

// The file `write_image_atomically` would write, in memory; PNG files come
// from our own encoder, other formats from Qt's writers. Throws
// ConversionError naming the path and the reason.
QByteArray encode_image(const QImage& image, const QString& path);

// Writes `image` to `path` in the format its extension names (PNG when the
// extension names none we can write). The file appears whole or not at all:
// a failed write leaves whatever stood at `path` untouched, and a read-only
// file there is refused, not replaced.
// Throws ConversionError naming the path and the reason.
void write_image_atomically(const QImage& image, const QString& path);

// Puts `bytes` at `path` as write_image_atomically does.
void write_file_atomically(const QByteArray& bytes, const QString& path);

} // namespace sprite
