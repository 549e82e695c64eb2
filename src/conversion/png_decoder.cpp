// The fast path for common PNGs: libdeflate inflates all image data in one go, into the image's own memory.

#include "png_decoder.h"

#include "conversion_monitor.h"
#include "image_allocation.h"
#include "png_row_unfilter.h"

#include <QIODevice>
#include <QList>

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace sprite {
namespace {

using Byte = std::uint8_t;

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
// libpng's default limit, and so Qt's: wider or taller files fail there.
constexpr quint32 kLargestSide = 1000000;
constexpr qint64 kReadBlock = qint64{4} << 20;

enum Colour : Byte { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

quint32 big_endian(const Byte* p)
{
    return quint32{p[0]} << 24 | quint32{p[1]} << 16 | quint32{p[2]} << 8 | p[3];
}

struct Header {
    quint32 width = 0;
    quint32 height = 0;
    Colour colour = kGrey;

    int channels() const
    {
        switch (colour) {
        case kRgb:
            return 3;
        case kGreyAlpha:
            return 2;
        case kRgba:
            return 4;
        default:
            return 1;
        }
    }
    // What Qt's reader makes of each kind of file.
    QImage::Format format() const
    {
        switch (colour) {
        case kGrey:
            return QImage::Format_Grayscale8;
        case kRgb:
            return QImage::Format_RGB32;
        case kPalette:
            return QImage::Format_Indexed8;
        default:
            return QImage::Format_ARGB32;
        }
    }
};

// The parts of the file the image is made of.
struct Parts {
    Header header;
    QByteArray palette; // PLTE
    QByteArray alphas; // tRNS of a palette image
    QByteArray data; // all IDAT contents, in order
};

// Reads the file chunk by chunk, checking every checksum it keeps. Nothing
// when the file is not one this reader takes.
class ChunkReader {
public:
    ChunkReader(QIODevice& file, ConversionMonitor* monitor) : file_(file), monitor_(monitor) { }

    std::optional<Parts> read(qint64 decode_limit)
    {
        QByteArray signature = file_.read(8);
        if (signature != QByteArray(kSignature, 8))
            return {};
        Parts parts;
        // The file's size bounds the image data: one allocation, never copied
        // as it grows (pages the data does not reach are never touched).
        try {
            parts.data.reserve(file_.size() - file_.pos());
        } catch (const std::bad_alloc&) { }
        bool data_ended = false;
        for (bool first = true;; first = false) {
            QByteArray type;
            QByteArray body;
            if (!next_chunk(type, body, parts.data))
                return {};
            const bool is_data = type == "IDAT";
            if (first != (type == "IHDR"))
                return {};
            if (!parts.data.isEmpty() && !is_data)
                data_ended = true;
            if (is_data) {
                if (data_ended || parts.header.width == 0)
                    return {};
            } else if (type == "IHDR") {
                if (!take_header(body, parts.header, decode_limit))
                    return {};
            } else if (type == "PLTE") {
                if (!parts.palette.isEmpty() || !parts.data.isEmpty() || body.isEmpty() || body.size() % 3 != 0
                    || body.size() > 3 * 256)
                    return {};
                parts.palette = body;
            } else if (type == "tRNS") {
                // Qt turns a grey or RGB file's transparent colour into other formats.
                if (parts.header.colour != kPalette || parts.palette.isEmpty() || !parts.alphas.isEmpty()
                    || body.isEmpty() || body.size() > parts.palette.size() / 3 || !parts.data.isEmpty())
                    return {};
                parts.alphas = body;
            } else if (type == "IEND") {
                break;
            } else if (type == "gAMA" || type == "cHRM" || type == "sRGB" || type == "iCCP" || !(type[0] & 0x20)) {
                // A colour space of the file's own is Qt's to read; an unknown
                // critical chunk is an error there.
                return {};
            }
        }
        const bool palette_needed = parts.header.colour == kPalette;
        const bool palette_allowed = palette_needed || parts.header.colour == kRgb || parts.header.colour == kRgba;
        if (parts.data.isEmpty() || (palette_needed && parts.palette.isEmpty())
            || (!palette_allowed && !parts.palette.isEmpty()))
            return {};
        return parts;
    }

private:
    // The next chunk: IDAT contents are added to `data`, other contents go
    // to `body` (kept only when small: the chunks that matter here are).
    bool next_chunk(QByteArray& type, QByteArray& body, QByteArray& data)
    {
        Byte head[8];
        if (file_.read(reinterpret_cast<char*>(head), 8) != 8)
            return false;
        const quint32 length = big_endian(head);
        // A length past the end of the file is damage, not a reason to allocate.
        if (length > 0x7fffffffu || file_.isSequential() || qint64{length} + 4 > file_.size() - file_.pos())
            return false;
        type = QByteArray(reinterpret_cast<const char*>(head + 4), 4);
        for (const char c : type)
            if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
                return false;
        const bool kept = type == "IDAT" || type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "IEND";
        if (!kept) {
            // Skipped unread: Qt's reader ignores what such chunks hold.
            body.clear();
            return file_.seek(file_.pos() + qint64{length} + 4);
        }
        QByteArray& into = type == "IDAT" ? data : body;
        if (&into == &body)
            body.clear();
        const qsizetype start = into.size();
        if (length > 3 * 256 + 13 && &into == &body)
            return false;
        try {
            into.resize(start + static_cast<qsizetype>(length));
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (qint64 at = 0; at < length;) {
            const qint64 part = std::min<qint64>(kReadBlock, length - at);
            if (monitor_ && monitor_->stop_requested())
                throw ConversionCancelled();
            if (file_.read(into.data() + start + at, part) != part)
                return false;
            at += part;
            // Reading the file is the first half of the stage, the rows the second.
            if (monitor_)
                monitor_->report(ConversionStage::reading, file_.pos(), 2 * std::max<qint64>(1, file_.size()));
        }
        Byte stored[4];
        if (file_.read(reinterpret_cast<char*>(stored), 4) != 4)
            return false;
        std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
        crc = libdeflate_crc32(crc, into.constData() + start, length);
        return crc == big_endian(stored);
    }

    static bool take_header(const QByteArray& body, Header& header, qint64 decode_limit)
    {
        if (body.size() != 13)
            return false;
        const auto* p = reinterpret_cast<const Byte*>(body.constData());
        header.width = big_endian(p);
        header.height = big_endian(p + 4);
        const Byte depth = p[8];
        const Byte colour = p[9];
        const bool known
            = colour == kGrey || colour == kRgb || colour == kPalette || colour == kGreyAlpha || colour == kRgba;
        if (header.width == 0 || header.height == 0 || header.width > kLargestSide || header.height > kLargestSide
            || depth != 8 || !known || p[10] != 0 || p[11] != 0 || p[12] != 0)
            return false;
        header.colour = static_cast<Colour>(colour);
        const qint64 stride
            = (qint64{header.width} * QImage::toPixelFormat(header.format()).bitsPerPixel() + 31) / 32 * 4;
        return stride * header.height <= decode_limit;
    }

    QIODevice& file_;
    ConversionMonitor* monitor_;
};

// Qt's colour table for a palette file: opaque but for the tRNS entries.
QList<QRgb> colour_table(const Parts& parts)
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
void convert_row(const Byte* __restrict raw, Byte* __restrict line, std::size_t width, Colour colour)
{
    // ARGB32 and RGB32 lie in memory as B, G, R, A on little-endian machines
    // and A, R, G, B on others: one 32-bit word per pixel either way.
    auto* pixels = reinterpret_cast<QRgb*>(line);
    switch (colour) {
    case kRgba:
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
    case kRgb:
        for (std::size_t x = 0; x < width; ++x)
            pixels[x] = qRgb(raw[3 * x], raw[3 * x + 1], raw[3 * x + 2]);
        break;
    case kGreyAlpha:
        for (std::size_t x = 0; x < width; ++x)
            pixels[x] = qRgba(raw[2 * x], raw[2 * x], raw[2 * x], raw[2 * x + 1]);
        break;
    default:
        std::memcpy(line, raw, width);
    }
}

} // namespace

std::optional<QImage> PngDecoder::decode(QIODevice& file, qint64 decode_limit, ConversionMonitor* monitor)
{
    std::optional<Parts> parts = ChunkReader(file, monitor).read(decode_limit);
    if (!parts)
        return {};
    const Header& header = parts->header;
    const auto row_bytes = static_cast<std::size_t>(header.width) * static_cast<std::size_t>(header.channels());
    const std::size_t filtered_bytes = (row_bytes + 1) * header.height;
    const QImage::Format format = header.format();
    const QSize size(static_cast<int>(header.width), static_cast<int>(header.height));

    // The filtered rows go at the end of the image's memory, and each row
    // is turned into pixels at the front: no pixel row reaches into the
    // filtered rows not yet read, whether pixel rows are longer or shorter.
    const qsizetype stride = (qsizetype{header.width} * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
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
            monitor->checkpoint(ConversionStage::reading, header.height + qint64{y}, 2 * qint64{header.height});
    }
    sheet.mapping = {};
    if (header.colour == kPalette) {
        const QList<QRgb> table = colour_table(*parts);
        mend_indices_past_the_table(sheet.image, static_cast<int>(table.size()));
        sheet.image.setColorTable(table);
    }
    if (monitor)
        monitor->report(ConversionStage::reading, 1, 1);
    return std::move(sheet.image);
}

} // namespace sprite
