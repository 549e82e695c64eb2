// The main window's offset and spacing entries.

#include "layout_entries.h"

#include "setting_views.h"

#include "ui_kit/app_fonts.h"
#include "ui_kit/widget_builders.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace sprite {

// Lays out two groups from left to right, offset then spacing, each a label followed by a pair of
// entries. The entries are packed first and bound to their numbers in the settings last. From then
// on the bindings carry text both ways, so the row keeps no pointers to its entries.
void LayoutEntries::create_widgets(QHBoxLayout& row, MainSettings& settings)
{
    pack(&row, text_label(QCoreApplication::translate("LayoutEntries", "オフセット (Offset):"), FONT_MAIN()));
    QLineEdit* const entry_offset_x = number_entry(QStringLiteral("0"), "entry_offset_x", 2);
    pack(&row, entry_offset_x, 10, 0);
    QLineEdit* const entry_offset_y = number_entry(QStringLiteral("0"), "entry_offset_y", 2);
    pack(&row, entry_offset_y, 5, 10);
    pack(&row, text_label(QCoreApplication::translate("LayoutEntries", "間隔 (Spacing):"), FONT_MAIN()), 20, 0);
    QLineEdit* const entry_spacing_x = number_entry(QStringLiteral("0"), "entry_spacing_x", 2);
    pack(&row, entry_spacing_x, 10, 0);
    QLineEdit* const entry_spacing_y = number_entry(QStringLiteral("0"), "entry_spacing_y", 2);
    pack(&row, entry_spacing_y, 5, 10);
    row.addStretch();
    // Binding writes the setting's text into the entry at once, so the "0" from above gives way to
    // whatever the settings hold.
    bind_number(*entry_offset_x, settings, MainSettings::Number::offset_x);
    bind_number(*entry_offset_y, settings, MainSettings::Number::offset_y);
    bind_number(*entry_spacing_x, settings, MainSettings::Number::spacing_x);
    bind_number(*entry_spacing_y, settings, MainSettings::Number::spacing_y);
}

} // namespace sprite
