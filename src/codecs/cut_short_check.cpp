// Files that end before their first image does, told by their own structure.

#include "cut_short_check.h"

#include "byte_order.h"

#include <cstdlib>

namespace sprite {
namespace {

bool bmp_cut_short(QIODevice& file)
{
    const QByteArray head = file.peek(54);
    if (head.size() < 26 || !head.startsWith("BM"))
        return false;
    const qint64 pixels_at = little_endian(head, 10, 4);
    const quint32 header_size = little_endian(head, 14, 4);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bits = 0;
    quint32 compression = 0;
    quint32 image_size = 0;
    if (header_size == 12) {
        width = little_endian(head, 18, 2);
        height = little_endian(head, 20, 2);
        bits = little_endian(head, 24, 2);
    } else if (header_size >= 40 && head.size() >= 38) {
        width = static_cast<qint32>(little_endian(head, 18, 4));
        height = std::llabs(static_cast<qint32>(little_endian(head, 22, 4)));
        bits = little_endian(head, 28, 2);
        compression = little_endian(head, 30, 4);
        image_size = little_endian(head, 34, 4);
    } else {
        return false;
    }
    if (width <= 0 || height <= 0 || bits == 0 || bits > 32)
        return false;
    const qint64 room = file.size() - pixels_at;
    if (compression == 0 || compression == 3 || compression == 6) { // rows as they are
        // Compared row by row: a header's width times its height may pass any integer.
        const qint64 row_bytes = (width * bits + 31) / 32 * 4;
        return room < 0 || height > room / row_bytes;
    }
    if (compression == 1 || compression == 2) // run lengths: the size the header gives
        return image_size > 0 && room < qint64{image_size};
    return false;
}

// Walks a GIF's blocks to the end of its first image.
bool gif_cut_short(QIODevice& file)
{
    const QByteArray bytes = file.peek(file.size());
    if (bytes.size() < 13 || !bytes.startsWith("GIF"))
        return false;
    qsizetype at = 13;
    const auto table = [](quint8 flags) { return (flags & 0x80) ? 3 * (qsizetype{2} << (flags & 7)) : 0; };
    at += table(quint8(bytes[10]));
    // Sub-blocks: a size byte, that many bytes, until a size of 0.
    const auto skip_sub_blocks = [&]() {
        while (at < bytes.size()) {
            const quint8 length = quint8(bytes[at++]);
            if (length == 0)
                return true;
            at += length;
        }
        return false;
    };
    while (at < bytes.size()) {
        const quint8 kind = quint8(bytes[at++]);
        if (kind == 0x21) { // an extension: its label, then its sub-blocks
            ++at;
            if (!skip_sub_blocks())
                return true;
        } else if (kind == 0x2c) { // the first image
            if (at + 9 > bytes.size())
                return true;
            at += 9 + table(quint8(bytes[at + 8]));
            ++at; // the LZW code size
            return at > bytes.size() || !skip_sub_blocks();
        } else {
            return false; // the trailer, or damage its reader names
        }
    }
    return true;
}

// A JPEG's segments are walked to its first scan; its end marker must follow.
bool jpeg_cut_short(QIODevice& file)
{
    const QByteArray bytes = file.peek(file.size());
    if (bytes.size() < 4 || quint8(bytes[0]) != 0xff || quint8(bytes[1]) != 0xd8)
        return false;
    qsizetype at = 2;
    while (true) {
        while (at < bytes.size() && quint8(bytes[at]) == 0xff)
            ++at; // fill bytes
        if (at >= bytes.size())
            return true;
        const quint8 marker = quint8(bytes[at++]);
        if (marker == 0xd9)
            return false; // an end before any scan: its reader says what is wrong
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7))
            continue; // markers without a length
        if (at + 2 > bytes.size())
            return true;
        const qsizetype length = quint8(bytes[at]) << 8 | quint8(bytes[at + 1]);
        if (marker == 0xda) {
            // In the coded data a 0xff byte is followed by 0 or a restart
            // marker: the first 0xff 0xd9 after the first scan is the end.
            return bytes.indexOf(QByteArrayView("\xff\xd9", 2), at + length) < 0;
        }
        at += length;
    }
}

bool webp_cut_short(QIODevice& file)
{
    const QByteArray head = file.peek(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WEBP")
        return false;
    return file.size() < qint64{little_endian(head, 4, 4)} + 8;
}

} // namespace

bool is_cut_short(QIODevice& file, const QByteArray& format)
{
    if (format == "bmp")
        return bmp_cut_short(file);
    if (format == "gif")
        return gif_cut_short(file);
    if (format == "jpeg" || format == "jpg")
        return jpeg_cut_short(file);
    if (format == "webp")
        return webp_cut_short(file);
    return false;
}

} // namespace sprite
