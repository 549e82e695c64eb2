/*
 * Creates widgets with their font, cursor, focus and object name already set, and adds them to
 * layouts with explicit padding. The flat button starts from the raised one, so both share the key
 * filter and focus policy, and the number entry takes its width from the character measure. Object
 * names are what findChild() looks widgets up by. Fonts and widgets need a running QApplication,
 * so none of this can be called before one exists.
 */
#include "widget_builders.h"

#include <QLineEdit>

#include "app_fonts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace sprite {

QFont toolkit_font()
{
    QFont font = QApplication::font();
    // A font inherits from its parent widget whatever its mask leaves unresolved. Marking all
    // properties as set stops a group's title font from reaching a child that uses this one.
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

int chars_wide(const QFont& font, int chars)
{
    // The digit 0 stands for every character, so the width is exact for digits in fonts that draw
    // them equally wide and an estimate for other text.
    return QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) * chars;
}

namespace {

// Return or Enter on a focused button presses it, as Space does.
class ReturnPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // The cast holds because push_button() installs this filter on nothing but the button it
        // has just made. Returning true afterwards keeps the key from also reaching the button or
        // its window.
        static_cast<QPushButton*>(watched)->animateClick();
        return true;
    }
};

} // namespace

QPushButton* push_button(const QString& text, const QFont& font, const char* name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QLatin1String(name));
    button->setFont(font);
    button->setFocusPolicy(Qt::TabFocus);
    // The button is the filter's parent, so the filter lives exactly as long as the widget it
    // serves.
    button->installEventFilter(new ReturnPresses(button));
    return button;
}

QPushButton* flat_button(const QString& text, const QFont& font, const char* name)
{
    QPushButton* button = push_button(text, font, name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* text_label(const QString& text, const QFont& font)
{
    auto* label = new QLabel(text);
    label->setFont(font);
    return label;
}

QGroupBox* group(const QString& title, const char* name)
{
    auto* box = new QGroupBox(title);
    box->setObjectName(QLatin1String(name));
    box->setFont(FONT_TITLE());
    return box;
}

QCheckBox* check_box(const QString& text, const char* name)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(QLatin1String(name));
    box->setFont(FONT_MAIN());
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

void pack(QBoxLayout* layout, QWidget* widget, int before, int after, int stretch, Qt::Alignment alignment)
{
    layout->addSpacing(before);
    layout->addWidget(widget, stretch, alignment);
    layout->addSpacing(after);
}

void pack_row(QVBoxLayout* layout, QWidget* widget, QMargins padding, Qt::Alignment alignment, int stretch)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(padding);
    row->setSpacing(0);
    // Inside the row the widget has stretch 0; the caller's stretch goes to the row itself, where
    // it shares out height in the vertical layout.
    row->addWidget(widget, 0, alignment);
    layout->addLayout(row, stretch);
}

QString literal_ampersands(QString text)
{
    // Qt draws a doubled ampersand as one, so "A&B" becomes "A&&B" and shows as typed.
    return text.replace(u'&', QStringLiteral("&&"));
}

QLineEdit* number_entry(const QString& text, const char* name, int inner)
{
    auto* entry = new QLineEdit(text);
    entry->setObjectName(QLatin1String(name));
    entry->setFont(FONT_MAIN());
    entry->setAlignment(Qt::AlignCenter);
    entry->setTextMargins(0, inner, 0, inner);
    // Measured from the font set above, so setFont() has to come first. With digits 8 pixels wide
    // this gives 6 * 8 + 12 = 60 pixels.
    entry->setFixedWidth(chars_wide(entry->font(), 6) + 12);
    entry->setAcceptDrops(false); // drops belong to the whole window
    return entry;
}

} // namespace sprite
