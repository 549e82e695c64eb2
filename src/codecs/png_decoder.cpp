// The fast path for common PNGs: libdeflate inflates all image data in one go, into the image's own memory.

#include "png_decoder.h"

#include "image/image_allocation.h"
#include "jobs/job_monitor.h"
#include "png_chunk_reader.h"
#include "png_row_unfilter.h"
#include "reading_stage.h"

#include <QBuffer>
#include <QColorSpace>
#include <QIODevice>
#include <QImageReader>
#include <QList>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace sprite {
namespace {

using Byte = std::uint8_t;

// Qt's colour table for a palette file: opaque but for the tRNS entries.
QList<QRgb> colour_table(const PngParts& parts)
{
    QList<QRgb> table;
    const auto* rgb = reinterpret_cast<const Byte*>(parts.palette.constData());
    for (qsizetype i = 0; i < parts.palette.size() / 3; ++i) {
        const int alpha = i < parts.alphas.size() ? Byte(parts.alphas[i]) : 255;
        table.push_back(qRgba(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], alpha));
    }
    return table;
}

// Qt's reader points pixels whose index has no palette entry at the first
// entry.
void mend_indices_past_the_table(QImage& image, int entries)
{
    if (entries == 256)
        return;
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (line[x] >= entries)
                line[x] = 0;
    }
}

