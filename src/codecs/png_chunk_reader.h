#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class QIODevice;

namespace sprite {

class JobMonitor;

// The colour types of PNG files PngDecoder reads.
enum class PngColour : std::uint8_t { grey = 0, rgb = 2, palette = 3, grey_alpha = 4, rgba = 6 };

struct PngHeader {
    quint32 width = 0;
    quint32 height = 0;
    PngColour colour = PngColour::grey;

    int channels() const;
    // What Qt's reader makes of each kind of file.
    QImage::Format format() const;
    // Bytes per line of an image of that format: whole 32-bit words.
    qsizetype stride() const;
};

// The parts of a PNG file the image is made of.
struct PngParts {
    PngHeader header;
    QByteArray palette; // PLTE
    QByteArray alphas; // tRNS of a palette image
    QByteArray data; // all IDAT contents, in order
    // The chunks Qt's reader reads besides IHDR and IDAT, as kind and
    // contents, in file order: those before the image data (PLTE and tRNS
    // among them) and those after it.
    std::vector<std::pair<QByteArray, QByteArray>> before_data;
    std::vector<std::pair<QByteArray, QByteArray>> after_data;
    // Whether any chunk gives the image more than pixels: a colour space,
    // text, a resolution or an offset.
    bool has_metadata = false;
};

// Reads a PNG file chunk by chunk, checking every checksum of what it keeps.
// Nothing when the file is not one PngDecoder takes (8 bits a sample, not
// interlaced; no transparent colour outside a palette) or anything in it is
// amiss: such files are left to Qt's reader.
class PngChunkReader {
public:
    // With a monitor, the read reports progress (the first half of the
    // reading stage) and stops when asked (JobCancelled).
    PngChunkReader(QIODevice& file, JobMonitor* monitor) : file_(file), monitor_(monitor) { }

    // `decode_limit`: the most bytes the decoded image may take.
    std::optional<PngParts> read(qint64 decode_limit);

private:
    bool next_chunk(QByteArray& type, QByteArray& body, QByteArray& data);

    QIODevice& file_;
    JobMonitor* monitor_;
};

} // namespace sprite
