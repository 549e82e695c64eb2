#include "fitted_copy.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sprite {
namespace {

// `image` (32-bit ARGB, premultiplied or not, or RGB32) reduced by `factor`
// in each direction, each pixel the average of its block in premultiplied
// terms; a partial block at the right or bottom averages what it has.
QImage reduced_by_blocks(const QImage& image, int factor)
{
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    const int w = (image.width() + factor - 1) / factor;
    const int h = (image.height() + factor - 1) / factor;
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    std::vector<std::uint64_t> sums(static_cast<size_t>(w) * 4);
    for (int by = 0; by < h; ++by) {
        std::fill(sums.begin(), sums.end(), 0);
        const int top = by * factor;
        const int bottom = std::min(image.height(), top + factor);
        for (int y = top; y < bottom; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = line[x];
                const std::uint64_t a = static_cast<std::uint64_t>(qAlpha(p));
                std::uint64_t* s = &sums[static_cast<size_t>(x / factor) * 4];
                s[0] += a;
                if (premultiplied) {
                    s[1] += static_cast<std::uint64_t>(qRed(p));
                    s[2] += static_cast<std::uint64_t>(qGreen(p));
                    s[3] += static_cast<std::uint64_t>(qBlue(p));
                } else {
                    s[1] += static_cast<std::uint64_t>(qRed(p)) * a;
                    s[2] += static_cast<std::uint64_t>(qGreen(p)) * a;
                    s[3] += static_cast<std::uint64_t>(qBlue(p)) * a;
                }
            }
        }
        auto* out_line = reinterpret_cast<QRgb*>(out.scanLine(by));
        for (int bx = 0; bx < w; ++bx) {
            const int width = std::min(image.width(), (bx + 1) * factor) - bx * factor;
            const std::uint64_t n = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bottom - top);
            const std::uint64_t* s = &sums[static_cast<size_t>(bx) * 4];
            // Colour sums are premultiplied already, or weighted by alpha (255 × premultiplied).
            const std::uint64_t scale = premultiplied ? n : n * 255;
            const auto channel = [&](std::uint64_t sum) { return static_cast<int>((sum + scale / 2) / scale); };
            out_line[bx] = qRgba(channel(s[1]), channel(s[2]), channel(s[3]), static_cast<int>((s[0] + n / 2) / n));
        }
    }
    return out;
}

} // namespace

QImage fitted_copy(const QImage& image, int side)
{
    if (image.isNull() || side < 1)
        return {};
    const int longest = std::max(image.width(), image.height());
    if (longest <= side)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage source = image;
    const QImage::Format format = image.format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied
        && format != QImage::Format_RGB32)
        source = image.convertToFormat(QImage::Format_ARGB32);
    // The whole blocks that keep the copy at least `side` long, then the rest smoothly.
    const int factor = longest / side;
    QImage reduced = factor > 1 ? reduced_by_blocks(source, factor) : source;
    if (std::max(reduced.width(), reduced.height()) > side)
        reduced = reduced.scaled(QSize(side, side), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return reduced.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace sprite
