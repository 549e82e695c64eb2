#pragma once

#include "conversion_request.h"

#include "conversion/grid_detection.h"
#include "conversion/nearest_resize.h"

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace sprite {

// What the main window's inputs say: the document its entries, check boxes
// and chooser are views of. The sheet view, Detect and the main button read
// it, never a widget's text. Numbers keep their text as typed (an entry may
// hold a number half typed, or a mistake the press must quote), and are read
// by one parser.
class MainSettings : public QObject {
    Q_OBJECT

public:
    // The number entries, each a setting of its own.
    enum class Number { rows, cols, offset_x, offset_y, spacing_x, spacing_y, resize_width, resize_height };
    static constexpr int kNumbers = 8;

    explicit MainSettings(QObject* parent = nullptr);

    // The sheet's path as typed, pasted, dropped or chosen.
    QString sheet_path() const { return sheet_path_; }
    void set_sheet_path(const QString& path);

    // A number entry's text, and its value: a whole number, a fraction cut
    // toward zero, none for anything else (read_integer).
    QString text(Number which) const { return texts_[static_cast<size_t>(which)]; }
    std::optional<int> number(Number which) const { return read_integer(text(which)); }
    void set_text(Number which, const QString& text);
    void set_number(Number which, int value) { set_text(which, QString::number(value)); }

    // What detection found: the counts, offset and spacing at once.
    void set_grid(const GridCount& grid);
    // Where the cells lie: none unless both entries read whole numbers of 0 or more.
    std::optional<QPoint> offset() const;
    std::optional<QSize> spacing() const;

    // The trim flag. Every open preview reads it live, at each re-conversion.
    bool trim_padding() const { return trim_padding_; }
    void set_trim_padding(bool trim);

    bool resize_enabled() const { return resize_enabled_; }
    void set_resize_enabled(bool enabled);
    ResizeFilter resize_filter() const { return resize_filter_; }
    void set_resize_filter(ResizeFilter filter);

    // The main button's inputs as they read now, unchecked.
    MainInputs inputs() const;

    // A whole number at its value; a fraction is cut toward zero ("2.9" -> 2,
    // "-0.7" -> 0); blanks around it are allowed. Anything else is none.
    static std::optional<int> read_integer(const QString& text);

Q_SIGNALS:
    void sheet_path_changed(const QString& path);
    void number_changed(sprite::MainSettings::Number which);
    void trim_padding_changed(bool trim);
    void resize_enabled_changed(bool enabled);
    void resize_filter_changed(sprite::ResizeFilter filter);

private:
    // Two entries that are each a whole number of 0 or more.
    std::optional<std::pair<int, int>> placement(Number first, Number second) const;

    QString sheet_path_;
    std::array<QString, kNumbers> texts_;
    bool trim_padding_ = false;
    bool resize_enabled_ = false;
    ResizeFilter resize_filter_ = ResizeFilter::lanczos;
};

} // namespace sprite
