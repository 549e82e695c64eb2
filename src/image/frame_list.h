#pragma once

#include <QImage>

#include <vector>

namespace sprite {

// Frames in the grid's reading order; every frame of one list has the same size.
using FrameList = std::vector<QImage>;

} // namespace sprite
