/*
 * Settles a strip's grid once, in the constructor, as frames per row; the strip's size and each
 * frame's place then follow from that and the pitch.
 */
#include "strip_layout.h"

#include <algorithm>

namespace sprite {

StripLayout::StripLayout(QSize frame, int count, const StripLayoutOptions& options)
    : frame_(frame), count_(std::max(0, count)), options_(options)
{
    per_row_ = std::max(1, count_);
    if (options.max_width > 0) {
        // n frames take n * (w + 2e) + (n - 1) * p: as many as that allows.
        const qint64 fitting = (qint64{options.max_width} + options.padding) / std::max(1, pitch_x());
        // Frames 30 wide with padding 2 and extrude 1 have a pitch of 34: a limit of 100 gives 102
        // / 34 = 3 a row.
        per_row_ = static_cast<int>(std::clamp<qint64>(fitting, 1, per_row_));
    }
}

bool StripLayout::fits(QSize frame, const StripLayoutOptions& options)
{
    return options.max_width == 0 || qint64{frame.width()} + 2 * qint64{options.extrude} <= options.max_width;
}

qint64 StripLayout::width() const
{
    const int across = std::min(per_row_, count_);
    return across < 1 ? 0 : qint64{across} * pitch_x() - options_.padding;
}

qint64 StripLayout::height() const
{
    return rows() < 1 ? 0 : qint64{rows()} * pitch_y() - options_.padding;
}

QRect StripLayout::frame_rect(int index) const
{
    // With 3 a row, index 4 lands in row 1, column 1.
    const int row = index / per_row_;
    const int column = index % per_row_;
    return QRect(
        column * pitch_x() + options_.extrude, row * pitch_y() + options_.extrude, frame_.width(), frame_.height());
}

} // namespace sprite
