#pragma once

#include <QByteArray>

#include <cstdint>
#include <utility>
#include <vector>

namespace sprite {

// Chunks as kind and contents, in file order.
using PngChunkList = std::vector<std::pair<QByteArray, QByteArray>>;

// Lays out a PNG file in memory: the signature, then chunks, each with its
// length and CRC. Image data goes in IDAT chunks of at most kLargestIdat bytes.
class PngFileWriter {
public:
    static constexpr qsizetype kLargestIdat = qsizetype{1} << 20;

    // `expected_size` is reserved up front; throws ConversionError when it
    // cannot be.
    explicit PngFileWriter(qsizetype expected_size);

    // IHDR of an 8-bit RGBA image without interlacing.
    void put_header(int width, int height);
    void put_chunk(const char* type, const QByteArray& data);
    void put_chunks(const PngChunkList& chunks);
    // The bytes `chunks` take in a file, frames included.
    static qsizetype size_of(const PngChunkList& chunks);
    // The zlib stream made of `pieces`, in order, split over IDAT chunks;
    // each piece's memory is released as soon as it has been copied.
    void put_image_data(std::vector<QByteArray>& pieces);
    // The same in an animation frame's fdAT chunks, each opening with the
    // next number of the file's `sequence`.
    void put_frame_data(std::vector<QByteArray>& pieces, std::uint32_t& sequence);
    static qsizetype size_of(const std::vector<QByteArray>& pieces);
    void put_end();

    QByteArray take() { return std::move(file_); }

    // PNG's byte order for numbers, also the zlib trailer's.
    static QByteArray big_endian(std::uint32_t value);

    // The bytes of a chunk's frame: length, type and CRC.
    static constexpr qsizetype kChunkFrame = 12;

private:
    void put_data_chunks(const char* type, std::vector<QByteArray>& pieces, std::uint32_t* sequence);

    QByteArray file_;
};

} // namespace sprite
