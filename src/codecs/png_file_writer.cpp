// The PNG file's framing: signature, chunks and their CRCs.

#include "png_file_writer.h"

#include "image/core_errors.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace sprite {
namespace {

void put_u32(QByteArray& out, std::uint32_t value)
{
    out.append(PngFileWriter::big_endian(value));
}

// The CRC of what was appended since `start`: the chunk's type and data.
void put_crc_since(QByteArray& out, qsizetype start)
{
    // `start` must point at the type, past the length field, which PNG leaves out of the CRC.
    put_u32(out,
        static_cast<std::uint32_t>(crc32_z(
            0, reinterpret_cast<const Bytef*>(out.constData() + start), static_cast<z_size_t>(out.size() - start))));
}

} // namespace

QByteArray PngFileWriter::big_endian(std::uint32_t value)
{
    // The highest byte goes first whatever the machine's own order: 258 becomes 0, 0, 1, 2.
    const char bytes[] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
        static_cast<char>(value)};
    return QByteArray(bytes, 4);
}

PngFileWriter::PngFileWriter(qsizetype expected_size)
{
    file_.reserve(expected_size);
    // A reservation that fell short is reported here, before any chunk is laid out. Appends within
    // `expected_size` then need no reallocation, which would briefly hold the file twice.
    if (file_.capacity() < expected_size)
        throw ConversionError("not enough memory to encode the PNG file", ErrorKind::out_of_memory);
    file_.append("\x89PNG\r\n\x1a\n", 8);
}

void PngFileWriter::put_header(int width, int height)
{
    // Two 4-byte sizes and five single bytes make the 13 bytes IHDR must have.
    QByteArray header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header.append("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, adaptive filters, no interlace
    put_chunk("IHDR", header);
}

void PngFileWriter::put_chunk(const char* type, const QByteArray& data)
{
    put_u32(file_, static_cast<std::uint32_t>(data.size()));
    const qsizetype start = file_.size();
    // Exactly four bytes are copied, so `type` must point at no fewer.
    file_.append(type, 4);
    file_.append(data);
    put_crc_since(file_, start);
}

void PngFileWriter::put_chunks(const PngChunkList& chunks)
{
    for (const auto& [type, data] : chunks)
        put_chunk(type.constData(), data);
}

qsizetype PngFileWriter::size_of(const PngChunkList& chunks)
{
    qsizetype bytes = 0;
    for (const auto& [type, data] : chunks)
        bytes += kChunkFrame + data.size();
    return bytes;
}

qsizetype PngFileWriter::size_of(const std::vector<QByteArray>& pieces)
{
    qsizetype size = 0;
    for (const QByteArray& piece : pieces)
        size += piece.size();
    return size;
}

void PngFileWriter::put_image_data(std::vector<QByteArray>& pieces)
{
    put_data_chunks("IDAT", pieces, nullptr);
}

void PngFileWriter::put_frame_data(std::vector<QByteArray>& pieces, std::uint32_t& sequence)
{
    put_data_chunks("fdAT", pieces, &sequence);
}

// `piece` and `offset` mark the read position and carry over from chunk to chunk, so pieces and
// chunks need not line up. With pieces of 2, 1,048,576 and 4 bytes, the first chunk takes 2 +
// 1,048,574 bytes and the second the remaining 2 + 4. Without any bytes, no chunk is written.
void PngFileWriter::put_data_chunks(const char* type, std::vector<QByteArray>& pieces, std::uint32_t* sequence)
{
    qsizetype remaining = size_of(pieces);
    size_t piece = 0;
    qsizetype offset = 0;
    while (remaining > 0) {
        const qsizetype chunk = std::min(remaining, kLargestIdat);
        // The sequence number counts as chunk data, so an fdAT chunk may be 4 bytes longer than
        // kLargestIdat.
        put_u32(file_, static_cast<std::uint32_t>(chunk + (sequence ? 4 : 0)));
        const qsizetype start = file_.size();
        file_.append(type, 4);
        // Written after `start`, so the CRC covers it; the caller's counter moves on for the next
        // chunk or frame.
        if (sequence)
            put_u32(file_, (*sequence)++);
        for (qsizetype left = chunk; left > 0;) {
            QByteArray& from = pieces[piece];
            const qsizetype take = std::min(left, from.size() - offset);
            file_.append(from.constData() + offset, take);
            offset += take;
            left -= take;
            // An empty piece also passes here, having given 0 bytes, so it cannot stall the loop.
            if (offset == from.size()) {
                from = QByteArray();
                ++piece;
                offset = 0;
            }
        }
        put_crc_since(file_, start);
        remaining -= chunk;
    }
}

void PngFileWriter::put_end()
{
    put_chunk("IEND", QByteArray());
}

} // namespace sprite
