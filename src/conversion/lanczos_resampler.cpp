// Lanczos-3 resampling in fixed point: weights once per axis, then two passes.

#include "lanczos_resampler.h"

#include "nearest_resize.h"

#include "image/core_errors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sprite {
namespace {

// Full scale for 8 bits, 255 << 22, is just under 2^30, so an int32 sum still has room for about
// twice that before it overflows.
constexpr int kPrecisionBits = 22;
constexpr double kLobes = 3.0;

double sinc(double x)
{
    // The limit at 0 is 1; the division below would give NaN.
    if (x == 0.0)
        return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double lanczos3(double x)
{
    return (-kLobes <= x && x < kLobes) ? sinc(x) * sinc(x / kLobes) : 0.0;
}

// Builds one row of weights per output pixel, each over the input pixels within `support` of its
// centre. For 8 to 4 pixels, scale is 2, support 6 and taps 13; output 0 is centred at 1.0 and
// reads inputs 0 to 6, a count of 7. Both lengths must be positive.
LanczosResampler::AxisWeights weights_for(int in_len, int out_len)
{
    LanczosResampler::AxisWeights w;
    const double scale = static_cast<double>(in_len) / out_len;
    // Held at 1 on upscale, where a narrower kernel would fall between input pixels: 4 to 8 still
    // uses a support of 3.
    const double filter_scale = std::max(scale, 1.0);
    const double support = kLobes * filter_scale;
    // No window is wider than this, so `k` and each row of `coeffs` can hold it. Entries past a
    // row's count stay 0 and are not read.
    w.taps = static_cast<int>(std::ceil(support)) * 2 + 1;
    w.first.resize(out_len);
    w.count.resize(out_len);
    w.coeffs.assign(static_cast<size_t>(out_len) * w.taps, 0);

    std::vector<double> k(w.taps);
    for (int out = 0; out < out_len; ++out) {
        const double center = (out + 0.5) * scale;
        // Truncation toward zero, then clamping: the edge pixels get fewer taps.
        const int first = std::max(static_cast<int>(center - support + 0.5), 0);
        const int last = std::min(static_cast<int>(center + support + 0.5), in_len);
        const int count = last - first;
        double sum = 0.0;
        for (int i = 0; i < count; ++i) {
            // Distance from the output centre to the centre of input pixel i + first, measured in
            // kernel units; the 0.5 turns a pixel's index into its centre.
            k[i] = lanczos3((i + first - center + 0.5) / filter_scale);
            sum += k[i];
        }
        std::int32_t* fixed = &w.coeffs[static_cast<size_t>(out) * w.taps];
        for (int i = 0; i < count; ++i) {
            // Dividing by the sum makes each row add up to one, so a flat area keeps its value,
            // also at the edges where taps are cut off.
            const double v = (sum != 0.0 ? k[i] / sum : k[i]) * (1 << kPrecisionBits);
            // The cast truncates toward zero, so the half takes the sign of v to round to nearest:
            // -2.7 becomes -3.2 and then -3.
            fixed[i] = static_cast<std::int32_t>(v < 0 ? v - 0.5 : v + 0.5);
        }
        w.first[out] = first;
        w.count[out] = count;
    }
    return w;
}

template <typename Sample> struct SampleTraits;
template <> struct SampleTraits<std::uint8_t> {
    using Acc = std::int32_t;
    static constexpr Acc max = 255;
};
// 65535 << 22 needs 38 bits, so these sums must be 64-bit.
template <> struct SampleTraits<std::uint16_t> {
    using Acc = std::int64_t;
    static constexpr Acc max = 65535;
};

// Turns a sum back into a sample. The caller has already added one half, so the shift rounds to
// nearest. The negative lobes can push a sum below 0 or above the maximum, and without the clamp
// the cast would wrap it to the opposite extreme.
template <typename Sample> Sample clamp_fixed(typename SampleTraits<Sample>::Acc acc)
{
    using Acc = typename SampleTraits<Sample>::Acc;
    return static_cast<Sample>(std::clamp<Acc>(acc >> kPrecisionBits, 0, SampleTraits<Sample>::max));
}

// Each row is filtered on its own, so `src` and `dst` must agree in height and format. Alpha,
// where present, is filtered as one more channel.
template <typename Sample, int Channels>
void horizontal_pass(const QImage& src, QImage& dst, const LanczosResampler::AxisWeights& w)
{
    using Acc = typename SampleTraits<Sample>::Acc;
    const int out_w = dst.width();
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const Sample*>(src.constScanLine(y));
        auto* out = reinterpret_cast<Sample*>(dst.scanLine(y));
        for (int x = 0; x < out_w; ++x) {
            const std::int32_t* k = &w.coeffs[static_cast<size_t>(x) * w.taps];
            const Sample* px = in + static_cast<size_t>(w.first[x]) * Channels;
            Acc acc[Channels];
            // Starts each sum at one half in fixed point, the rounding that clamp_fixed relies on.
            std::fill_n(acc, Channels, Acc{1} << (kPrecisionBits - 1));
            for (int i = 0; i < w.count[x]; ++i)
                for (int c = 0; c < Channels; ++c)
                    acc[c] += static_cast<Acc>(px[i * Channels + c]) * k[i];
            for (int c = 0; c < Channels; ++c)
                out[x * Channels + c] = clamp_fixed<Sample>(acc[c]);
        }
    }
}

// Adds whole weighted source rows into one row of sums, which reads memory in order instead of
// jumping down columns. A row's samples all take the same weight, so `Channels` matters only for
// their number.
template <typename Sample, int Channels>
void vertical_pass(const QImage& src, QImage& dst, const LanczosResampler::AxisWeights& w)
{
    using Acc = typename SampleTraits<Sample>::Acc;
    const size_t samples = static_cast<size_t>(src.width()) * Channels;
    std::vector<Acc> acc(samples);
    for (int y = 0; y < dst.height(); ++y) {
        const std::int32_t* k = &w.coeffs[static_cast<size_t>(y) * w.taps];
        // The sums are reused, so they must go back to one half before each output row.
        std::fill(acc.begin(), acc.end(), Acc{1} << (kPrecisionBits - 1));
        for (int i = 0; i < w.count[y]; ++i) {
            const auto* in = reinterpret_cast<const Sample*>(src.constScanLine(w.first[y] + i));
            const Acc weight = k[i];
            for (size_t s = 0; s < samples; ++s)
                acc[s] += static_cast<Acc>(in[s]) * weight;
        }
        auto* out = reinterpret_cast<Sample*>(dst.scanLine(y));
        for (size_t s = 0; s < samples; ++s)
            out[s] = clamp_fixed<Sample>(acc[s]);
    }
}

// ARGB32 is a 32-bit word, so its alpha byte moves with the byte order;
// RGBA8888 and RGBA64 keep alpha last everywhere.
int alpha_index(QImage::Format format)
{
    if (format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied)
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? 3 : 0;
    return 3;
}

// Scales the colours by their alpha in place; expects four channels a pixel, with alpha at index
// `alpha`.
template <typename Sample> void premultiply(QImage& image, int alpha)
{
    using Acc = typename SampleTraits<Sample>::Acc;
    constexpr Acc max = SampleTraits<Sample>::max;
    for (int y = 0; y < image.height(); ++y) {
        auto* px = reinterpret_cast<Sample*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, px += 4) {
            const Acc a = px[alpha];
            for (int c = 0; c < 4; ++c) {
                if (c == alpha)
                    continue;
                // Rounded c * a / max, exact for 8 and 16 bits.
                const Acc t = static_cast<Acc>(px[c]) * a + (max + 1) / 2;
                // Stands in for a division by max: colour 200 at alpha 128 gives t = 25728, t >> 8
                // = 100, and (100 + 25728) >> 8 = 100, where the exact value is 100.39.
                px[c] = static_cast<Sample>(((t >> (sizeof(Sample) * 8)) + t) >> (sizeof(Sample) * 8));
            }
        }
    }
}

