#pragma once

#include "png_file_writer.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <vector>

#include <optional>

namespace sprite {

class StripRows;

// The format a file at `path` is written in: its extension, lower case, when
// it names one we write ("png", "bmp", "jpg", ...); none otherwise. Each
// caller decides what no format means.
std::optional<QByteArray> writable_format(const QString& path);

// The PNG file of `rows` (PngEncoder with `threads`) for `path`, carrying
// the sheet's `colour` chunks. Throws ConversionError naming the path and the reason.
QByteArray encode_png(const StripRows& rows, const QString& path, int threads = 0, const PngChunkList& colour = {});

// The file `image` makes in `format` (one writable_format names), in memory;
// PNG files come from our own encoder, with the sheet's `colour` chunks,
// other formats from Qt's writers. Throws ConversionError naming `path` and the reason.
QByteArray encode_image(
    const QImage& image, const QByteArray& format, const QString& path, const PngChunkList& colour = {});

// Writes `image` to `path` in `format`. The file appears whole or not at all:
// a failed write leaves whatever stood at `path` untouched, and a read-only
// file there is refused, not replaced.
// Throws ConversionError naming the path and the reason.
void write_image_atomically(
    const QImage& image, const QString& path, const QByteArray& format, const PngChunkList& colour = {});

// Puts `bytes` at `path` as write_image_atomically does.
void write_file_atomically(const QByteArray& bytes, const QString& path);

// One file of a set and the bytes it takes.
struct FileBytes {
    QString path;
    QByteArray bytes;
};

// Puts each file of `files` at its path as write_file_atomically does, the
// set as one: every file is written beside its place before any takes its
// name, so a failed write (a full disk, a read-only file, a missing folder)
// leaves every file that stood there untouched. Only a rename that fails
// after others went through leaves part of the set; the error then says
// which files were written.
void write_files_atomically(const std::vector<FileBytes>& files);

} // namespace sprite
