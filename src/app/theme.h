#pragma once

#include <QColor>
#include <QString>

#include <map>

class QLabel;
class QWidget;

namespace sprite {

// One of the two colour themes, role by role.
struct ThemePalette {
    QColor bg;
    QColor fg;
    QColor entry_bg;
    QColor entry_fg;
    QColor btn_bg;
    QColor btn_fg;
    QColor accent_bg;
    QColor accent_fg;
    QColor preview_bg;
    QColor dnd_area_bg;
    QColor dnd_fg;
    QColor dnd_border;
    QColor link_fg;
};

// "light" and "dark".
extern const std::map<QString, ThemePalette> THEMES;

// Colours `widget` and every widget below it, top-level child windows
// included, by each one's kind and its markers (the boolean properties
// is_dnd_area, is_preview_bg and is_link on labels, is_accent on buttons).
// Kinds outside the theme are left alone; their children are still visited.
// Disabled entries lie on the background with text at 3 : 1; keyboard focus shows as a
// ring in the text colour.
void paint_theme(QWidget& widget, const ThemePalette& palette);

// Dresses a dialog (a message box, the colour chooser, the file dialogs,
// whose parts are Qt's) in the theme: every role of its palette, then
// paint_theme for the kinds the theme knows.
void dress_dialog(QWidget& dialog, const ThemePalette& palette);

// The drop label as the theme draws it, or, while a drop would be taken
// (`armed`), with its ring in the accent colour.
void paint_drop_label(QLabel& label, const ThemePalette& palette, bool armed);

} // namespace sprite
