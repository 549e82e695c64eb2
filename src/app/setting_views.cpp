// The main window's widgets bound to its settings, both ways.

#include "setting_views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace sprite {
namespace {

// The entry follows `shown` whenever `changed` fires; typing sets it. The
// entry is left alone where it already reads so, keeping its cursor.
template <typename Signal> void bind_text(QLineEdit& entry, MainSettings& settings, Signal changed,
    const std::function<QString()>& shown, const std::function<void(const QString&)>& set)
{
    entry.setText(shown());
    QObject::connect(&entry, &QLineEdit::textChanged, &settings, set);
    QObject::connect(&settings, changed, &entry, [&entry, shown] {
        if (entry.text() != shown())
            entry.setText(shown());
    });
}

} // namespace

void bind_path(QLineEdit& entry, MainSettings& settings)
{
    bind_text(
        entry, settings, &MainSettings::sheet_path_changed, [&settings] { return settings.sheet_path(); },
        [&settings](const QString& text) { settings.set_sheet_path(text); });
}

void bind_number(QLineEdit& entry, MainSettings& settings, MainSettings::Number which)
{
    bind_text(
        entry, settings, &MainSettings::number_changed, [&settings, which] { return settings.text(which); },
        [&settings, which](const QString& text) { settings.set_text(which, text); });
}

void bind_trim(QCheckBox& box, MainSettings& settings)
{
    box.setChecked(settings.trim_padding());
    QObject::connect(&box, &QCheckBox::toggled, &settings, &MainSettings::set_trim_padding);
    QObject::connect(&settings, &MainSettings::trim_padding_changed, &box, &QCheckBox::setChecked);
}

void bind_resize(QCheckBox& box, MainSettings& settings)
{
    box.setChecked(settings.resize_enabled());
    QObject::connect(&box, &QCheckBox::toggled, &settings, &MainSettings::set_resize_enabled);
    QObject::connect(&settings, &MainSettings::resize_enabled_changed, &box, &QCheckBox::setChecked);
}

void bind_filter(QComboBox& chooser, MainSettings& settings)
{
    const auto show = [&chooser](ResizeFilter filter) { chooser.setCurrentIndex(chooser.findData(int(filter))); };
    show(settings.resize_filter());
    QObject::connect(&chooser, &QComboBox::currentIndexChanged, &settings,
        [&chooser, &settings] { settings.set_resize_filter(ResizeFilter(chooser.currentData().toInt())); });
    QObject::connect(&settings, &MainSettings::resize_filter_changed, &chooser, show);
}

} // namespace sprite
