#include "content_box.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sprite {
namespace {

// Scans rows from the top and the bottom for the first content, then only
// the margins left and right of the box found so far, so a frame whose
// content spans it is read about once.
template <typename IsContent> std::optional<QRect> scan_box(const QImage& image, IsContent is_content)
{
    const int w = image.width();
    const int h = image.height();
    auto row_has_content = [&](int y, int from, int to) {
        for (int x = from; x < to; ++x)
            if (is_content(y, x))
                return true;
        return false;
    };
    int top = 0;
    while (top < h && !row_has_content(top, 0, w))
        ++top;
    if (top == h)
        return std::nullopt;
    int bottom = h;
    while (!row_has_content(bottom - 1, 0, w))
        --bottom;
    int left = w;
    int right = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < left; ++x)
            if (is_content(y, x)) {
                left = x;
                break;
            }
        for (int x = w - 1; x >= right; --x)
            if (is_content(y, x)) {
                right = x + 1;
                break;
            }
    }
    return QRect(left, top, right - left, bottom - top);
}

template <typename Sample> std::optional<QRect> box_of_samples(const QImage& image, int channels, std::uint64_t mask)
{
    // `mask` selects, per channel, the samples that decide (bit c for channel c).
    return scan_box(image, [&](int y, int x) {
        const auto* px = reinterpret_cast<const Sample*>(image.constScanLine(y)) + static_cast<size_t>(x) * channels;
        for (int c = 0; c < channels; ++c)
            if ((mask >> c & 1) && px[c] != 0)
                return true;
        return false;
    });
}

std::optional<QRect> box_of_words(const QImage& image, std::uint32_t mask)
{
    return scan_box(image,
        [&](int y, int x) { return (reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x] & mask) != 0; });
}

// Index images decide through a table: alpha of the entry when the palette
// has alpha, else the index itself.
std::vector<bool> indexed_content(const QImage& image)
{
    const QList<QRgb> table = image.colorTable();
    const bool alpha = image.hasAlphaChannel();
    std::vector<bool> content(256, false);
    for (int i = 0; i < 256; ++i)
        content[i] = alpha ? (i < table.size() && qAlpha(table[i]) != 0) : i != 0;
    return content;
}

} // namespace

std::optional<QRect> content_box(const QImage& frame)
{
    if (frame.isNull())
        return std::nullopt;
    switch (frame.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return box_of_words(frame, 0xff000000u);
    case QImage::Format_RGB32:
        return box_of_words(frame, 0x00ffffffu);
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return box_of_samples<std::uint8_t>(frame, 4, 0b1000);
    case QImage::Format_RGBX8888:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
        return box_of_samples<std::uint8_t>(frame, frame.depth() / 8, 0b0111);
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8:
        return box_of_samples<std::uint8_t>(frame, 1, 0b1);
    case QImage::Format_Grayscale16:
        return box_of_samples<std::uint16_t>(frame, 1, 0b1);
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
        return box_of_samples<std::uint16_t>(frame, 4, 0b1000);
    case QImage::Format_RGBX64:
        return box_of_samples<std::uint16_t>(frame, 4, 0b0111);
    case QImage::Format_Indexed8: {
        const std::vector<bool> content = indexed_content(frame);
        return scan_box(frame, [&](int y, int x) { return content[frame.constScanLine(y)[x]]; });
    }
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        const std::vector<bool> content = indexed_content(frame);
        return scan_box(frame, [&](int y, int x) { return content[frame.pixelIndex(x, y)]; });
    }
    default: {
        // Rarer layouts: a conversion that keeps zero as zero and alpha as alpha.
        const bool alpha = frame.hasAlphaChannel();
        return content_box(frame.convertToFormat(alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64));
    }
    }
}

} // namespace sprite
