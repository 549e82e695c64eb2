// PNG row unfiltering, a pixel at a time in SSE2 registers for 3 and 4 bytes a pixel.

#include "png_row_unfilter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sprite {
namespace {

using Byte = std::uint8_t;

enum Filter : Byte { kNone, kSub, kUp, kAverage, kPaeth };

// The predictor PNG defines: whichever of left, above and upper left is
// nearest to left + above - upper left, ties going in that order.
Byte paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return static_cast<Byte>(a);
    return static_cast<Byte>(pb <= pc ? b : c);
}

void unfilter_bytewise(Byte type, const Byte* in, const Byte* prior, Byte* out, std::size_t length, int bpp)
{
    const auto n = static_cast<std::size_t>(bpp);
    for (std::size_t i = 0; i < length; ++i) {
        const int a = i >= n ? out[i - n] : 0;
        const int b = prior[i];
        const int c = i >= n ? prior[i - n] : 0;
        int p = 0;
        switch (type) {
        case kSub:
            p = a;
            break;
        case kAverage:
            p = (a + b) >> 1;
            break;
        default:
            p = paeth(a, b, c);
        }
        out[i] = static_cast<Byte>(in[i] + p);
    }
}

#if defined(__SSE2__)
template <int bpp> __m128i load_pixel(const Byte* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, bpp);
    return _mm_cvtsi32_si128(static_cast<int>(v));
}

template <int bpp> void store_pixel(Byte* p, __m128i pixel)
{
    const auto v = static_cast<std::uint32_t>(_mm_cvtsi128_si32(pixel));
    std::memcpy(p, &v, bpp);
}

__m128i absolute(__m128i x)
{
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

// Sub, Average and Paeth for 3 or 4 bytes a pixel: each pixel needs the one
// before it, so the work goes a pixel at a time, all its bytes at once.
template <int bpp> void unfilter_pixelwise(Byte type, const Byte* in, const Byte* prior, Byte* out, std::size_t length)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero; // left, decoded
    __m128i c = zero; // upper left
    for (std::size_t i = 0; i < length; i += static_cast<std::size_t>(bpp)) {
        const __m128i x = load_pixel<bpp>(in + i);
        __m128i p;
        if (type == kSub) {
            p = a;
        } else {
            const __m128i b = load_pixel<bpp>(prior + i);
            if (type == kAverage) {
                // _mm_avg_epu8 rounds up; PNG's average rounds down.
                p = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
            } else {
                const __m128i a16 = _mm_unpacklo_epi8(a, zero);
                const __m128i b16 = _mm_unpacklo_epi8(b, zero);
                const __m128i c16 = _mm_unpacklo_epi8(c, zero);
                const __m128i pa = _mm_sub_epi16(b16, c16); // p - a
                const __m128i pb = _mm_sub_epi16(a16, c16); // p - b
                const __m128i pc = absolute(_mm_add_epi16(pa, pb));
                const __m128i abs_a = absolute(pa);
                const __m128i abs_b = absolute(pb);
                const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(abs_a, abs_b));
                const __m128i take_a = _mm_cmpeq_epi16(smallest, abs_a);
                const __m128i take_b = _mm_andnot_si128(take_a, _mm_cmpeq_epi16(smallest, abs_b));
                const __m128i take_c = _mm_andnot_si128(_mm_or_si128(take_a, take_b), _mm_set1_epi16(-1));
                const __m128i nearest = _mm_or_si128(
                    _mm_or_si128(_mm_and_si128(take_a, a16), _mm_and_si128(take_b, b16)), _mm_and_si128(take_c, c16));
                p = _mm_packus_epi16(nearest, zero);
            }
            c = b;
        }
        a = _mm_add_epi8(x, p);
        store_pixel<bpp>(out + i, a);
    }
}
#endif

} // namespace

bool unfilter_png_row(const Byte* filtered, const Byte* prior, Byte* out, std::size_t length, int bpp)
{
    const Byte type = filtered[0];
    const Byte* in = filtered + 1;
    switch (type) {
    case kNone:
        std::memmove(out, in, length);
        return true;
    case kUp:
        for (std::size_t i = 0; i < length; ++i)
            out[i] = static_cast<Byte>(in[i] + prior[i]);
        return true;
    case kSub:
    case kAverage:
    case kPaeth:
#if defined(__SSE2__)
        if (bpp == 4) {
            unfilter_pixelwise<4>(type, in, prior, out, length);
            return true;
        }
        if (bpp == 3) {
            unfilter_pixelwise<3>(type, in, prior, out, length);
            return true;
        }
#endif
        unfilter_bytewise(type, in, prior, out, length, bpp);
        return true;
    default:
        return false;
    }
}

} // namespace sprite
