#pragma once

#include "png_decoder.h"
#include "png_file_writer.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace sprite {

class JobMonitor;

// What reading a sheet found besides its pixels.
struct SheetNotes {
    QStringList warnings; // for the user: damaged chunks skipped, an animation's first frame taken
    // A PNG's colour chunks (sRGB, gAMA, cHRM, iCCP), well-formed, as stored:
    // carried into the strip unchanged, the pixels never converted.
    PngChunkList colour;
};

// Decodes the first image of the file at `path`, in the pixel format the file
// has (palette, greyscale, 16-bit, with or without alpha). Sheets of
// 16384 x 16384 RGBA and more decode; a header declaring an absurd size fails
// before anything is allocated. Throws ConversionError with the path and the
// decoder's reason.
// With a monitor, the read reports its progress and stops when asked
// (JobCancelled).
// `notes`, when given, receives what the read found besides the pixels.
// `rows` hears of each row as it is decoded, for a PNG that is not
// interlaced (other files are decoded whole by Qt).
QImage read_sheet(
    const QString& path, JobMonitor* monitor = nullptr, SheetNotes* notes = nullptr, const RowsDecoded& rows = {});

// The most memory one decoded sheet may take (at most 4 GiB, the default);
// readers refuse larger images before allocating them. Set it before any
// sheet is read on another thread.
void set_decode_limit(qint64 bytes);

// The size and bytes per pixel the file's header declares, without decoding;
// an invalid size when the header cannot be read.
QSize declared_sheet_size(const QString& path, int* bytes_per_pixel);

} // namespace sprite
