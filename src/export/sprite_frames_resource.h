#pragma once

#include "frame_data.h"
#include "image/frame_timing.h"

#include <string>

namespace sprite {

// A Godot 4 SpriteFrames text resource (.tres) for a strip: the strip as
// its one external texture, an AtlasTexture a frame at the frame's
// rectangle (with a margin restoring the untrimmed cell), and the
// animations the frame data lists (all frames under the stem, then one a row
// when asked for), each at the timing's speed and looping.
class SpriteFramesResource {
public:
    SpriteFramesResource() = delete;

    // `data.image` is the strip's path relative to the resource's own folder,
    // where Godot looks for it.
    static std::string text(const FrameData& data, const FrameTiming& timing);
};

} // namespace sprite
