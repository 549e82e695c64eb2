// The main window's widgets bound to its settings, both ways.

#include "setting_views.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace sprite {
namespace {

// The entry shows `shown()` now and whenever `follow` is called; typing
// sets it through `set`. The entry is left alone where it already reads so,
// keeping its cursor.
std::function<void()> bind_text(QLineEdit& entry, MainSettings& settings, std::function<QString()> shown,
    const std::function<void(const QString&)>& set)
{
    entry.setText(shown());
    QObject::connect(&entry, &QLineEdit::textChanged, &settings, set);
    return [&entry, shown = std::move(shown)] {
        if (const QString text = shown(); entry.text() != text)
            entry.setText(text);
    };
}

} // namespace

void bind_path(QLineEdit& entry, MainSettings& settings)
{
    QObject::connect(&settings, &MainSettings::sheet_path_changed, &entry,
        bind_text(
            entry, settings, [&settings] { return settings.sheet_path(); },
            [&settings](const QString& text) { settings.set_sheet_path(text); }));
}

void bind_number(QLineEdit& entry, MainSettings& settings, MainSettings::Number which)
{
    const std::function<void()> follow = bind_text(
        entry, settings, [&settings, which] { return settings.text(which); },
        [&settings, which](const QString& text) { settings.set_text(which, text); });
    // Its own number only: Detect sets six at once.
    QObject::connect(&settings, &MainSettings::number_changed, &entry, [follow, which](MainSettings::Number changed) {
        if (changed == which)
            follow();
    });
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
