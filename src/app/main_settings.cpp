// The main window's inputs as one document: typed getters, setters and a change signal each.

#include "main_settings.h"

#include "export/sheet_job.h"

#include <cmath>
#include <limits>

namespace sprite {
namespace {

// Holds the window's inputs and signals when one really changes. Setters compare, store, then
// signal, so a slot already reads the new value, and a widget and a setting that follow each other
// settle instead of looping. Numbers stay raw text that read_integer interprets on demand, while
// inputs() hands the text on unread.
constexpr int kDefaultResizeSide = 32;

} // namespace

MainSettings::MainSettings(QObject* parent) : QObject(parent)
{
    // Writes the array directly, so construction emits nothing. The enum value is the index, so
    // kNumbers must cover every enumerator.
    const auto set = [this](Number which, int value) { texts_[static_cast<size_t>(which)] = QString::number(value); };
    set(Number::rows, GridRequest::kDefaultRows);
    set(Number::cols, GridRequest::kDefaultCols);
    for (const Number which : {Number::offset_x, Number::offset_y, Number::spacing_x, Number::spacing_y})
        set(which, 0);
    set(Number::resize_width, kDefaultResizeSide);
    set(Number::resize_height, kDefaultResizeSide);
}

void MainSettings::set_sheet_path(const QString& path)
{
    if (path == sheet_path_)
        return;
    sheet_path_ = path;
    Q_EMIT sheet_path_changed(path);
}

void MainSettings::set_text(Number which, const QString& text)
{
    QString& held = texts_[static_cast<size_t>(which)];
    // Compares text, not value: going from "2" to "2.0" still signals, though both read as 2.
    if (text == held)
        return;
    held = text;
    Q_EMIT number_changed(which);
}

void MainSettings::set_grid(const GridCount& grid)
{
    // Each number signals on its own, so a slot run by the rows change still sees the old columns.
    set_number(Number::rows, grid.rows);
    set_number(Number::cols, grid.cols);
    set_number(Number::offset_x, grid.offset.x());
    set_number(Number::offset_y, grid.offset.y());
    set_number(Number::spacing_x, grid.spacing.width());
    set_number(Number::spacing_y, grid.spacing.height());
}

std::optional<std::pair<int, int>> MainSettings::placement(Number first, Number second) const
{
    const std::optional<int> a = number(first);
    const std::optional<int> b = number(second);
    // One bad entry voids the pair: "4" with "-1" gives none. The sign is tested after the cut
    // toward zero, so "-0.5" passes as 0.
    if (!a || !b || *a < 0 || *b < 0)
        return std::nullopt;
    return std::pair(*a, *b);
}

std::optional<QPoint> MainSettings::offset() const
{
    const auto xy = placement(Number::offset_x, Number::offset_y);
    return xy ? std::optional(QPoint(xy->first, xy->second)) : std::nullopt;
}

std::optional<QSize> MainSettings::spacing() const
{
    const auto xy = placement(Number::spacing_x, Number::spacing_y);
    return xy ? std::optional(QSize(xy->first, xy->second)) : std::nullopt;
}

void MainSettings::set_trim_padding(bool trim)
{
    if (trim == trim_padding_)
        return;
    trim_padding_ = trim;
    Q_EMIT trim_padding_changed(trim);
}

void MainSettings::set_resize_enabled(bool enabled)
{
    if (enabled == resize_enabled_)
        return;
    resize_enabled_ = enabled;
    Q_EMIT resize_enabled_changed(enabled);
}

void MainSettings::set_resize_filter(ResizeFilter filter)
{
    if (filter == resize_filter_)
        return;
    resize_filter_ = filter;
    Q_EMIT resize_filter_changed(filter);
}

MainInputs MainSettings::inputs() const
{
    return {
        .file_path = sheet_path_,
        .rows_var = text(Number::rows),
        .cols_var = text(Number::cols),
        .enable_resize = resize_enabled_,
        .resize_w = text(Number::resize_width),
        .resize_h = text(Number::resize_height),
        .trim_padding = trim_padding_,
        .offset_x = text(Number::offset_x),
        .offset_y = text(Number::offset_y),
        .spacing_x = text(Number::spacing_x),
        .spacing_y = text(Number::spacing_y),
        .resize_filter = resize_filter_,
    };
}

std::optional<int> MainSettings::read_integer(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const qlonglong whole = trimmed.toLongLong(&ok);
    // Whole numbers beyond int fall through to the check below, which turns "3000000000" away.
    if (ok && whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())
        return static_cast<int>(whole);
    const double number = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(number) || std::abs(number) >= 2147483648.0)
        return std::nullopt;
    return static_cast<int>(std::trunc(number));
}

} // namespace sprite