// Undoes premultiply in place. Alpha 0 has to be skipped because it is the divisor; at full alpha
// the colours are already right.
template <typename Sample> void unpremultiply(QImage& image, int alpha)
{
    using Acc = typename SampleTraits<Sample>::Acc;
    constexpr Acc max = SampleTraits<Sample>::max;
    for (int y = 0; y < image.height(); ++y) {
        auto* px = reinterpret_cast<Sample*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x, px += 4) {
            const Acc a = px[alpha];
            // Colours of fully transparent pixels are kept as computed.
            if (a == 0 || a == max)
                continue;
            for (int c = 0; c < 4; ++c)
                if (c != alpha)
                    px[c] = static_cast<Sample>(std::min<Acc>(max * px[c] / a, max));
        }
    }
}

// QImage reports a failed allocation as a null image, which is turned into an exception here
// before a pass writes to it. The pixels start uninitialised; the passes fill them all.
QImage new_image(QSize size, QImage::Format format)
{
    QImage image(size, format);
    if (image.isNull())
        throw ConversionError("not enough memory to resize the frames", ErrorKind::out_of_memory);
    return image;
}

// Runs a pass only for an axis whose length changes. The image between the passes has the new
// width but the old height, which is what the vertical weights index. With both lengths equal the
// result would share its pixels with `src`, but resize returns before that.
template <typename Sample, int Channels> QImage run_passes(
    const QImage& src, QSize to, const LanczosResampler::AxisWeights& h, const LanczosResampler::AxisWeights& v)
{
    QImage current = src;
    if (to.width() != src.width()) {
        QImage next = new_image({to.width(), current.height()}, current.format());
        horizontal_pass<Sample, Channels>(current, next, h);
        current = std::move(next);
    }
    if (to.height() != src.height()) {
        QImage next = new_image(to, current.format());
        vertical_pass<Sample, Channels>(current, next, v);
        current = std::move(next);
    }
    return current;
}

