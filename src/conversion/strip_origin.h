#pragma once

#include "codecs/sheet_reader.h"
#include "transparency_settings.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace sprite {

// Where a strip's pixels came from: the decoded sheet, its grid, the trim box
// and the frames' final size. It traces a strip position back to the sheet
// pixel that the transparency key is compared with, before any key, trim or
// resize changed it. Holds the sheet's pixels (shared, not copied).
class StripOrigin {
public:
    StripOrigin() = default;
    // The sheet was cut into rows x cols cells of `cell`, the first at
    // `offset`, `spacing` between them; `trim_box` lies within a cell (the
    // whole cell without trim); `frame_size` is the frames' size in the strip.
    StripOrigin(QImage sheet, int rows, int cols, QSize cell, QRect trim_box, QSize frame_size, QPoint offset = {},
        QSize spacing = {0, 0});

    // The sheet pixel behind `strip_pixel`: the nearest source pixel through
    // the resize, offset by the trim box and the frame's cell. None outside
    // the strip, or without a sheet.
    std::optional<QPoint> sheet_pixel(QPoint strip_pixel) const;
    std::optional<Rgb> sheet_colour(QPoint strip_pixel) const;

    const QImage& sheet() const { return sheet_; }
    // Whether the frames are a trim box smaller than the cells.
    bool trimmed() const { return trim_box_.size() != cell_; }
    QSize cell() const { return cell_; }
    QRect trim_box() const { return trim_box_; }
    QSize frame_size() const { return frame_size_; }
    int frame_count() const { return frame_count_; }
    // The grid's columns: a row of the sheet is that many frames of the strip.
    int columns() const { return cols_; }
    // The origin of row `row`'s frames alone, laid out as a strip of their own.
    StripOrigin row(int row) const;
    bool has_sheet() const { return !sheet_.isNull(); }
    // Lets the sheet's pixels go, keeping the geometry.
    void release_sheet() { sheet_ = QImage(); }
    // What reading the sheet's file found besides its pixels: warnings, and
    // the colour chunks a strip made of it carries.
    const SheetNotes& notes() const { return notes_; }
    void set_notes(SheetNotes notes) { notes_ = std::move(notes); }

private:
    QImage sheet_;
    int cols_ = 1;
    QPoint offset_;
    QSize spacing_{0, 0};
    QSize cell_;
    QRect trim_box_;
    QSize frame_size_;
    int frame_count_ = 0;
    SheetNotes notes_;
};

} // namespace sprite
