#pragma once

#include "content_map.h"
#include "grid_detection.h"

#include <QImage>

#include <optional>

namespace sprite {

// The grid the sheet's gaps, margins, figures or period give, before it is
// judged against its rivals: from the gaps first (tiling the sheet from its
// corner, or a part of it within margins), else from the sheet's period,
// else the frames packed from the corner, the figures' own steps, or the
// squares of a strip. `found` is the sheet's content map (none where no
// background tells content). None when nothing regular is found.
std::optional<GridCount> candidate_grid(const QImage& image, const std::optional<ContentMap>& found);

// A strip a whole number of times as long as it is broad: square cells, for
// the judgement to weigh; with a content map, only where each square holds
// a figure and no cut crosses one.
std::optional<GridCount> square_cells(const QImage& image, const ContentMap* map);

// Cells of their own size around figures parted by clear stretches across
// and down, whose ends or middles step alike; none where they do not.
std::optional<GridCount> figure_cells(const ContentMap& map);

} // namespace sprite
