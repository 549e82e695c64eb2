#include "png_row_filter.h"

#include <cstdlib>

// The filters are plain loops over bytes that the compiler vectorises. The
// choice measures all five without writing them, then writes the best once.
// The two loops over a row are compiled again for wider vectors, picked when
// the program loads: on AVX-512 they take a third of the SSE2 time.
// Only where the baseline is below AVX2 (a wider baseline needs no clones and
// could not inline into them) and the loader picks clones (glibc's ifuncs).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && defined(__GLIBC__)        \
    && !defined(__AVX2__)
#define SPRITE_WIDE_VECTORS __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"), flatten))
#else
#define SPRITE_WIDE_VECTORS
#endif

namespace sprite {
namespace {

constexpr std::size_t kPixel = 4;

using Byte = std::uint8_t;

// Predictions of a byte from its left neighbour `a`, the byte above `b`,
// and the byte above the left neighbour `c` (each 0 outside the image).
struct Sub {
    static int predict(int a, int, int) { return a; }
};
struct Up {
    static int predict(int, int b, int) { return b; }
};
struct Average {
    static int predict(int a, int b, int) { return (a + b) >> 1; }
};
struct Paeth {
    // Any signed type of more than 9 bits; 16 lets the compiler work on 8 at once.
    template <typename T> static T predict(T a, T b, T c)
    {
        const T pa = static_cast<T>(std::abs(b - c));
        const T pb = static_cast<T>(std::abs(a - c));
        const T pc = static_cast<T>(std::abs(a + b - 2 * c));
        const T b_or_c = pb <= pc ? b : c;
        return pa <= pb && pa <= pc ? a : b_or_c;
    }
};

// Each filter's sum of the row's filtered bytes as signed magnitudes. Sums
// fit 32 bits: rows are at most a few million bytes.
struct Costs {
    std::uint32_t of[5] = {};
};

// In byte arithmetic, so that the compiler works on 16 bytes at once: a
// filtered byte's magnitude as a signed byte is the smaller of it and its
// negation, and the average of two bytes is taken without overflow.
Byte signed_magnitude(Byte d)
{
    const Byte negated = static_cast<Byte>(-d);
    return d < negated ? d : negated;
}

Byte average_of(Byte a, Byte b)
{
    return static_cast<Byte>((a & b) + ((a ^ b) >> 1));
}

SPRITE_WIDE_VECTORS Costs costs(const Byte* row, const Byte* up, std::size_t n)
{
    Costs sums;
    for (std::size_t i = 0; i < kPixel; ++i) { // no left neighbours: Paeth predicts the byte above
        const Byte x = row[i];
        sums.of[0] += signed_magnitude(x);
        sums.of[1] += signed_magnitude(x);
        sums.of[2] += signed_magnitude(static_cast<Byte>(x - up[i]));
        sums.of[3] += signed_magnitude(static_cast<Byte>(x - (up[i] >> 1)));
        sums.of[4] += signed_magnitude(static_cast<Byte>(x - up[i]));
    }
    std::uint32_t none = 0, sub = 0, above = 0, average = 0;
    for (std::size_t i = kPixel; i < n; ++i) {
        const Byte x = row[i];
        none += signed_magnitude(x);
        sub += signed_magnitude(static_cast<Byte>(x - row[i - kPixel]));
        above += signed_magnitude(static_cast<Byte>(x - up[i]));
        average += signed_magnitude(static_cast<Byte>(x - average_of(row[i - kPixel], up[i])));
    }
    std::uint32_t paeth = 0;
    for (std::size_t i = kPixel; i < n; ++i) {
        using Wide = std::int16_t;
        const Wide predicted = Paeth::predict<Wide>(row[i - kPixel], up[i], up[i - kPixel]);
        paeth += signed_magnitude(static_cast<Byte>(row[i] - predicted));
    }
    sums.of[0] += none;
    sums.of[1] += sub;
    sums.of[2] += above;
    sums.of[3] += average;
    sums.of[4] += paeth;
    return sums;
}

template <typename Filter>
[[gnu::always_inline]] inline void apply(const Byte* row, const Byte* up, std::size_t n, Byte* out)
{
    for (std::size_t i = 0; i < kPixel; ++i)
        out[i] = static_cast<Byte>(row[i] - Filter::predict(0, int{up[i]}, 0));
    for (std::size_t i = kPixel; i < n; ++i)
        out[i] = static_cast<Byte>(row[i] - Filter::predict(int{row[i - kPixel]}, int{up[i]}, int{up[i - kPixel]}));
}

// Writes the row filtered by `type`.
SPRITE_WIDE_VECTORS void apply_filter(Byte type, const Byte* row, const Byte* up, std::size_t n, Byte* out)
{
    switch (type) {
    case 0:
        std::copy(row, row + n, out);
        break;
    case 1:
        apply<Sub>(row, up, n, out);
        break;
    case 2:
        apply<Up>(row, up, n, out);
        break;
    case 3:
        apply<Average>(row, up, n, out);
        break;
    default:
        apply<Paeth>(row, up, n, out);
        break;
    }
}

} // namespace

PngRowFilter::PngRowFilter(std::size_t row_bytes) : row_bytes_(row_bytes), zeros_(row_bytes, 0) { }

void PngRowFilter::filter(const std::uint8_t* row, const std::uint8_t* prior, std::uint8_t* out)
{
    const Byte* up = prior ? prior : zeros_.data();
    const std::size_t n = row_bytes_;
    if (n == 0) {
        out[0] = 0;
        return;
    }
    // Ties go to the simpler filter.
    const Costs sums = costs(row, up, n);
    Byte best = 0;
    for (Byte type = 1; type < 5; ++type)
        if (sums.of[type] < sums.of[best])
            best = type;
    out[0] = best;
    apply_filter(best, row, up, n, out + 1);
}

} // namespace sprite
