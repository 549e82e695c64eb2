#pragma once

#include <QRgb>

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

// How the dark and bright modes weigh a pixel: ITU-R 601-2 luma, rounded
// to the nearest, in 16-bit fixed point.
inline int luma(QRgb p)
{
    return (19595 * qRed(p) + 38470 * qGreen(p) + 7471 * qBlue(p) + 32768) >> 16;
}

struct TransparencySettings {
    TransparencyMode mode = TransparencyMode::none;
    Rgb color; // the key of color mode; the other modes ignore it
    friend bool operator==(const TransparencySettings&, const TransparencySettings&) = default;
};

} // namespace sprite
