// The checkerboard backdrop, and images drawn over it at a display size.

#include "checkerboard.h"

#include "image/image_allocation.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace sprite {
namespace {

constexpr int kCell = 10;
constexpr QRgb kGrey = 0xffccccccu;
constexpr QRgb kWhite = 0xffffffffu;

// Which band of cells coordinate `i` falls in, counted from 0, modulo 2; a
// cell is white where its column's and row's bands differ.
inline int band_parity(int i, int size)
{
    return (i / size) % 2;
}

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
inline quint32 div255(quint32 x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// Porter-Duff over onto an opaque backdrop.
inline QRgb over(QRgb src, QRgb backdrop)
{
    const quint32 a = qAlpha(src);
    if (a == 255)
        return src;
    if (a == 0)
        return backdrop;
    const quint32 rest = 255 - a;
    return qRgb(int(div255(qRed(src) * a + qRed(backdrop) * rest)),
        int(div255(qGreen(src) * a + qGreen(backdrop) * rest)), int(div255(qBlue(src) * a + qBlue(backdrop) * rest)));
}

} // namespace

QImage create_checkerboard(int w, int h, int size)
{
    size = std::max(size, 1);
    QImage board(std::max(w, 0), std::max(h, 0), QImage::Format_ARGB32);
    if (board.isNull())
        return board;
    board.fill(kGrey);
    for (int y = 0; y < h; y += size) {
        for (int x = 0; x < w; x += size) {
            if (band_parity(x, size) == band_parity(y, size))
                continue;
            const int right = std::min(x + size, w);
            for (int row = y; row < std::min(y + size, h); ++row)
                std::fill(reinterpret_cast<QRgb*>(board.scanLine(row)) + x,
                    reinterpret_cast<QRgb*>(board.scanLine(row)) + right, kWhite);
        }
    }
    return board;
}

QImage render_over_checkerboard(const QImage& image, QSize size)
{
    return render_over_checkerboard(image, size, QRect(QPoint(0, 0), size));
}

QImage render_over_checkerboard(const QImage& image, QSize size, const QRect& wanted)
{
    return render_over_checkerboard(image, size, wanted, QImage(), 0);
}

QImage render_over_checkerboard(
    const QImage& image, QSize size, const QRect& wanted, const QImage& underlay, int underlay_percent)
{
    const QRect region = wanted & QRect(QPoint(0, 0), size);
    if (image.isNull() || region.isEmpty())
        return {};
    const auto argb = [](const QImage& in) {
        const bool direct = in.format() == QImage::Format_ARGB32 || in.format() == QImage::Format_RGB32;
        return direct ? in : in.convertToFormat(QImage::Format_ARGB32);
    };
    const QImage source = argb(image);
    const bool under = !underlay.isNull() && underlay.size() == image.size() && underlay_percent > 0;
    const QImage beneath = under ? argb(underlay) : QImage();
    QImage shown = allocate_image(region.size(), QImage::Format_RGB32);
    if (shown.isNull() || source.isNull())
        return {};

    // Target coordinates are the whole render's: the source pixel and the
    // cell under a pixel do not depend on the region.
    const int w = size.width();
    const int h = size.height();
    const int left = region.left();
    const int top = region.top();
    // Spans of target columns that show one source column over one cell:
    // each span is blended once per row and then filled.
    struct Span {
        int start;
        int length;
        int source_x;
        int cell_parity;
    };
    std::vector<Span> spans;
    for (int x = left; x <= region.right(); ++x) {
        const int sx = nearest_source(x, source.width(), w);
        const int parity = band_parity(x, kCell);
        if (!spans.empty() && spans.back().source_x == sx && spans.back().cell_parity == parity)
            ++spans.back().length;
        else
            spans.push_back({x - left, 1, sx, parity});
    }
    const QRgb backdrop[2] = {kGrey, kWhite};

    uchar* const bits = shown.bits();
    const qsizetype stride = shown.bytesPerLine();
    int previous_sy = -1;
    int previous_parity = -1;
    for (int y = 0; y < region.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(bits + y * stride);
        const int sy = nearest_source(top + y, source.height(), h);
        const int row_parity = band_parity(top + y, kCell);
        // Zoomed frames repeat each row; a repeated row over the same band of cells is a copy.
        if (sy == previous_sy && row_parity == previous_parity) {
            std::memcpy(out, bits + (y - 1) * stride, static_cast<size_t>(region.width()) * sizeof(QRgb));
            continue;
        }
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        const auto* below = under ? reinterpret_cast<const QRgb*>(beneath.constScanLine(sy)) : nullptr;
        for (const Span& span : spans) {
            QRgb board = backdrop[span.cell_parity ^ row_parity];
            if (below) {
                const QRgb u = below[span.source_x];
                board = over(qRgba(qRed(u), qGreen(u), qBlue(u), (qAlpha(u) * underlay_percent + 50) / 100), board);
            }
            const QRgb pixel = over(in[span.source_x], board);
            if (span.length == 1)
                out[span.start] = pixel;
            else
                std::fill_n(out + span.start, span.length, pixel);
        }
        previous_sy = sy;
        previous_parity = row_parity;
    }
    return shown;
}

} // namespace sprite
