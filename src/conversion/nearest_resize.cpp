// Nearest-neighbour scaling: whole pixels copied, never blended.

#include "nearest_resize.h"

#include "image/core_errors.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace sprite {
namespace {

// The source pixel under each target pixel's centre, in exact integer arithmetic.
std::vector<int> centres(int in_len, int out_len)
{
    // Going from 2 to 4 pixels gives 0, 0, 1, 1; from 4 to 2 gives 1, 3. As 2 * out + 1 is less
    // than 2 * out_len, the result stays below in_len without a clamp. The 2LL keeps the products
    // from overflowing int.
    std::vector<int> at(static_cast<size_t>(out_len));
    for (int out = 0; out < out_len; ++out)
        at[static_cast<size_t>(out)] = static_cast<int>((2LL * out + 1) * in_len / (2LL * out_len));
    return at;
}

// `Pixel` only sets how many bytes move, so it must match the depth of both images.
template <typename Pixel>
void copy_rows(const QImage& in, QImage& out, const std::vector<int>& xs, const std::vector<int>& ys)
{
    for (int y = 0; y < out.height(); ++y) {
        const auto* from = reinterpret_cast<const Pixel*>(in.constScanLine(ys[static_cast<size_t>(y)]));
        auto* to = reinterpret_cast<Pixel*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            std::memcpy(to + x, from + xs[static_cast<size_t>(x)], sizeof(Pixel));
    }
}

// A pixel of `Bytes` bytes, copied as one.
template <int Bytes> struct Packed {
    // A byte array has no padding, so pointer steps over 3-byte pixels land correctly.
    std::uint8_t bytes[Bytes];
};

} // namespace

QImage nearest_resized(const QImage& image, QSize to)
{
    if (image.size() == to)
        return image;
    QImage out(to, image.format());
    if (out.isNull())
        throw ConversionError("not enough memory to resize the frames", ErrorKind::out_of_memory);
    // Indexed pixels are copied as indices, which mean nothing without their table.
    out.setColorTable(image.colorTable());
    const std::vector<int> xs = centres(image.width(), to.width());
    const std::vector<int> ys = centres(image.height(), to.height());
    // Depth alone decides, since no channel is interpreted.
    switch (image.depth()) {
    case 8:
        copy_rows<std::uint8_t>(image, out, xs, ys);
        break;
    case 16:
        copy_rows<std::uint16_t>(image, out, xs, ys);
        break;
    case 24:
        copy_rows<Packed<3>>(image, out, xs, ys);
        break;
    case 32:
        copy_rows<std::uint32_t>(image, out, xs, ys);
        break;
    case 64:
        copy_rows<std::uint64_t>(image, out, xs, ys);
        break;
    case 96:
        copy_rows<Packed<12>>(image, out, xs, ys);
        break;
    case 128:
        copy_rows<Packed<16>>(image, out, xs, ys);
        break;
    // Several pixels share a byte here, so pixelIndex and setPixel pick out the bits in the
    // format's own order.
    default: // 1-bit layouts, indexed, pixel by pixel
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x)
                out.setPixel(x, y, image.pixelIndex(xs[static_cast<size_t>(x)], ys[static_cast<size_t>(y)]));
    }
    return out;
}

} // namespace sprite
