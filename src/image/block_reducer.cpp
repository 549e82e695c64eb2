/*
 * Averages a picture block by block while holding only one row of running sums, four per output
 * column (alpha, red, green, blue). Each added row goes into those sums; the row that completes a
 * block, or the picture's last row, has them divided into one output line and cleared. The row
 * count alone decides where a row lands, so rows must come in order, none skipped.
 */
#include "block_reducer.h"

#include <algorithm>

namespace sprite {

// Sizes round up, so 10 pixels at factor 4 give 3 blocks, the last 2 wide. The output size needs
// factor_ and the sums need out_, so the members' declaration order matters.
BlockReducer::BlockReducer(QSize size, int factor, bool premultiplied)
    : size_(size)
    , factor_(std::max(1, factor))
    , premultiplied_(premultiplied)
    , out_((size.width() + factor_ - 1) / factor_, (size.height() + factor_ - 1) / factor_,
          QImage::Format_ARGB32_Premultiplied)
    , sums_(static_cast<size_t>(out_.width()) * 4, 0)
{ }

void BlockReducer::add_row(const QRgb* line)
{
    // A block's share of one row fits 32 bits: factors stay far below the
    // 66,000 pixels of 255 × 255 that would overflow it.
    for (int bx = 0; bx < out_.width(); ++bx) {
        const int end = std::min(size_.width(), (bx + 1) * factor_);
        std::uint32_t a = 0, r = 0, g = 0, b = 0;
        for (int x = bx * factor_; x < end; ++x) {
            const QRgb p = line[x];
            const std::uint32_t alpha = qAlpha(p);
            const std::uint32_t weight = premultiplied_ ? 1 : alpha;
            a += alpha;
            r += qRed(p) * weight;
            g += qGreen(p) * weight;
            b += qBlue(p) * weight;
        }
        std::uint64_t* s = &sums_[static_cast<size_t>(bx) * 4];
        s[0] += a;
        s[1] += r;
        s[2] += g;
        s[3] += b;
    }
    ++rows_added_;
    if (rows_added_ % factor_ == 0 || rows_added_ == size_.height())
        finish_block_row();
}

void BlockReducer::finish_block_row()
{
    const int by = (rows_added_ - 1) / factor_;
    // Below factor_ only for a partial last block: after row 10 at factor 4, `by` is 2 and the
    // height 2.
    const int height = rows_added_ - by * factor_;
    auto* out_line = reinterpret_cast<QRgb*>(out_.scanLine(by));
    for (int bx = 0; bx < out_.width(); ++bx) {
        const int width = std::min(size_.width(), (bx + 1) * factor_) - bx * factor_;
        const std::uint64_t n = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        const std::uint64_t* s = &sums_[static_cast<size_t>(bx) * 4];
        // Colour sums are premultiplied already, or weighted by alpha (255 × premultiplied).
        const std::uint64_t scale = premultiplied_ ? n : n * 255;
        // Adding half the divisor rounds to nearest.
        const auto channel = [&](std::uint64_t sum) { return static_cast<int>((sum + scale / 2) / scale); };
        out_line[bx] = qRgba(channel(s[1]), channel(s[2]), channel(s[3]), static_cast<int>((s[0] + n / 2) / n));
    }
    std::fill(sums_.begin(), sums_.end(), 0);
}

} // namespace sprite
