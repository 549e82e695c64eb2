#pragma once

namespace sprite {

// The stage a reader reports to its job's monitor while it reads a file.
inline constexpr char kReadingStage[] = "reading";

} // namespace sprite
