// The fast path for common PNGs: libdeflate inflates all image data in one go, into the image's own memory.

#include "png_decoder.h"

#include "image/core_errors.h"
#include "image/image_allocation.h"
#include "jobs/job_monitor.h"
#include "png_chunk_reader.h"
#include "png_row_unfilter.h"
#include "png_row_writer.h"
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
#include <span>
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

// A palette index past the palette's entries makes the file damaged.
void check_indices(const QImage& image, int entries)
{
    if (entries >= 256)
        return;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (line[x] >= entries)
                throw ConversionError(QStringLiteral("palette index %1 past the palette's %2 entries")
                                          .arg(line[x])
                                          .arg(entries)
                                          .toStdString(),
                    ErrorKind::damaged);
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
    for (const auto& [type, body] : parts.before_data) {
        file += chunk(type, body);
        if (type == "PLTE" && !parts.alphas.isEmpty())
            file += chunk("tRNS", parts.alphas);
    }
    file += chunk("IDAT", deflated);
    for (const auto& [type, body] : parts.after_data)
        file += chunk(type, body);
    file += chunk("IEND", {});

    QBuffer buffer(&file);
    QImageReader reader(&buffer, "png");
    QImage read = reader.read();
    if (read.format() != header.qt_format() || read.size() != QSize(kWidth, 1))
        return {};
    QByteArray ours(read.bytesPerLine(), '\0');
    PngRowWriter::convert_common_row(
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

[[noreturn]] void damaged(const char* reason)
{
    throw ConversionError(reason, ErrorKind::damaged);
}

// The colour chunks a strip carries: well-formed, before the image data as
// the standard places them. Others are named in `warnings` and left behind.
PngChunkList colour_chunks(const PngParts& parts, QStringList& warnings)
{
    const auto is_colour
        = [](const QByteArray& type) { return type == "sRGB" || type == "gAMA" || type == "cHRM" || type == "iCCP"; };
    const auto well_formed = [](const QByteArray& type, const QByteArray& body) {
        if (type == "sRGB")
            return body.size() == 1 && quint8(body[0]) <= 3;
        if (type == "gAMA")
            return body.size() == 4 && body != QByteArray(4, '\0');
        if (type == "cHRM")
            return body.size() == 32;
        // iCCP: a name of 1 to 79 bytes, its end, compression method 0, a profile.
        const qsizetype end = body.indexOf('\0');
        return end >= 1 && end <= 79 && body.size() > end + 2 && body[end + 1] == '\0';
    };
    PngChunkList kept;
    for (const auto& [type, body] : parts.before_data)
        if (is_colour(type)) {
            if (well_formed(type, body))
                kept.emplace_back(type, body);
            else
                warnings << QStringLiteral("the %1 chunk is malformed and was not carried into the strip")
                                .arg(QString::fromLatin1(type));
        }
    for (const auto& [type, body] : parts.after_data)
        if (is_colour(type))
            warnings << QStringLiteral("the %1 chunk comes after the image data and was not carried into the strip")
                            .arg(QString::fromLatin1(type));
    return kept;
}

} // namespace

QImage PngDecoder::decode(QIODevice& file, qint64 decode_limit, JobMonitor* monitor, PngDecoder::Notes* notes,
    const RowsDecoded& rows_decoded)
{
    PngParts parts = PngChunkReader(file, monitor).read(decode_limit);
    if (notes) {
        notes->warnings = parts.warnings;
        notes->animated = parts.animated;
        notes->colour = colour_chunks(parts, notes->warnings);
    }
    // What Qt makes of the other chunks; none when Qt would also change the
    // pixels for them (a gamma): the pixels stay the file's.
    const std::optional<QImage> metadata = parts.has_metadata ? qt_reading_of_metadata(parts) : std::nullopt;
    const PngHeader& header = parts.header;
    const QImage::Format format = header.format();
    const QSize size(static_cast<int>(header.width), static_cast<int>(header.height));
    const std::size_t filtered_bytes = png_filtered_size(header);

    // The filtered rows go at the end of the image's memory, and each row
    // is turned into pixels at the front: no pixel row reaches into the
    // filtered rows not yet read, whether pixel rows are longer or shorter.
    // Interlaced rows land all over the image: they get memory of their own.
    const qsizetype stride = header.stride();
    const qsizetype image_bytes = stride * header.height;
    const qsizetype room
        = header.interlaced ? image_bytes : std::max<qsizetype>(image_bytes, static_cast<qsizetype>(filtered_bytes));
    ImageBeingMapped sheet = allocate_image_mapped_in(size, format, room);
    if (sheet.image.isNull())
        throw ConversionError("not enough memory for the image", ErrorKind::out_of_memory);
    Byte* memory = sheet.image.bits();
    std::vector<Byte> own_room;
    Byte* filtered = nullptr;
    if (header.interlaced) {
        try {
            own_room.resize(filtered_bytes);
        } catch (const std::bad_alloc&) {
            throw ConversionError("not enough memory for the image data", ErrorKind::out_of_memory);
        }
        filtered = own_room.data();
    } else {
        filtered = memory + room - filtered_bytes;
    }

    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    if (!inflater)
        throw ConversionError("not enough memory to inflate the image data", ErrorKind::out_of_memory);
    std::size_t used = 0;
    std::size_t made = 0;
    const libdeflate_result inflated = libdeflate_zlib_decompress_ex(inflater, parts.data.constData(),
        static_cast<std::size_t>(parts.data.size()), filtered, filtered_bytes, &used, &made);
    libdeflate_free_decompressor(inflater);
    if (inflated == LIBDEFLATE_INSUFFICIENT_SPACE)
        damaged("the image data is longer than the image");
    if (inflated != LIBDEFLATE_SUCCESS)
        damaged("the image data is damaged (it does not inflate)");
    if (made != filtered_bytes)
        damaged("the image data is cut short");
    if (used != static_cast<std::size_t>(parts.data.size()))
        damaged("the image data is followed by bytes that are not part of it");
    parts.data = QByteArray(); // given back before the rows are done

    const PngRowWriter writer(parts, sheet.image.format());
    std::vector<Byte> prior(header.row_bytes(header.width), 0);
    std::vector<Byte> raw(prior.size());
    const int step = header.filter_step();
    qint64 rows_done = 0;
    const qint64 rows_total = header.interlaced ? 7 * qint64{header.height} : qint64{header.height};
    const Byte* next = filtered;
    for (const PngPass& pass : png_passes(header)) {
        const quint32 columns = pass.columns(header.width);
        const quint32 rows = pass.rows(header.height);
        if (columns == 0 || rows == 0)
            continue;
        const std::size_t bytes = header.row_bytes(columns);
        std::fill(prior.begin(), prior.begin() + static_cast<std::ptrdiff_t>(bytes), Byte{0});
        for (quint32 r = 0; r < rows; ++r) {
            if (!unfilter_png_row(next, prior.data(), raw.data(), bytes, step))
                damaged("a row of the image data has an unknown filter");
            next += bytes + 1;
            writer.write(raw.data(), pass, columns, memory + stride * (pass.y0 + qint64{r} * pass.dy));
            if (rows_decoded && !header.interlaced)
                rows_decoded(sheet.image, static_cast<int>(r));
            std::swap(prior, raw);
            if (monitor && ++rows_done % 256 == 0)
                monitor->checkpoint(kReadingStage, rows_total + rows_done, 2 * rows_total);
        }
    }
    sheet.mapping = {};
    if (header.colour == PngColour::palette) {
        const QList<QRgb> table = colour_table(parts);
        check_indices(sheet.image, static_cast<int>(table.size()));
        sheet.image.setColorTable(table);
    } else if (format == QImage::Format_Indexed8) {
        sheet.image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)}); // two grey levels
    }
    if (metadata)
        take_metadata(sheet.image, *metadata);
    if (monitor)
        monitor->report(kReadingStage, 1, 1);
    return std::move(sheet.image);
}

} // namespace sprite
