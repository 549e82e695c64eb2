#include "png_row_filter.h"

#include <cstdlib>

// Each filter is a plain loop over bytes that the compiler vectorises. The
// choice measures all five without writing them, then writes the best once.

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
    static int predict(int a, int b, int c)
    {
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        const int b_or_c = pb <= pc ? b : c;
        return pa <= pb && pa <= pc ? a : b_or_c;
    }
};

int magnitude(int filtered)
{
    return std::abs(static_cast<int>(static_cast<std::int8_t>(static_cast<Byte>(filtered))));
}

// The sum of the row's filtered bytes as signed magnitudes. Fits 32 bits:
// rows are at most a few million bytes.
template <typename Filter> std::uint32_t cost(const Byte* row, const Byte* up, std::size_t n)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < kPixel; ++i)
        sum += static_cast<std::uint32_t>(magnitude(row[i] - Filter::predict(0, up[i], 0)));
    for (std::size_t i = kPixel; i < n; ++i)
        sum += static_cast<std::uint32_t>(magnitude(row[i] - Filter::predict(row[i - kPixel], up[i], up[i - kPixel])));
    return sum;
}

template <typename Filter> void apply(const Byte* row, const Byte* up, std::size_t n, Byte* out)
{
    for (std::size_t i = 0; i < kPixel; ++i)
        out[i] = static_cast<Byte>(row[i] - Filter::predict(0, up[i], 0));
    for (std::size_t i = kPixel; i < n; ++i)
        out[i] = static_cast<Byte>(row[i] - Filter::predict(row[i - kPixel], up[i], up[i - kPixel]));
}

std::uint32_t cost_of_none(const Byte* row, std::size_t n)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += static_cast<std::uint32_t>(magnitude(row[i]));
    return sum;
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
    const std::uint32_t costs[] = {cost_of_none(row, n), cost<Sub>(row, up, n), cost<Up>(row, up, n),
        cost<Average>(row, up, n), cost<Paeth>(row, up, n)};
    Byte best = 0;
    for (Byte type = 1; type < 5; ++type)
        if (costs[type] < costs[best])
            best = type;
    out[0] = best;
    switch (best) {
    case 0:
        std::copy(row, row + n, out + 1);
        break;
    case 1:
        apply<Sub>(row, up, n, out + 1);
        break;
    case 2:
        apply<Up>(row, up, n, out + 1);
        break;
    case 3:
        apply<Average>(row, up, n, out + 1);
        break;
    default:
        apply<Paeth>(row, up, n, out + 1);
        break;
    }
}

} // namespace sprite
