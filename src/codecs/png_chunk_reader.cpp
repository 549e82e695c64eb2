// PNG chunks as the decoder needs them, every kept chunk's checksum checked.

#include "png_chunk_reader.h"

#include "image/core_errors.h"
#include "jobs/job_monitor.h"
#include "reading_stage.h"

#include <QIODevice>

#include <libdeflate.h>

#include <algorithm>
#include <new>

namespace sprite {
namespace {

using Byte = std::uint8_t;

// The literal ends in a ninth, zero byte, which is why read() passes the length 8 itself.
constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
// libpng's default limit: wider or taller files fail there too.
constexpr quint32 kLargestSide = 1000000;
// Also the longest stretch read between two looks at a stop request.
constexpr qint64 kReadBlock = qint64{4} << 20;
// PLTE, the largest chunk besides the image data that matters to the pixels.
constexpr quint32 kLargestPalette = 3 * 256;
// Text or an ICC profile larger than this is skipped.
constexpr quint32 kLargestMetadata = quint32{16} << 20;

// The bytes 0, 0, 1, 2 give 258. Each is widened before its shift, so that a first byte of 128 or
// more does not run into the sign bit of an int.
quint32 big_endian(const Byte* p)
{
    return quint32{p[0]} << 24 | quint32{p[1]} << 16 | quint32{p[2]} << 8 | p[3];
}

[[noreturn]] void damaged(const QString& reason)
{
    throw ConversionError(reason.toStdString(), ErrorKind::damaged);
}

// Chunks whose contents Qt's reader puts into the image besides its pixels.
bool is_metadata(const QByteArray& type)
{
    for (const char* kind : {"gAMA", "cHRM", "sRGB", "iCCP", "tEXt", "zTXt", "iTXt", "pHYs", "oFFs"})
        if (type == kind)
            return true;
    return false;
}

bool depth_allowed(PngColour colour, int depth)
{
    switch (colour) {
    case PngColour::grey:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case PngColour::palette:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case PngColour::rgb:
    case PngColour::grey_alpha:
    case PngColour::rgba:
        return depth == 8 || depth == 16;
    }
    return false;
}

// Fills `header` as it checks, and the order matters: the colour type is checked before the cast
// to PngColour, and type, depth and size before stride() is used to work out the decoded bytes. A
// sheet over the limit throws here, before any image data is read.
void take_header(const QByteArray& body, PngHeader& header, qint64 decode_limit)
{
    if (body.size() != 13)
        damaged(QStringLiteral("the header (IHDR) is %1 bytes long, not 13").arg(body.size()));
    const auto* p = reinterpret_cast<const Byte*>(body.constData());
    header.width = big_endian(p);
    header.height = big_endian(p + 4);
    header.depth = p[8];
    const Byte colour = p[9];
    if (header.width == 0 || header.height == 0 || header.width > 0x7fffffffu || header.height > 0x7fffffffu)
        damaged(QStringLiteral("the header declares a size of %1 x %2").arg(header.width).arg(header.height));
    if (colour != 0 && colour != 2 && colour != 3 && colour != 4 && colour != 6)
        damaged(QStringLiteral("the header declares an unknown colour type %1").arg(colour));
    header.colour = static_cast<PngColour>(colour);
    if (!depth_allowed(header.colour, header.depth))
        damaged(
            QStringLiteral("the header declares %1 bits a sample for colour type %2").arg(header.depth).arg(colour));
    if (p[10] != 0 || p[11] != 0 || p[12] > 1)
        damaged(QStringLiteral("the header declares an unknown compression, filter or interlace method"));
    header.interlaced = p[12] == 1;
    if (header.width > kLargestSide || header.height > kLargestSide)
        damaged(QStringLiteral("the image is %1 x %2 pixels, more than %3 a side")
                    .arg(header.width)
                    .arg(header.height)
                    .arg(kLargestSide));
    const qint64 bytes = header.stride() * header.height;
    if (bytes > decode_limit)
        throw InputError(ErrorKind::over_memory_limit,
            QStringLiteral("the sheet needs %1 MiB decoded, more than the %2 MiB allowed")
                .arg(mib_needed(bytes))
                .arg(mib_allowed(decode_limit))
                .toStdString());
}

// A grey or RGB file's transparent colour, or a palette's alphas: false when
// the chunk does not fit the image (libpng then ignores it too).
bool take_transparency(const QByteArray& body, PngParts& parts)
{
    switch (parts.header.colour) {
    case PngColour::palette:
        // One alpha byte belongs to one palette entry of three bytes, so the palette must have
        // come first. A 12-byte palette has 4 entries: up to 4 alphas fit, a fifth refuses the
        // chunk.
        if (parts.palette.isEmpty() || body.isEmpty() || body.size() > parts.palette.size() / 3)
            return false;
        parts.alphas = body;
        return true;
    case PngColour::grey:
    case PngColour::rgb:
        // Each sample takes two bytes whatever the depth, so grey has 2 and RGB has 6.
        if (body.size() != (parts.header.colour == PngColour::grey ? 2 : 6))
            return false;
        parts.transparent = body;
        // Changes what format() and stride() return for this image, from one byte a pixel to four
        // for grey, so neither result should be kept from before this chunk.
        parts.header.transparent_colour = true;
        return true;
    case PngColour::grey_alpha:
    case PngColour::rgba:
        break;
    }
    return false;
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

// The format depends on `transparent_colour` as well as on the colour type, so it is final only
// once the chunks before the image data have been read. Grey of 1 bit gets an indexed image, other
// depths an 8-bit grey one.
QImage::Format PngHeader::format() const
{
    switch (colour) {
    case PngColour::grey:
        if (transparent_colour)
            return QImage::Format_ARGB32;
        return depth == 1 ? QImage::Format_Indexed8 : QImage::Format_Grayscale8;
    case PngColour::rgb:
        return transparent_colour ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    case PngColour::palette:
        return QImage::Format_Indexed8;
    case PngColour::grey_alpha:
    case PngColour::rgba:
        return QImage::Format_ARGB32;
    }
    return QImage::Format_ARGB32;
}

// Works on a copy with the depth set to 8 and no transparent colour: 1-bit grey gives Grayscale8
// instead of Indexed8, and RGB with a transparent colour gives RGB32 instead of ARGB32.
QImage::Format PngHeader::qt_format() const
{
    PngHeader plain = *this;
    plain.depth = 8;
    plain.transparent_colour = false;
    return plain.format();
}

// Rows are rounded up to whole 32-bit words: 5 pixels of 8 bits are 40 bits, which take two words,
// so 8 bytes. The width is widened first, so the product is not worked out in 32 bits on a 64-bit
// build.
qsizetype PngHeader::stride() const
{
    return (qsizetype{width} * QImage::toPixelFormat(format()).bitsPerPixel() + 31) / 32 * 4;
}

// Takes chunks from next_chunk() until IEND and checks their order, while next_chunk() checks each
// one's length, name and checksum. Image data is appended straight to `parts.data`, so whether
// that is empty tells if the image data has begun. Damage to a critical chunk throws; damage to
// another kept chunk only adds a warning.
PngParts PngChunkReader::read(qint64 decode_limit)
{
    if (file_.read(8) != QByteArray(kSignature, 8))
        damaged(QStringLiteral("not a PNG file (its signature is wrong)"));
    PngParts parts;
    // The file's size bounds the image data: one allocation, never copied
    // as it grows (pages the data does not reach are never touched).
    try {
        // Only a head start: if the memory is refused, next_chunk() grows the data as it goes and
        // reports a failure there.
        parts.data.reserve(file_.size() - file_.pos());
    } catch (const std::bad_alloc&) { }
    bool data_ended = false;
    for (bool first = true;; first = false) {
        QByteArray type;
        QByteArray body;
        const bool whole = next_chunk(type, body, parts.data);
        const bool is_data = type == "IDAT";
        // One test for two rules: the first chunk must be IHDR, and no later one may be. The other
        // branches can then rely on a filled header.
        if (first != (type == "IHDR"))
            damaged(first ? QStringLiteral("the file does not begin with its header (IHDR)")
                          : QStringLiteral("a second header (IHDR)"));
        if (!whole) {
            parts.warnings << QStringLiteral("the %1 chunk is damaged (its checksum is wrong) and was skipped")
                                  .arg(QString::fromLatin1(type));
            continue;
        }
        // In the order IDAT, IDAT, tEXt, IDAT, the tEXt chunk sets this and the last IDAT is
        // refused, since image data must be consecutive.
        if (!parts.data.isEmpty() && !is_data)
            data_ended = true;
        if (is_data) {
            if (data_ended)
                damaged(QStringLiteral("the image data (IDAT) is split by another chunk"));
            if (parts.header.colour == PngColour::palette && parts.palette.isEmpty())
                damaged(QStringLiteral("a palette image without its palette (PLTE)"));
        } else if (type == "IHDR") {
            take_header(body, parts.header, decode_limit);
        } else if (type == "PLTE") {
            // The depth limits the entries: 2 bits allow 4, so at most 12 bytes. Capping it at 8
            // keeps a 16-bit RGB file to 256 entries.
            if (!parts.palette.isEmpty() || !parts.data.isEmpty() || body.isEmpty() || body.size() % 3 != 0
                || body.size() / 3 > (1 << std::min(parts.header.depth, 8)))
                damaged(QStringLiteral("the palette (PLTE) is invalid"));
            if (parts.header.colour == PngColour::grey || parts.header.colour == PngColour::grey_alpha)
                damaged(QStringLiteral("a greyscale image with a palette (PLTE)"));
            parts.palette = body;
        } else if (type == "tRNS") {
            // take_transparency() stands last because it writes to `parts`; a repeated chunk, or
            // one after the image data, must not get that far.
            if (!parts.data.isEmpty() || !parts.alphas.isEmpty() || !parts.transparent.isEmpty()
                || !take_transparency(body, parts)) {
                parts.warnings << QStringLiteral(
                    "the transparency chunk (tRNS) does not fit the image and was skipped");
                continue;
            }
        } else if (type == "acTL") {
            // The animation chunk counts only when it stands before the image data.
            parts.animated = parts.data.isEmpty();
        } else if (type == "IEND") {
            // Leaves the loop, so whatever follows IEND in the file is not read.
            break;
        } else if (!(type[0] & 0x20)) {
            damaged(QStringLiteral("an unknown critical chunk (%1)").arg(QString::fromLatin1(type)));
        }
        // Kept in file order, on the side of the image data where they stood. The palette is kept
        // too but does not count as metadata.
        if (type == "PLTE" || is_metadata(type)) {
            parts.has_metadata = parts.has_metadata || is_metadata(type);
            (parts.data.isEmpty() ? parts.before_data : parts.after_data).emplace_back(type, body);
        }
    }
    if (parts.data.isEmpty())
        damaged(QStringLiteral("no image data (IDAT)"));
    return parts;
}

// The next chunk: IDAT contents are added to `data`, other contents go to
// `body` (kept only when small: the chunks that matter here are).
bool PngChunkReader::next_chunk(QByteArray& type, QByteArray& body, QByteArray& data)
{
    const auto cut_short
        = [] { throw ConversionError("the file is cut short: it ends before its image does", ErrorKind::cut_short); };
    Byte head[8];
    if (file_.read(reinterpret_cast<char*>(head), 8) != 8)
        cut_short();
    // Counts the contents alone; the checksum's 4 bytes are added wherever the end of the chunk
    // matters.
    const quint32 length = big_endian(head);
    // A length past the end of the file is damage, not a reason to allocate.
    if (length > 0x7fffffffu || (!file_.isSequential() && qint64{length} + 4 > file_.size() - file_.pos()))
        cut_short();
    type = QByteArray(reinterpret_cast<const char*>(head + 4), 4);
    // Must come before the test of bit 0x20 below, which tells upper from lower case only for
    // letters.
    for (const char c : type)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            damaged(QStringLiteral("a chunk has an invalid name"));
    // A capital first letter marks a chunk the image cannot do without: IDAT is critical, tEXt is
    // not.
    const bool critical = !(type[0] & 0x20);
    const bool kept = critical || type == "tRNS" || type == "acTL" || is_metadata(type);
    body.clear();
    if (!kept || (!critical && length > kLargestMetadata)) {
        // Skipped unread: nothing of such chunks reaches the image.
        if (!file_.seek(file_.pos() + qint64{length} + 4))
            cut_short();
        return true;
    }
    // Refused before its contents are read, so a large declared length costs no memory. The
    // palette's length is checked here for the same reason.
    if (type != "IDAT" && critical && type != "IHDR" && type != "PLTE" && type != "IEND")
        damaged(QStringLiteral("an unknown critical chunk (%1)").arg(QString::fromLatin1(type)));
    if (type == "PLTE" && length > kLargestPalette)
        damaged(QStringLiteral("the palette (PLTE) is invalid"));
    // Image data is added behind what earlier IDAT chunks left, from `start` on; other contents
    // begin at 0 in the cleared `body`.
    QByteArray& into = type == "IDAT" ? data : body;
    const qsizetype start = into.size();
    try {
        into.resize(start + static_cast<qsizetype>(length));
    } catch (const std::bad_alloc&) {
        throw ConversionError("not enough memory to read the image data", ErrorKind::out_of_memory);
    }
    // Contents of 10 MiB take three reads, of 4, 4 and 2 MiB, with a chance to stop before each.
    // An empty chunk skips the loop and goes on to its checksum.
    for (qint64 at = 0; at < length;) {
        const qint64 part = std::min<qint64>(kReadBlock, length - at);
        if (monitor_ && monitor_->stop_requested())
            throw JobCancelled();
        if (file_.read(into.data() + start + at, part) != part)
            cut_short();
        at += part;
        // Reading the file is the first half of the stage, the rows the second.
        if (monitor_)
            monitor_->report(kReadingStage, file_.pos(), 2 * std::max<qint64>(1, file_.size()));
    }
    Byte stored[4];
    if (file_.read(reinterpret_cast<char*>(stored), 4) != 4)
        cut_short();
    // The checksum covers the four bytes of the name and then the contents, but not the length, so
    // it starts at head + 4 and is carried on over the part just read.
    std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    crc = libdeflate_crc32(crc, into.constData() + start, length);
    if (crc == big_endian(stored))
        return true;
    if (critical)
        damaged(QStringLiteral("the %1 chunk is damaged (its checksum is wrong)").arg(QString::fromLatin1(type)));
    // Reached only by chunks that are not critical, so it is `body` that is emptied and the image
    // data stays as it was. The false result makes read() warn and go on.
    into.truncate(start);
    return false;
}

} // namespace sprite
