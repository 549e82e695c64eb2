#pragma once

#include "png_file_writer.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sprite {

class StripRows;

// A fast PNG encoder for 8-bit RGBA strips. The file is a standard PNG
// (IHDR, IDAT chunks, IEND; PngFileWriter) holding one zlib stream. Rows are
// filtered one by one and compressed in bands, several bands at once: each
// band is deflated on its own (Deflater) and ended byte-aligned by an empty
// stored block, the last by an empty final block; the bands' data follow each
// other in one stream, and their checksums are combined. Only a band's
// filtered rows are ever held besides the compressed file.
class PngEncoder {
public:
    // Wider or taller strips are refused; other PNG writers take no more either.
    static constexpr qint64 kLargestSide = 1000000;
    static constexpr std::size_t kLargestBand = std::size_t{256} << 20;

    // `threads` 0 uses every core; `band_bytes` is the filtered bytes per
    // band (at least one row, at most kLargestBand).
    explicit PngEncoder(int threads = 0, std::size_t band_bytes = std::size_t{4} << 20);

    // The PNG file, with `colour` (the sheet's colour chunks) after its
    // header. Throws ConversionError when memory runs out, or the strip is
    // empty or too large.
    QByteArray encode(const StripRows& rows, const PngChunkList& colour = {}) const;

    // The rows' image data: the pieces of one zlib stream, in order (what
    // IDAT chunks hold, or an animation frame's fdAT chunks).
    std::vector<QByteArray> image_data(const StripRows& rows) const;

private:
    struct Band {
        QByteArray deflated; // raw deflate, byte-aligned at its end
        std::uint32_t adler = 1;
        std::size_t length = 0; // filtered bytes
    };
    // Filters and deflates the rows band by band on the encoder's threads.
    std::vector<Band> deflate_bands(const StripRows& rows, int width, int height) const;
    static QByteArray write_file(int width, int height, std::vector<Band>& bands, const PngChunkList& colour);
    static std::vector<QByteArray> zlib_stream(std::vector<Band>& bands);
    void check_size(qint64 width, qint64 height) const;

    int threads_;
    std::size_t band_bytes_;
};

} // namespace sprite