// A raw row in the image's pixel format. Indices are size_t and the row and
// line are told apart, or the compiler would not turn the loops into vector
// code.
void convert_row(const Byte* __restrict raw, Byte* __restrict line, std::size_t width, PngColour colour)
{
    // ARGB32 and RGB32 lie in memory as B, G, R, A on little-endian machines
    // and A, R, G, B on others: one 32-bit word per pixel either way.
    auto* pixels = reinterpret_cast<QRgb*>(line);
    switch (colour) {
    case PngColour::rgba:
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // R, G, B, A read as one word is A B G R: swapping R and B makes it
        // A R G B.
        for (std::size_t x = 0; x < width; ++x) {
            std::uint32_t v;
            std::memcpy(&v, raw + 4 * x, 4);
            pixels[x] = (v & 0xff00ff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
        }
#else
        for (std::size_t x = 0; x < width; ++x)
            pixels[x] = qRgba(raw[4 * x], raw[4 * x + 1], raw[4 * x + 2], raw[4 * x + 3]);
#endif
        break;
    case PngColour::rgb:
        for (std::size_t x = 0; x < width; ++x)
            pixels[x] = qRgb(raw[3 * x], raw[3 * x + 1], raw[3 * x + 2]);
        break;
    case PngColour::grey_alpha:
        for (std::size_t x = 0; x < width; ++x)
            pixels[x] = qRgba(raw[2 * x], raw[2 * x], raw[2 * x], raw[2 * x + 1]);
        break;
    case PngColour::grey:
    case PngColour::palette:
        std::memcpy(line, raw, width);
    }
}

QByteArray chunk(const QByteArray& type, const QByteArray& body)
{
    QByteArray out;
    const auto length = static_cast<quint32>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(length >> shift);
    out += type + body;
    const std::uint32_t crc = libdeflate_crc32(
        libdeflate_crc32(0, type.constData(), 4), body.constData(), static_cast<std::size_t>(body.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>(crc >> shift);
    return out;
}

// What Qt's reader makes of the file's chunks besides the pixels (colour
// space, text, resolution, offset), read from a file of one row of 256
// pixels with the same header and chunks: the rules stay Qt's own. Nothing
// when Qt's reader would also change the pixels for them (a gamma it
// applies), as the row read back shows.
std::optional<QImage> qt_reading_of_metadata(const PngParts& parts)
{
    constexpr int kWidth = 256;
    const PngHeader& header = parts.header;
    const int channels = header.channels();
    QByteArray raw(kWidth * channels, Qt::Uninitialized);
    const qsizetype entries = std::max<qsizetype>(1, parts.palette.size() / 3);
    for (int x = 0; x < kWidth; ++x)
        for (int c = 0; c < channels; ++c)
            raw[x * channels + c] = static_cast<char>(
                header.colour == PngColour::palette ? x % entries : (x + 85 * c) % 256); // every level, unlike channels

    QByteArray ihdr(13, '\0'); // 256 x 1, 8 bits, the file's colour type
    ihdr[2] = static_cast<char>(kWidth >> 8);
    ihdr[7] = 1;
    ihdr[8] = 8;
    ihdr[9] = static_cast<char>(header.colour);
    uLongf deflated_size = compressBound(static_cast<uLong>(raw.size() + 1));
    QByteArray deflated(static_cast<qsizetype>(deflated_size), Qt::Uninitialized);
    const QByteArray filtered = QByteArray(1, '\0') + raw;
    if (compress2(reinterpret_cast<Bytef*>(deflated.data()), &deflated_size,
            reinterpret_cast<const Bytef*>(filtered.constData()), static_cast<uLong>(filtered.size()), 1)
        != Z_OK)
        return {};
    deflated.resize(static_cast<qsizetype>(deflated_size));

    QByteArray file = QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr);
    for (const auto& [type, body] : parts.before_data)
        file += chunk(type, body);
    file += chunk("IDAT", deflated);
    for (const auto& [type, body] : parts.after_data)
        file += chunk(type, body);
    file += chunk("IEND", {});

    QBuffer buffer(&file);
    QImageReader reader(&buffer, "png");
    QImage read = reader.read();
    if (read.format() != header.format() || read.size() != QSize(kWidth, 1))
        return {};
    QByteArray ours(read.bytesPerLine(), '\0');
    convert_row(
        reinterpret_cast<const Byte*>(raw.constData()), reinterpret_cast<Byte*>(ours.data()), kWidth, header.colour);
    const qsizetype used = kWidth * read.depth() / 8;
    if (std::memcmp(ours.constData(), read.constScanLine(0), static_cast<std::size_t>(used)) != 0)
        return {};
    if (header.colour == PngColour::palette && read.colorTable() != colour_table(parts))
        return {};
    // Text without a keyword cannot be carried over: to QImage, the empty key
    // stands for all its text at once.
    if (read.textKeys().contains(QString()))
        return {};
    return read;
}

void take_metadata(QImage& image, const QImage& from)
{
    image.setColorSpace(from.colorSpace());
    image.setDotsPerMeterX(from.dotsPerMeterX());
    image.setDotsPerMeterY(from.dotsPerMeterY());
    image.setOffset(from.offset());
    for (const QString& key : from.textKeys())
        image.setText(key, from.text(key));
}

} // namespace

std::optional<QImage> PngDecoder::decode(QIODevice& file, qint64 decode_limit, JobMonitor* monitor)
{
    std::optional<PngParts> parts = PngChunkReader(file, monitor).read(decode_limit);
    if (!parts)
        return {};
    std::optional<QImage> metadata;
    if (parts->has_metadata && !(metadata = qt_reading_of_metadata(*parts)))
        return {};
    const PngHeader& header = parts->header;
    const auto row_bytes = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.channels());
    const std::size_t filtered_bytes = (row_bytes + 1) * header.height;
    const QImage::Format format = header.format();
    const QSize size(static_cast<int>(header.width), static_cast<int>(header.height));

    // The filtered rows go at the end of the image's memory, and each row
    // is turned into pixels at the front: no pixel row reaches into the
    // filtered rows not yet read, whether pixel rows are longer or shorter.
    const qsizetype stride = header.stride();
    const qsizetype room = std::max<qsizetype>(stride * header.height, static_cast<qsizetype>(filtered_bytes));
    ImageBeingMapped sheet = allocate_image_mapped_in(size, format, room);
    if (sheet.image.isNull())
        return {};
    Byte* memory = sheet.image.bits();
    Byte* filtered = memory + room - filtered_bytes;

    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater)
        return {};
    std::size_t used = 0;
    const libdeflate_result inflated = libdeflate_zlib_decompress_ex(inflater, parts->data.constData(),
        static_cast<std::size_t>(parts->data.size()), filtered, filtered_bytes, &used, nullptr);
    libdeflate_free_decompressor(inflater);
    if (inflated != LIBDEFLATE_SUCCESS || used != static_cast<std::size_t>(parts->data.size()))
        return {};
    parts->data = QByteArray(); // given back before the rows are done

    std::vector<Byte> prior(row_bytes, 0);
    std::vector<Byte> raw(row_bytes);
    const int bpp = header.channels();
    for (quint32 y = 0; y < header.height; ++y) {
        if (!unfilter_png_row(filtered + (row_bytes + 1) * y, prior.data(), raw.data(), row_bytes, bpp))
            return {};
        convert_row(raw.data(), memory + stride * y, header.width, header.colour);
        std::swap(prior, raw);
        if (monitor && y % 256 == 0)
            monitor->checkpoint(kReadingStage, header.height + qint64{y}, 2 * qint64{header.height});
    }
    sheet.mapping = {};
    if (header.colour == PngColour::palette) {
        const QList<QRgb> table = colour_table(*parts);
        mend_indices_past_the_table(sheet.image, static_cast<int>(table.size()));
        sheet.image.setColorTable(table);
    }
    if (metadata)
        take_metadata(sheet.image, *metadata);
    if (monitor)
        monitor->report(kReadingStage, 1, 1);
    return std::move(sheet.image);
}

} // namespace sprite
