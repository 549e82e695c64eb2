#pragma once

#include <QImage>
#include <QString>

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

// The most memory detect_grid holds for a sheet of `sheet` pixels besides
// the sheet: its content mask and the content runs of every row.
qint64 detection_bytes(QSize sheet);

// Refuses (InputError, over_memory_limit) from the header of the file at
// `path` a detection that would need more memory than the limit, before
// anything is decoded. Nothing when the header cannot be read.
void check_detection_memory(const QString& path);

} // namespace sprite
