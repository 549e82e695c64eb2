#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sprite {

// PNG's per-row filtering for 8-bit RGBA rows, choosing for each row the
// filter whose output has the smallest sum of absolute signed bytes, as
// common encoders do: it compresses well for little work.
class PngRowFilter {
public:
    // Rows of `row_bytes` bytes (a multiple of 4).
    explicit PngRowFilter(std::size_t row_bytes);

    // Writes the filter type byte and the filtered row (1 + row_bytes bytes)
    // to `out`. `prior` is the raw row above, or nullptr for the first row.
    void filter(const std::uint8_t* row, const std::uint8_t* prior, std::uint8_t* out);

private:
    std::size_t row_bytes_;
    std::vector<std::uint8_t> zeros_; // the row above the first
};

} // namespace sprite