// Ringing can leave a colour above its alpha, which a premultiplied pixel
// cannot hold.
template <typename Sample> void clamp_to_alpha(QImage& image, int alpha)
{
    for (int y = 0; y < image.height(); ++y) {
        auto* px = reinterpret_cast<Sample*>(image.scanLine(y));
        // Alpha is compared with itself, so it needs no exception.
        for (int x = 0; x < image.width(); ++x, px += 4)
            for (int c = 0; c < 4; ++c)
                px[c] = std::min(px[c], px[alpha]);
    }
}

// `none` also covers four-channel formats with an unused fourth byte: it is filtered like a
// colour, and a constant 255 stays 255 because the weights add up to one.
enum class Alpha { none, straight, premultiplied };

// Filters in the format itself where its samples are plain 8- or 16-bit
// channels. Straight alpha is folded into the colours for the passes.
template <typename Sample, int Channels> QImage filter(const QImage& image, QSize to,
    const LanczosResampler::AxisWeights& h, const LanczosResampler::AxisWeights& v, Alpha kind)
{
    if (kind != Alpha::straight) {
        QImage result = run_passes<Sample, Channels>(image, to, h, v);
        if (kind == Alpha::premultiplied)
            clamp_to_alpha<Sample>(result, alpha_index(image.format()));
        return result;
    }
    const int alpha = alpha_index(image.format());
    // premultiply writes in place, so it gets its own copy. Until unpremultiply runs, `work` and
    // `result` hold premultiplied pixels under a straight-alpha format, so don't convert them in
    // between.
    QImage work = image.copy();
    premultiply<Sample>(work, alpha);
    QImage result = run_passes<Sample, Channels>(work, to, h, v);
    // This limits colours to the maximum itself, so clamp_to_alpha is not needed on this path.
    unpremultiply<Sample>(result, alpha);
    return result;
}

// Whether 8-bit channels would lose precision. The 30-bit formats are listed by name because their
// 10-bit channels fit in 32 bits and the size test would miss them.
bool is_deep(QImage::Format format)
{
    switch (format) {
    case QImage::Format_RGB30:
    case QImage::Format_BGR30:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_A2BGR30_Premultiplied:
        return true;
    default:
        return QImage::toPixelFormat(format).bitsPerPixel() > 32;
    }
}

} // namespace

// An axis that keeps its length gets a table too, though run_passes then skips its pass.
LanczosResampler::LanczosResampler(QSize from, QSize to)
    : from_(from)
    , to_(to)
    , horizontal_(weights_for(from.width(), to.width()))
    , vertical_(weights_for(from.height(), to.height()))
{ }

QImage LanczosResampler::resize(const QImage& image) const
{
    // The tables hold pixel positions for `from_`, so a smaller image would be read past its end.
    // The null test matters when `from_` is itself empty and the sizes agree.
    if (image.size() != from_ || image.isNull())
        throw ConversionError("the frames to resize differ in size");
    if (image.size() == to_)
        return image;
    switch (image.format()) {
    case QImage::Format_Indexed8:
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        // Indices are not amounts: the average of entries 3 and 9 would name entry 6, an unrelated
        // colour.
        return resize_nearest(image);
    default:
        return resize_filtered(image);
    }
}

QImage LanczosResampler::resize_filtered(const QImage& image) const
{
    const auto& h = horizontal_;
    const auto& v = vertical_;
    switch (image.format()) {
    case QImage::Format_Grayscale8:
        return filter<std::uint8_t, 1>(image, to_, h, v, Alpha::none);
    case QImage::Format_Grayscale16:
        return filter<std::uint16_t, 1>(image, to_, h, v, Alpha::none);
    case QImage::Format_RGB32:
    case QImage::Format_RGBX8888:
        return filter<std::uint8_t, 4>(image, to_, h, v, Alpha::none);
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888_Premultiplied:
        return filter<std::uint8_t, 4>(image, to_, h, v, Alpha::premultiplied);
    case QImage::Format_ARGB32:
    case QImage::Format_RGBA8888:
        return filter<std::uint8_t, 4>(image, to_, h, v, Alpha::straight);
    case QImage::Format_RGBX64:
        return filter<std::uint16_t, 4>(image, to_, h, v, Alpha::none);
    case QImage::Format_RGBA64_Premultiplied:
        return filter<std::uint16_t, 4>(image, to_, h, v, Alpha::premultiplied);
    case QImage::Format_RGBA64:
        return filter<std::uint16_t, 4>(image, to_, h, v, Alpha::straight);
    default: {
        // Other layouts go through the nearest working format and back.
        const bool alpha = image.hasAlphaChannel();
        // RGB888 works in RGB32, while RGB30 works in RGBX64 so that its 10-bit channels are not
        // cut to 8.
        const QImage::Format working = is_deep(image.format()) ? (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                                                               : (alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        // All four working formats have a case above, so this recurses only once.
        return resize_filtered(image.convertToFormat(working)).convertToFormat(image.format());
    }
    }
}

QImage LanczosResampler::resize_nearest(const QImage& image) const
{
    return nearest_resized(image, to_);
}

} // namespace sprite
