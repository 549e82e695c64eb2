#pragma once

#include "image/frame_list.h"

#include <QList>
#include <QRgb>

#include <cstdint>
#include <vector>

namespace sprite {

// One palette of at most 255 colours for all frames of an animation, and
// the frames in its indices. Pixels under alpha 128 take the transparent
// index, the one after the colours. With at most 255 opaque colours the
// palette holds them exactly; with more, median cut chooses them, the boxes
// split along the channel that spans most for the eye (green counting twice
// red, red twice blue), and the pixels take the nearest colour, or with
// `dither` a Floyd–Steinberg diffusion of the error.
class PaletteQuantizer {
public:
    static constexpr int kMostColours = 255;

    PaletteQuantizer(const FrameList& frames, bool dither);

    const QList<QRgb>& colours() const { return colours_; }
    int transparent_index() const { return static_cast<int>(colours_.size()); }
    bool exact() const { return exact_; }

    // The frame's pixels as indices, row after row.
    std::vector<std::uint8_t> indices(const QImage& frame) const;

private:
    int nearest(QRgb colour) const;

    QList<QRgb> colours_;
    bool exact_ = false;
    bool dither_ = false;
};

} // namespace sprite
