#pragma once

#include "png_file_writer.h"

#include <QImage>
#include <QStringList>

#include <functional>

class QIODevice;

namespace sprite {

class JobMonitor;

// Told of each row of a sheet as soon as it is decoded, top to bottom, with
// the image being filled (rows below not yet there).
using RowsDecoded = std::function<void(const QImage& image, int y)>;

// Our reader for every PNG the standard defines: greyscale, RGB, palette,
// greyscale with alpha and RGBA, at every bit depth, interlaced or not, with
// a transparent colour or palette alphas (PngChunkReader). The image data is
// inflated at once by libdeflate, for a plain file straight into the image's
// own memory behind where the pixels go, and the rows are unfiltered front
// to back. Images come out 8 bits a channel (PngHeader::format); the pixels
// are the file's, with no gamma or colour conversion, and the colour under a
// transparent pixel is kept. What Qt's reader takes from the other chunks
// (colour space, text, resolution, offset) is read by Qt itself from a
// one-row file carrying the same chunks.
class PngDecoder {
public:
    // What the read noticed besides the image.
    struct Notes {
        QStringList warnings; // damaged ancillary chunks, skipped
        bool animated = false; // an animated PNG: the image is its first frame
        PngChunkList colour; // the well-formed colour chunks before the image data, as stored
    };

    // `file` is read from its current position. Throws ConversionError
    // (damaged) naming what is wrong with the file, and InputError
    // (over_memory_limit) for an image past `decode_limit` bytes. With a
    // monitor, the read reports progress and stops when asked (JobCancelled).
    // `rows` hears of each row of a plain (not interlaced) file.
    static QImage decode(QIODevice& file, qint64 decode_limit, JobMonitor* monitor = nullptr, Notes* notes = nullptr,
        const RowsDecoded& rows = {});
};

} // namespace sprite
