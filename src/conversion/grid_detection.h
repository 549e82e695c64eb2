#pragma once

#include <QImage>

#include <optional>

namespace sprite {

struct GridCount {
    int rows = 1;
    int cols = 1;
    friend bool operator==(const GridCount&, const GridCount&) = default;
};

// The rows and columns of a sheet's grid, found from the sheet alone: the
// background (transparent pixels, or on an opaque sheet the border's
// dominant colour, within JPEG noise) and one-pixel grid lines between
// frames are empty; the grid is the finest whose cuts pass through no
// sprite and whose cells all hold a sprite, but for empty cells at the end.
// None when nothing regular is found: a wrong count is worse than none.
std::optional<GridCount> detect_grid(const QImage& sheet);

} // namespace sprite
