/*
 * Turns frames of differing pixel formats into rows of R, G, B, A bytes. The constructors gather
 * the frames, their layout and, for formats of one byte a pixel, a table of converted colours;
 * reading changes none of these, so rows can be asked for in any order. A plain strip takes the
 * same row from each frame in turn, while a spaced, extruded or wrapped one first works out which
 * row of frames, and which line of it, the strip's row falls on. Both paths convert through
 * convert_row, and image() collects the rows into one picture.
 */
#include "strip_rows.h"

#include "core_errors.h"
#include "image_allocation.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sprite {
namespace {

// 0xAARRGGBB words to R, G, B, A bytes in memory; `opaque` sets alpha.
void argb_to_rgba(const QRgb* in, int count, std::uint8_t* out, bool opaque)
{
    const QRgb alpha = opaque ? 0xff000000u : 0u;
    for (int x = 0; x < count; ++x) {
        const QRgb p = in[x] | alpha;
        // Red and blue trade places so that a little-endian machine stores red first: 0xff112233
        // becomes 0xff332211, in memory 11 22 33 ff.
        const std::uint32_t swapped = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
        std::memcpy(out + 4 * x, &swapped, 4);
    }
}

// For formats of one byte a pixel: each byte's colour as Qt converts it,
// R, G, B, A in memory, found once by converting all 256 values.
std::vector<std::uint32_t> byte_colours(const QImage& image)
{
    const QImage::Format format = image.format();
    if (format != QImage::Format_Indexed8 && format != QImage::Format_Grayscale8 && format != QImage::Format_Alpha8)
        return {};
    QImage values(256, 1, format);
    if (format == QImage::Format_Indexed8)
        values.setColorTable(image.colorTable());
    for (int i = 0; i < 256; ++i)
        values.scanLine(0)[i] = static_cast<uchar>(i);
    const QImage argb = values.convertToFormat(QImage::Format_ARGB32);
    std::vector<std::uint32_t> colours(256);
    argb_to_rgba(reinterpret_cast<const QRgb*>(argb.constScanLine(0)), 256,
        reinterpret_cast<std::uint8_t*>(colours.data()), false);
    return colours;
}

void convert_row(const QImage& image, const std::vector<std::uint32_t>& colours, int y, std::uint8_t* out)
{
    const int width = image.width();
    const uchar* line = image.constScanLine(y);
    if (!colours.empty()) {
        for (int x = 0; x < width; ++x)
            std::memcpy(out + 4 * x, &colours[line[x]], 4);
        return;
    }
    switch (image.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_RGB32:
        argb_to_rgba(reinterpret_cast<const QRgb*>(line), width, out, image.format() == QImage::Format_RGB32);
        return;
    case QImage::Format_RGBA8888:
        std::memcpy(out, line, static_cast<size_t>(width) * 4);
        return;
    default:
        break;
    }
    // Other formats go through Qt's own conversion, one row at a time.
    QImage row(line, width, 1, image.bytesPerLine(), image.format());
    // The one-row wrapper starts without a colour table, so an indexed format such as Format_Mono
    // needs the image's own before converting.
    if (image.colorCount() > 0)
        row.setColorTable(image.colorTable());
    const QImage argb = row.convertToFormat(QImage::Format_ARGB32);
    argb_to_rgba(reinterpret_cast<const QRgb*>(argb.constScanLine(0)), width, out, false);
}

} // namespace

StripRows::StripRows(const QImage& image) : StripRows(FrameList{image}) { }

StripRows::StripRows(const FrameList& frames)
    : StripRows(frames, StripLayout(frames.empty() ? QSize() : frames.front().size(), static_cast<int>(frames.size())))
{ }

StripRows::StripRows(const FrameList& frames, const StripLayout& layout) : pieces_(frames), layout_(layout)
{
    // Frames cut from one sheet share its format and colour table: one
    // conversion of the 256 values serves them all.
    colours_.reserve(pieces_.size());
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const bool as_before = i > 0 && pieces_[i].format() == pieces_[i - 1].format()
            && pieces_[i].colorTable() == pieces_[i - 1].colorTable();
        colours_.push_back(as_before ? colours_.back() : byte_colours(pieces_[i]));
    }
}

void StripRows::read_row(int y, std::uint8_t* rgba) const
{
    if (!layout_.plain()) {
        read_laid_out_row(y, rgba);
        return;
    }
    // Without padding, extrusion or wrapping, the strip's row y is row y of each frame.
    const size_t piece_bytes = static_cast<size_t>(layout_.frame().width()) * 4;
    for (size_t i = 0; i < pieces_.size(); ++i)
        convert_row(pieces_[i], colours_[i], y, rgba + i * piece_bytes);
}

void StripRows::read_laid_out_row(int y, std::uint8_t* rgba) const
{
    // Clearing the whole row first leaves the padding, and the places a short last row does not
    // fill, transparent.
    std::memset(rgba, 0, static_cast<size_t>(width()) * 4);
    const int extrude = layout_.extrude();
    const int h = layout_.frame().height();
    const int w = layout_.frame().width();
    const int row = y / layout_.pitch_y();
    const int within = y % layout_.pitch_y();
    if (within >= h + 2 * extrude || w < 1 || h < 1)
        return; // padding between rows
    // Above and below the frame, its first and last rows repeated.
    const int frame_y = std::clamp(within - extrude, 0, h - 1);
    const int first = row * layout_.per_row();
    const int last = std::min(first + layout_.per_row(), static_cast<int>(pieces_.size()));
    for (int i = first; i < last; ++i) {
        std::uint8_t* out = rgba + static_cast<size_t>(i - first) * layout_.pitch_x() * 4;
        convert_row(pieces_[static_cast<size_t>(i)], colours_[static_cast<size_t>(i)], frame_y, out + extrude * 4);
        // Must follow the conversion, since both sides repeat the frame's converted edge pixels;
        // on the lines above and below the frame this fills the corners too.
        for (int x = 0; x < extrude; ++x) {
            std::memcpy(out + x * 4, out + extrude * 4, 4);
            std::memcpy(out + (extrude + w + x) * 4, out + (extrude + w - 1) * 4, 4);
        }
    }
}

QImage StripRows::image() const
{
    QImage strip = allocate_image(QSize(static_cast<int>(width()), height()), QImage::Format_RGBA8888);
    // An empty strip also gives a null image, so only one with a real width and height counts as
    // out of memory.
    if (strip.isNull() && width() > 0 && height() > 0)
        throw ConversionError("not enough memory for the strip", ErrorKind::out_of_memory);
    for (int y = 0; y < strip.height(); ++y)
        read_row(y, strip.scanLine(y));
    return strip;
}

} // namespace sprite
