#pragma once

#include <QRect>
#include <QSize>

namespace sprite {

// What a strip file's layout asks for; every default keeps the one-row strip
// of frames side by side.
struct StripLayoutOptions {
    static constexpr int kMostPadding = 1024; // padding and extrusion each, in pixels

    int max_width = 0; // the widest a row may be, in pixels; 0 for one row
    int padding = 0; // transparent pixels between neighbouring frames, across and down
    int extrude = 0; // each frame's outermost pixels repeated this far outward

    bool operator==(const StripLayoutOptions&) const = default;
};

// Where `count` frames of `frame` pixels sit in a strip file: rows of
// per_row() frames in reading order, each frame extruded and the frames
// `padding` apart. Engines read the frames' own rectangles, never the
// extrusion around them.
class StripLayout {
public:
    StripLayout() = default;
    // `options.max_width` must hold one extruded frame (fits()).
    StripLayout(QSize frame, int count, const StripLayoutOptions& options = {});

    // Whether a row of `options.max_width` holds at least one extruded frame.
    static bool fits(QSize frame, const StripLayoutOptions& options);

    QSize frame() const { return frame_; }
    int count() const { return count_; }
    int per_row() const { return per_row_; }
    int rows() const { return count_ < 1 ? 0 : (count_ + per_row_ - 1) / per_row_; }
    int padding() const { return options_.padding; }
    int extrude() const { return options_.extrude; }
    // Whether this is the frames side by side, with nothing between them.
    bool plain() const { return options_.padding == 0 && options_.extrude == 0 && per_row_ >= count_; }

    qint64 width() const;
    qint64 height() const;
    // Frame `index`'s own pixels in the strip.
    QRect frame_rect(int index) const;
    // The distance from one frame's left (top) edge to the next one's.
    int pitch_x() const { return frame_.width() + 2 * options_.extrude + options_.padding; }
    int pitch_y() const { return frame_.height() + 2 * options_.extrude + options_.padding; }

private:
    QSize frame_;
    int count_ = 0;
    int per_row_ = 1;
    StripLayoutOptions options_;
};

} // namespace sprite
