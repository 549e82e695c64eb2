#pragma once

#include <QBoxLayout>
#include <QFont>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

class QLineEdit;

namespace sprite {

// The small builders every window lays itself out with, so that paddings,
// fonts and cursors read the same in each window's construction. Each
// returns a widget without a parent: the layout it is packed into gives it one.

// The toolkit's own default font, resolved in full so that a widget keeps it
// inside a group whose title font would otherwise be inherited.
QFont toolkit_font();

// A width of `chars` characters of `font`.
int chars_wide(const QFont& font, int chars);

// A raised button. Like every button here it takes the keyboard focus from
// Tab, not from a click, so focus stays where the user typed; Return or Enter
// presses it while it has the focus.
QPushButton* push_button(const QString& text, const QFont& font, const char* name);

// A flat button with the hand cursor.
QPushButton* flat_button(const QString& text, const QFont& font, const char* name);

QLabel* text_label(const QString& text, const QFont& font);

// A labelled group whose title is in the title font and whose children keep their own.
QGroupBox* group(const QString& title, const char* name);

// A check box in the main font with the hand cursor.
QCheckBox* check_box(const QString& text, const char* name);

// A QHBoxLayout or QVBoxLayout on `owner` (none: to be nested) with
// `padding` pixels inside its edges; spacing between widgets comes only from
// the outer padding given to pack().
template <typename Layout> Layout* box_layout(QWidget* owner, int padding)
{
    auto* layout = new Layout(owner);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    return layout;
}

// Adds `widget` with `before` and `after` pixels of outer padding along the layout.
void pack(
    QBoxLayout* layout, QWidget* widget, int before = 0, int after = 0, int stretch = 0, Qt::Alignment alignment = {});

// Adds `widget` to a vertical layout as a row of its own with outer padding on
// all four sides. Without an alignment it fills the row's width.
void pack_row(QVBoxLayout* layout, QWidget* widget, QMargins padding, Qt::Alignment alignment = {}, int stretch = 0);

// Qt reads "&" in button and group titles as a shortcut marker.
QString literal_ampersands(QString text);

// A number entry six characters wide, text centred, `inner` pixels above and below the text.
QLineEdit* number_entry(const QString& text, const char* name, int inner);

} // namespace sprite
