#pragma once

#include "content_map.h"
#include "grid_detection.h"

#include <QImage>
#include <QRect>

#include <vector>

namespace sprite {

// The content pixels in each cell of a grid tiling a sheet from its corner,
// in reading order, and each cell's content box.
struct CellContents {
    std::vector<qint64> filled;
    std::vector<QRect> boxes;
};
CellContents cell_contents(const ContentMap& map, GridCount grid);

// How many cells hold a sprite (more than a few stray pixels).
int frames_held(const ContentMap& map, GridCount grid);

// Whether the cells hold the frames of one animation: a sprite in each but
// for empty cells at the end of the last row (and, in a larger grid, a rare
// blank frame), and no repeating pattern of large and small parts across
// `phases` neighbouring cells, which means each frame was cut in pieces.
bool cells_hold_frames(const ContentMap& map, GridCount grid, GridCount phases);

// The largest count below `count` among `counts` that divides it: a grid
// that fine splits each of its cells in count / coarser.
int coarser_divisor(int count, const std::vector<int>& counts);

// Whether most slices of cells along an axis (rows of cells, say) have
// empty lines inside them between parts of alike size: each cell then holds
// several frames, and the grid is too coarse. Unlike parts (a body and a
// sword apart) are one frame's.
bool slices_split(const std::vector<int>& content, int count, int breadth);

// Whether lines from `from` on hold content: more than a few stray pixels
// (JPEG noise) in a line `breadth` long.
bool content_beyond(const std::vector<int>& content, int from, int breadth);

// A cell side of a few pixels on a sheet many times larger: no frame.
bool too_small_to_be_frames(int side, int sheet_side);

// Whether each cell holds several frames side by side (or one above the
// other): the sheet moved by a whole fraction of a cell is about as like
// itself as moved by a whole cell, where one frame a cell would land on its
// background. Frames that touch their cells' edges hide the cuts between
// them from the gaps; this is the period that tells.
bool cells_hold_several_frames(const QImage& image, GridCount grid);

// Whether most cells' boxes are of a size and sit alike in their cells,
// against the median box: for grids found within margins, where
// scattered sprites that a crop happens to part would otherwise pass.
bool boxes_alike(const ContentMap& map, GridCount grid);

// Whether the cells' content is of alike colour on average: an animation's
// few frames share their colours, where a few scattered sprites rarely do.
bool colours_alike(const QImage& image, const ContentMap& map, GridCount grid);

// Whether each cell's content is mostly one figure: its largest connected
// part holds at least three fifths of it. Few cells are little evidence of an
// animation; scattered sprites a cut happens to part often fill them with
// several.
bool each_cell_one_figure(const ContentMap& map, GridCount grid);

// Whether neighbouring filled cells hold parts of alike shares of their
// content: an animation's frames keep their make-up (one body, or a body and
// a shadow), where a cut through scattered sprites parts them anyhow. A
// cell of mostly specks (a texture) holds no figure.
bool cells_of_alike_parts(const ContentMap& map, GridCount grid);

} // namespace sprite
