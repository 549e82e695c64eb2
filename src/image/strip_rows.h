#pragma once

#include "frame_list.h"

#include <QImage>

#include <cstdint>
#include <vector>

namespace sprite {

// The rows of a strip as 8-bit RGBA with straight alpha, read on demand from
// where the pixels lie: one image, or frames side by side (views of a sheet
// included), so a strip can be encoded without being assembled first.
// Reading is safe from several threads at once.
class StripRows {
public:
    explicit StripRows(const QImage& image);
    // Frames of one size, laid out left to right; none makes an empty strip.
    explicit StripRows(const FrameList& frames);

    qint64 width() const { return qint64{piece_width_} * static_cast<qint64>(pieces_.size()); }
    int height() const { return height_; }

    // Writes row `y` (width() * 4 bytes, R, G, B, A) to `rgba`. The pixels
    // are those convertToFormat(QImage::Format_ARGB32) gives.
    void read_row(int y, std::uint8_t* rgba) const;

private:
    FrameList pieces_;
    std::vector<std::vector<std::uint32_t>> colours_; // per piece of one byte a pixel
    int piece_width_ = 0;
    int height_ = 0;
};

} // namespace sprite
