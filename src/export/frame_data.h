#pragma once

#include "conversion/strip_origin.h"
#include "image/frame_timing.h"
#include "image/strip_layout.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

namespace sprite {

// The strip's frame rectangles for game engines, in the "hash" layout that
// web and 2D engines load (a "frames" object by name, "animations" listing
// them by name, and "meta"). Frames are named STEM_0, STEM_1, ... in reading
// order; their rectangles are where the strip's layout put them. With the unified trim,
// "trimmed" is true, "sourceSize" is the untrimmed cell and
// "spriteSourceSize" where the trim box sat in it, both in the frames' own
// scale when they were resized (the cell scaled by the frame's size over the
// trim box's, each side rounded), so an engine can restore the anchor.
struct FrameData {
    QString stem;
    QString image; // the strip's file, relative to the frame data's file
    QSize frame;
    int count = 0;
    bool trimmed = false;
    QSize source;
    QRect sprite_source;
    int duration_ms = 100;
    // Frames a row of the sheet holds, for a frame tag a row (STEM_row1, …)
    // besides the one spanning all frames; 0 for none.
    int row_length = 0;
    StripLayoutOptions layout_options; // the strip file's layout

    // Where each frame lies in the strip.
    StripLayout layout() const { return StripLayout(frame, count, layout_options); }

    // `origin` describes the frames; `timing` sets each frame's duration.
    // With `row_tags`, every row of the sheet gets a frame tag and an
    // animation of its own. `layout` is the strip file's.
    static FrameData of(const StripOrigin& origin, const QString& stem, const QString& image, const FrameTiming& timing,
        bool row_tags = false, const StripLayoutOptions& layout = {});

    // Frame `index`'s name, as "frames" and "animations" give it.
    QString frame_name(int index) const;
    // The animations: all frames under the stem, then one a row when asked
    // for, as name and the frames' first and last index.
    struct Span {
        QString name;
        int from = 0;
        int to = 0;
    };
    std::vector<Span> spans() const;

    // The JSON text, indented by two spaces, ending with a line break.
    std::string json() const;
};

} // namespace sprite
