#pragma once

#include "conversion/strip_origin.h"

#include <QImage>
#include <QSize>

#include <unordered_map>

namespace sprite {

class JobMonitor;

// The tint's stripe at display pixel (x, y) over an opaque `pixel`.
QRgb key_stripe_over(QRgb pixel, int x, int y);

// What a transparency choice would remove from a strip, answered at once
// while the pointer moves: the strip's pixels counted by the colour of the
// sheet pixel behind each (what the key is compared with), those already
// transparent left out since no choice changes them, counted once per
// conversion in the background.
class KeyCoverage {
public:
    KeyCoverage() = default;
    static KeyCoverage of(const StripOrigin& origin, QSize strip, JobMonitor* monitor = nullptr);

    qint64 pixels() const { return pixels_; }
    // Strip pixels the colour key `key` makes transparent that are not already.
    qint64 keyed_by(Rgb key) const;
    // Strip pixels Darkness (luma 0) and Brightness (luma 255) make wholly transparent.
    qint64 cleared_by_darkness() const { return black_; }
    qint64 cleared_by_brightness() const { return white_; }

    // A tint for the strip display (the strip fitted to `shown`): striped red
    // over every shown pixel the key `key` would clear, clear elsewhere.
    static QImage tint(const StripOrigin& origin, QSize strip, QSize shown, Rgb key);
    // Whether the key `key` would make the strip pixel transparent: its
    // sheet pixel has that colour and is not transparent already.
    static bool would_clear(const StripOrigin& origin, QPoint strip_pixel, Rgb key);

private:
    std::unordered_map<QRgb, qint64> counts_;
    qint64 pixels_ = 0;
    qint64 black_ = 0;
    qint64 white_ = 0;
};

} // namespace sprite
