/*
 * Maps a pixel of the finished strip back to the sheet pixel it came from, undoing layout, resize,
 * trim and grid cut in that order. The colour lookup builds on the position lookup, and both need
 * the sheet still held. A single row can be split off as an origin of its own.
 */
#include "strip_origin.h"

#include <algorithm>

namespace sprite {
namespace {

// The source index whose pixel centre is nearest to the centre of target
// pixel `at`, when `source` pixels are stretched over `target`.
int nearest(int at, int source, int target)
{
    // Doubling keeps the half-pixel centres in integers: at 1, source 10, target 4 gives 30 / 8 =
    // 3. The result stays below `source` for any `at` below `target`.
    return static_cast<int>((2 * qint64{at} + 1) * source / (2 * qint64{target}));
}

} // namespace

StripOrigin::StripOrigin(
    QImage sheet, int rows, int cols, QSize cell, QRect trim_box, QSize frame_size, QPoint offset, QSize spacing)
    : sheet_(std::move(sheet))
    , cols_(cols)
    , offset_(offset)
    , spacing_(spacing)
    , cell_(cell)
    , trim_box_(trim_box)
    , frame_size_(frame_size)
    , frame_count_(rows * cols)
{ }

std::optional<QPoint> StripOrigin::sheet_pixel(QPoint strip_pixel) const
{
    // Negative x must be refused here, since division truncates towards zero and -3 would land in
    // frame 0.
    if (sheet_.isNull() || frame_size_.isEmpty() || strip_pixel.x() < 0 || strip_pixel.y() < 0
        || strip_pixel.y() >= frame_size_.height())
        return std::nullopt;
    const int frame = strip_pixel.x() / frame_size_.width();
    if (frame >= frame_count_)
        return std::nullopt;
    const int x = nearest(strip_pixel.x() % frame_size_.width(), trim_box_.width(), frame_size_.width());
    const int y = nearest(strip_pixel.y(), trim_box_.height(), frame_size_.height());
    const QPoint at(offset_.x() + (frame % cols_) * (cell_.width() + spacing_.width()) + trim_box_.x() + x,
        offset_.y() + (frame / cols_) * (cell_.height() + spacing_.height()) + trim_box_.y() + y);
    // A sheet read again may have changed its size since the geometry was taken.
    if (!sheet_.rect().contains(at))
        return std::nullopt;
    return at;
}

StripOrigin StripOrigin::row(int row) const
{
    StripOrigin one = *this;
    // A row past the end gets zero frames, so its lookups find nothing.
    one.frame_count_ = std::min(cols_, std::max(0, frame_count_ - row * cols_));
    one.offset_.ry() += row * (cell_.height() + spacing_.height());
    return one;
}

std::optional<Rgb> StripOrigin::sheet_colour(QPoint strip_pixel) const
{
    const std::optional<QPoint> at = sheet_pixel(strip_pixel);
    if (!at)
        return std::nullopt;
    const QRgb p = sheet_.pixel(*at);
    return Rgb{
        static_cast<std::uint8_t>(qRed(p)), static_cast<std::uint8_t>(qGreen(p)), static_cast<std::uint8_t>(qBlue(p))};
}

} // namespace sprite
