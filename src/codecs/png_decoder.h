#pragma once

#include <QImage>

#include <optional>

class QIODevice;

namespace sprite {

class JobMonitor;

// A fast reader for the common PNGs: 8-bit, non-interlaced greyscale,
// greyscale with alpha, RGB, RGBA and palette images (PngChunkReader). The
// whole image data is inflated at once by libdeflate straight into the
// image's memory, behind where the pixels go, and the rows are unfiltered in
// place, front to back. The image is the one Qt's reader gives: format,
// colour table, and what Qt reads from the other chunks (colour space, text,
// resolution, offset), which Qt's reader itself takes from a one-row file
// carrying the same chunks.
//
// Anything else, and any file with something amiss (a bad checksum, too
// much or too little data, a chunk out of place), is declined: Qt's reader
// then decodes it or says what is wrong, as it always has.
class PngDecoder {
public:
    // `file` is read from its current position. Nothing when the file is
    // declined. With a monitor, the read reports progress and stops when asked
    // (JobCancelled). `decode_limit` is the most bytes the image may take.
    static std::optional<QImage> decode(QIODevice& file, qint64 decode_limit, JobMonitor* monitor = nullptr);
};

} // namespace sprite
