// PNG chunks as the fast decoder needs them, every checksum checked.

#include "png_chunk_reader.h"

#include "jobs/job_monitor.h"
#include "reading_stage.h"

#include <QIODevice>

#include <libdeflate.h>

#include <algorithm>
#include <new>

namespace sprite {
namespace {

using Byte = std::uint8_t;

constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
// libpng's default limit, and so Qt's: wider or taller files fail there.
constexpr quint32 kLargestSide = 1000000;
constexpr qint64 kReadBlock = qint64{4} << 20;
// PLTE, the largest chunk besides the image data that matters to the pixels.
constexpr quint32 kLargestPalette = 3 * 256;
// Text or an ICC profile larger than this is left to Qt's reader.
constexpr quint32 kLargestMetadata = quint32{16} << 20;

quint32 big_endian(const Byte* p)
{
    return quint32{p[0]} << 24 | quint32{p[1]} << 16 | quint32{p[2]} << 8 | p[3];
}

// Chunks whose contents Qt's reader puts into the image besides its pixels.
bool is_metadata(const QByteArray& type)
{
    for (const char* kind : {"gAMA", "cHRM", "sRGB", "iCCP", "tEXt", "zTXt", "iTXt", "pHYs", "oFFs"})
        if (type == kind)
            return true;
    return false;
}

bool take_header(const QByteArray& body, PngHeader& header, qint64 decode_limit)
{
    if (body.size() != 13)
        return false;
    const auto* p = reinterpret_cast<const Byte*>(body.constData());
    header.width = big_endian(p);
    header.height = big_endian(p + 4);
    const Byte depth = p[8];
    const auto colour = static_cast<PngColour>(p[9]);
    const bool known = colour == PngColour::grey || colour == PngColour::rgb || colour == PngColour::palette
        || colour == PngColour::grey_alpha || colour == PngColour::rgba;
    if (header.width == 0 || header.height == 0 || header.width > kLargestSide || header.height > kLargestSide
        || depth != 8 || !known || p[10] != 0 || p[11] != 0 || p[12] != 0)
        return false;
    header.colour = colour;
    return header.stride() * header.height <= decode_limit;
}

} // namespace

int PngHeader::channels() const
{
    switch (colour) {
    case PngColour::rgb:
        return 3;
    case PngColour::grey_alpha:
        return 2;
    case PngColour::rgba:
        return 4;
    case PngColour::grey:
    case PngColour::palette:
        return 1;
    }
    return 1;
}

QImage::Format PngHeader::format() const
{
    switch (colour) {
    case PngColour::grey:
        return QImage::Format_Grayscale8;
    case PngColour::rgb:
        return QImage::Format_RGB32;
    case PngColour::palette:
        return QImage::Format_Indexed8;
    case PngColour::grey_alpha:
    case PngColour::rgba:
        return QImage::Format_ARGB32;
    }
    return QImage::Format_ARGB32;
}

qsizetype PngHeader::stride() const
{
    return (qsizetype{width} * QImage::toPixelFormat(format()).bitsPerPixel() + 31) / 32 * 4;
}

std::optional<PngParts> PngChunkReader::read(qint64 decode_limit)
{
    QByteArray signature = file_.read(8);
    if (signature != QByteArray(kSignature, 8))
        return {};
    PngParts parts;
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
            if (!parts.palette.isEmpty() || !parts.data.isEmpty() || body.isEmpty() || body.size() % 3 != 0)
                return {}; // (next_chunk refused one over 256 entries)
            parts.palette = body;
        } else if (type == "tRNS") {
            // Qt turns a grey or RGB file's transparent colour into other formats.
            if (parts.header.colour != PngColour::palette || parts.palette.isEmpty() || !parts.alphas.isEmpty()
                || body.isEmpty() || body.size() > parts.palette.size() / 3 || !parts.data.isEmpty())
                return {};
            parts.alphas = body;
        } else if (type == "IEND") {
            break;
        } else if (!(type[0] & 0x20)) {
            return {}; // an unknown critical chunk: an error there
        }
        if (type == "PLTE" || type == "tRNS" || is_metadata(type)) {
            parts.has_metadata = parts.has_metadata || is_metadata(type);
            (parts.data.isEmpty() ? parts.before_data : parts.after_data).emplace_back(type, body);
        }
    }
    const bool palette_needed = parts.header.colour == PngColour::palette;
    const bool palette_allowed
        = palette_needed || parts.header.colour == PngColour::rgb || parts.header.colour == PngColour::rgba;
    if (parts.data.isEmpty() || (palette_needed && parts.palette.isEmpty())
        || (!palette_allowed && !parts.palette.isEmpty()))
        return {};
    return parts;
}

// The next chunk: IDAT contents are added to `data`, other contents go to
// `body` (kept only when small: the chunks that matter here are).
bool PngChunkReader::next_chunk(QByteArray& type, QByteArray& body, QByteArray& data)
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
    const bool kept
        = type == "IDAT" || type == "IHDR" || type == "PLTE" || type == "tRNS" || type == "IEND" || is_metadata(type);
    if (!kept) {
        // Skipped unread: Qt's reader ignores what such chunks hold.
        body.clear();
        return file_.seek(file_.pos() + qint64{length} + 4);
    }
    QByteArray& into = type == "IDAT" ? data : body;
    if (&into == &body)
        body.clear();
    const qsizetype start = into.size();
    if (&into == &body && length > (is_metadata(type) ? kLargestMetadata : kLargestPalette))
        return false;
    try {
        into.resize(start + static_cast<qsizetype>(length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (qint64 at = 0; at < length;) {
        const qint64 part = std::min<qint64>(kReadBlock, length - at);
        if (monitor_ && monitor_->stop_requested())
            throw JobCancelled();
        if (file_.read(into.data() + start + at, part) != part)
            return false;
        at += part;
        // Reading the file is the first half of the stage, the rows the second.
        if (monitor_)
            monitor_->report(kReadingStage, file_.pos(), 2 * std::max<qint64>(1, file_.size()));
    }
    Byte stored[4];
    if (file_.read(reinterpret_cast<char*>(stored), 4) != 4)
        return false;
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    crc = libdeflate_crc32(crc, into.constData() + start, length);
    return crc == big_endian(stored);
}

} // namespace sprite
