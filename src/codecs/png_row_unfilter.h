#pragma once

#include <cstddef>
#include <cstdint>

namespace sprite {

// Undoes PNG's per-row filter: `filtered` (the type byte, then `length`
// bytes) becomes the raw row in `out`, from `prior`, the raw row above (all
// zero for the first row), with `bpp` bytes a pixel (1 to 4). False for an
// unknown filter type. `out` may not overlap `prior`; it may be `filtered` + 1.
bool unfilter_png_row(
    const std::uint8_t* filtered, const std::uint8_t* prior, std::uint8_t* out, std::size_t length, int bpp);

} // namespace sprite
