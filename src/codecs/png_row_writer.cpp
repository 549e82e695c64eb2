// PNG rows, once unfiltered, as the image's 8-bit pixels; the passes of an interlaced file.

#include "png_row_writer.h"

namespace sprite {
namespace {

using Byte = std::uint8_t;

constexpr PngPass kWhole[] = {{0, 0, 1, 1}};
// Each entry is x0, y0, dx, dy, in the order the passes are stored. A small image can leave a pass
// empty: at width 4 the second pass, starting at x 4, has no columns.
constexpr PngPass kAdam7[]
    = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

} // namespace

// The span points at arrays with static storage, so it stays valid after the call.
std::span<const PngPass> png_passes(const PngHeader& header)
{
    if (header.interlaced)
        return kAdam7;
    return kWhole;
}

std::size_t png_filtered_size(const PngHeader& header)
{
    std::size_t bytes = 0;
    for (const PngPass& pass : png_passes(header)) {
        const quint32 columns = pass.columns(header.width);
        const quint32 rows = pass.rows(header.height);
        // A pass without columns stores no filter bytes either. In a 1 x 1 image the second pass
        // has 0 columns but 1 row, and would otherwise add a byte.
        if (columns > 0 && rows > 0)
            bytes += (header.row_bytes(columns) + 1) * rows;
    }
    return bytes;
}

// Only a reference to the header is kept, so `parts` must outlive the writer. `common_` is
// computed from `header_`, which must therefore stay declared before it.
PngRowWriter::PngRowWriter(const PngParts& parts, QImage::Format format)
    : header_(parts.header)
    , format_(format)
    , common_(!header_.interlaced && header_.depth == 8 && !header_.transparent_colour)
{
    // Read as unsigned bytes, high byte first, so that values from 0x80 up are not sign-extended:
    // 0x01 0x2C gives 300.
    const auto* t = reinterpret_cast<const Byte*>(parts.transparent.constData());
    for (qsizetype i = 0; i + 1 < parts.transparent.size(); i += 2)
        transparent_[i / 2] = std::uint32_t{t[i]} << 8 | t[i + 1];
}

// Touches only the pixels belonging to `pass`, so successive passes can fill the same line.
// Picking the line for the row is left to the caller.
void PngRowWriter::write(const Byte* raw, const PngPass& pass, quint32 columns, Byte* line) const
{
    if (common_) {
        convert_common_row(raw, line, columns, header_.colour);
        return;
    }
    const int channels = header_.channels();
    auto* pixels = reinterpret_cast<QRgb*>(line);
    for (quint32 i = 0; i < columns; ++i) {
        // With x0 = 4 and dx = 8, columns 0, 1 and 2 land on pixels 4, 12 and 20.
        const std::size_t x = pass.x0 + std::size_t{i} * pass.dx;
        const std::size_t k = std::size_t{i} * channels;
        switch (header_.colour) {
        case PngColour::palette:
            // An index is stored unscaled, since `level` would make it point at another colour.
            line[x] = static_cast<Byte>(sample(raw, k));
            break;
        case PngColour::grey: {
            const unsigned v = sample(raw, k);
            if (format_ == QImage::Format_Indexed8)
                line[x] = static_cast<Byte>(v);
            else if (format_ == QImage::Format_Grayscale8)
                line[x] = level(v);
            else
                pixels[x] = qRgba(level(v), level(v), level(v), v == transparent_[0] ? 0 : 255);
            break;
        }
        case PngColour::rgb: {
            const unsigned r8 = sample(raw, k), g8 = sample(raw, k + 1), b8 = sample(raw, k + 2);
            // Compared before scaling, because 16-bit samples 256 and 257 both become level 1 but
            // only one of them can be the transparent colour.
            const bool clear
                = header_.transparent_colour && r8 == transparent_[0] && g8 == transparent_[1] && b8 == transparent_[2];
            pixels[x] = qRgba(level(r8), level(g8), level(b8), clear ? 0 : 255);
            break;
        }
        case PngColour::grey_alpha: {
            const Byte g = level(sample(raw, k));
            pixels[x] = qRgba(g, g, g, level(sample(raw, k + 1)));
            break;
        }
        case PngColour::rgba:
            pixels[x] = qRgba(
                level(sample(raw, k)), level(sample(raw, k + 1)), level(sample(raw, k + 2)), level(sample(raw, k + 3)));
            break;
        }
    }
}

unsigned PngRowWriter::sample(const Byte* raw, std::size_t k) const
{
    switch (header_.depth) {
    case 16:
        return unsigned{raw[2 * k]} << 8 | raw[2 * k + 1];
    case 8:
        return raw[k];
    default: {
        const std::size_t bit = k * static_cast<std::size_t>(header_.depth);
        // The leftmost sample sits in the highest bits. At depth 2, k = 5 starts at bit 10, so
        // byte 1 is shifted right by 4.
        const int shift = 8 - header_.depth - static_cast<int>(bit % 8);
        return (raw[bit / 8] >> shift) & ((1u << header_.depth) - 1);
    }
    }
}

std::uint8_t PngRowWriter::level(unsigned v) const
{
    if (header_.depth == 16)
        return static_cast<Byte>((v * 255 + 32767) / 65535);
    if (header_.depth == 8)
        return static_cast<Byte>(v);
    // The divisor is 1, 3 or 15 for depths 1, 2 and 4, each dividing 255 exactly: at depth 2,
    // sample 2 becomes 170.
    return static_cast<Byte>(v * 255 / ((1u << header_.depth) - 1));
}

void PngRowWriter::convert_common_row(
    const Byte* __restrict raw, Byte* __restrict line, std::size_t width, PngColour colour)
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
            // Copied because `raw` need not be aligned for a word. Bytes 11 22 33 44 (hex) load as
            // 0x44332211 and leave as 0x44112233.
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
        // One byte a pixel on both sides, so the row is copied as it stands.
        std::memcpy(line, raw, width);
    }
}

} // namespace sprite
