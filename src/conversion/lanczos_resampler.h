#pragma once

#include <QImage>
#include <QSize>

#include <cstdint>
#include <vector>

namespace sprite {

// Resizes images of one size to another with a Lanczos-3 filter
// (sinc windowed by sinc), separable: a horizontal pass, clamping to the
// sample depth, then a vertical pass. The filter is widened by the scale
// factor on downscale, so shrinking low-passes instead of aliasing.
// Formats with alpha are filtered premultiplied, so the colour of a
// transparent pixel never bleeds into its neighbours. Palette and 1-bit
// images take nearest neighbour so they keep their palette. Every result
// has the format of its input.
//
// The weights are computed once, in the constructor, for all images that
// share the two sizes.
class LanczosResampler {
public:
    LanczosResampler(QSize from, QSize to);

    // image.size() must equal the constructor's `from`.
    QImage resize(const QImage& image) const;

    // One row of fixed-point weights per output pixel, 22 fractional bits.
    struct AxisWeights {
        int taps = 0;
        std::vector<int> first; // first input pixel of each output pixel
        std::vector<int> count; // number of input pixels it reads
        std::vector<std::int32_t> coeffs; // `taps` entries per output pixel
    };

private:
    QImage resize_filtered(const QImage& image) const;
    QImage resize_nearest(const QImage& image) const;

    QSize from_;
    QSize to_;
    AxisWeights horizontal_;
    AxisWeights vertical_;
};

} // namespace sprite
