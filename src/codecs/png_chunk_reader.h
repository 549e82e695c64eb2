#pragma once

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QIODevice;

namespace sprite {

class JobMonitor;

// The colour types of PNG files.
enum class PngColour : std::uint8_t { grey = 0, rgb = 2, palette = 3, grey_alpha = 4, rgba = 6 };

struct PngHeader {
    quint32 width = 0;
    quint32 height = 0;
    PngColour colour = PngColour::grey;
    int depth = 8; // bits a sample: 1, 2, 4, 8 or 16, as the colour type allows
    bool interlaced = false; // Adam7
    bool transparent_colour = false; // a grey or RGB file's tRNS

    int channels() const;
    int bits_per_pixel() const { return channels() * depth; }
    // Bytes of one unfiltered row of `pixels` pixels.
    std::size_t row_bytes(quint32 pixels) const { return (std::size_t{pixels} * bits_per_pixel() + 7) / 8; }
    // The bytes a filter steps back by: a whole pixel, at least one byte.
    int filter_step() const { return std::max(1, bits_per_pixel() / 8); }
    // The image the decoder makes, always 8 bits a channel: greyscale, RGB,
    // ARGB (alpha, or a transparent colour), or a palette (palette files and
    // 1-bit greys, whose two levels keep the palette's nearest-neighbour resize).
    QImage::Format format() const;
    // What Qt's reader makes of an 8-bit, non-interlaced file of this colour type.
    QImage::Format qt_format() const;
    // Bytes per line of an image of format(): whole 32-bit words.
    qsizetype stride() const;
};

// The parts of a PNG file the image is made of.
struct PngParts {
    PngHeader header;
    QByteArray palette; // PLTE
    QByteArray alphas; // tRNS of a palette image
    QByteArray transparent; // tRNS of a grey (2 bytes) or RGB (6 bytes) image, as stored
    QByteArray data; // all IDAT contents, in order
    // The chunks Qt's reader reads besides IHDR and IDAT, as kind and
    // contents, in file order: those before the image data (PLTE among them)
    // and those after it.
    std::vector<std::pair<QByteArray, QByteArray>> before_data;
    std::vector<std::pair<QByteArray, QByteArray>> after_data;
    // Whether any chunk gives the image more than pixels: a colour space,
    // text, a resolution or an offset.
    bool has_metadata = false;
    bool animated = false; // an acTL before the image data: the image is the first frame
    QStringList warnings; // damaged ancillary chunks, skipped
};

// Reads a PNG file chunk by chunk, checking the checksum of every chunk it
// keeps. A damaged critical chunk, a file cut short or chunks out of order
// make the file damaged; a damaged ancillary chunk is skipped with a warning.
class PngChunkReader {
public:
    // With a monitor, the read reports progress (the first half of the
    // reading stage) and stops when asked (JobCancelled).
    PngChunkReader(QIODevice& file, JobMonitor* monitor) : file_(file), monitor_(monitor) { }

    // `decode_limit`: the most bytes the decoded image may take. Throws
    // ConversionError (damaged) naming the fault, and InputError
    // (over_memory_limit) for an image past the limit.
    PngParts read(qint64 decode_limit);

private:
    // False for an ancillary chunk whose checksum is wrong; throws for any other fault.
    bool next_chunk(QByteArray& type, QByteArray& body, QByteArray& data);

    QIODevice& file_;
    JobMonitor* monitor_;
};

} // namespace sprite
