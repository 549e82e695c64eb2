#pragma once

#include <cstdint>

namespace sprite {

// A colour of three 8-bit components.
struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Which pixels the transparency step makes transparent: none; those of the
// key colour exactly; dark ones (alpha = luma); bright ones (alpha = 255 - luma).
// Text becomes a mode only at the edges (command line, radio buttons).
enum class TransparencyMode { none, color, darkness, brightness };

struct TransparencySettings {
    TransparencyMode mode = TransparencyMode::none;
    Rgb color; // the key of color mode; the other modes ignore it
    friend bool operator==(const TransparencySettings&, const TransparencySettings&) = default;
};

} // namespace sprite
