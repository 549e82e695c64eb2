#pragma once

#include "png_chunk_reader.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <span>

namespace sprite {

// One pass over the image: the first pixel's place and the steps between
// pixels. A file that is not interlaced has one pass over every pixel; Adam7
// has seven.
struct PngPass {
    quint32 x0, y0, dx, dy;
    quint32 columns(quint32 width) const { return width > x0 ? (width - x0 + dx - 1) / dx : 0; }
    quint32 rows(quint32 height) const { return height > y0 ? (height - y0 + dy - 1) / dy : 0; }
};

std::span<const PngPass> png_passes(const PngHeader& header);
// The inflated size of the image data: every pass's rows, each with its filter byte.
std::size_t png_filtered_size(const PngHeader& header);

// Turns unfiltered rows of any kind into the image's pixels, 8 bits a
// channel: 16-bit samples rounded as libpng scales them, fewer bits spread
// over 0 to 255, a transparent colour made alpha 0 over the colour it has.
class PngRowWriter {
public:
    // For an image of `format` (PngHeader::format) of the file `parts` describes.
    PngRowWriter(const PngParts& parts, QImage::Format format);

    // `columns` pixels of a row of `pass`, unfiltered in `raw`, into the
    // image line `line`.
    void write(const std::uint8_t* raw, const PngPass& pass, quint32 columns, std::uint8_t* line) const;

    // A plain file's row (8 bits, no transparent colour) in its image's
    // format. Indices are size_t and the row and line are told apart, or the
    // compiler would not turn the loops into vector code.
    static void convert_common_row(
        const std::uint8_t* __restrict raw, std::uint8_t* __restrict line, std::size_t width, PngColour colour);

private:
    // The k-th sample of a row, as stored.
    unsigned sample(const std::uint8_t* raw, std::size_t k) const;
    // A sample as 8 bits.
    std::uint8_t level(unsigned v) const;

    const PngHeader& header_;
    const QImage::Format format_;
    const bool common_;
    std::uint32_t transparent_[3] = {~0u, ~0u, ~0u}; // none matches a sample until set
};

} // namespace sprite
