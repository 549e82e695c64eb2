#pragma once

#include "frame_list.h"
#include "strip_layout.h"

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
    // The frames laid out as `layout` says (made for their size and count);
    // padding is transparent black.
    StripRows(const FrameList& frames, const StripLayout& layout);

    qint64 width() const { return layout_.width(); }
    int height() const { return static_cast<int>(layout_.height()); }

    // Writes row `y` (width() * 4 bytes, R, G, B, A) to `rgba`. The pixels
    // are those convertToFormat(QImage::Format_ARGB32) gives.
    void read_row(int y, std::uint8_t* rgba) const;
    // The whole strip in one 8-bit RGBA image.
    QImage image() const;

private:
    void read_laid_out_row(int y, std::uint8_t* rgba) const;

    FrameList pieces_;
    std::vector<std::vector<std::uint32_t>> colours_; // per piece of one byte a pixel
    StripLayout layout_;
};

} // namespace sprite
