#pragma once

namespace sprite {

// The stage an encoder reports to its job's monitor while it encodes a file.
inline constexpr char kEncodingStage[] = "encoding";

} // namespace sprite
