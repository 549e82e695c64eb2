#pragma once

#include <QString>

namespace sprite {

// The widest texture most engines and GPUs load (Godot's limit too).
constexpr qint64 kEngineTextureLimit = 16384;

// A warning for a strip `width` pixels wide that engines will not load,
// ending with `cure` (what makes it narrower where it is read); empty when
// it fits.
QString wide_strip_warning(qint64 width, const QString& cure);

} // namespace sprite
