// The light and dark palettes and the pass that paints a window in one of them.

#include "theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace sprite {

const std::map<QString, ThemePalette> THEMES = {
    {QStringLiteral("light"),
        {QColor(0xf5, 0xf9, 0xfa), QColor(0x26, 0x32, 0x38), QColor(0xff, 0xff, 0xff), QColor(0x26, 0x32, 0x38),
            QColor(0xe0, 0xf7, 0xfa), QColor(0x00, 0x60, 0x64), QColor(0x00, 0xbc, 0xd4), QColor(0xff, 0xff, 0xff),
            QColor(0xe0, 0xe0, 0xe0), QColor(0xe0, 0xf2, 0xf1), QColor(0x00, 0x60, 0x64), QColor(0x4d, 0xd0, 0xe1),
            QColor(0x00, 0x60, 0x64)}},
    {QStringLiteral("dark"),
        {QColor(0x1c, 0x23, 0x29), QColor(0xec, 0xef, 0xf1), QColor(0x26, 0x32, 0x38), QColor(0xec, 0xef, 0xf1),
            QColor(0x37, 0x47, 0x4f), QColor(0x80, 0xcb, 0xc4), QColor(0x00, 0xac, 0xc1), QColor(0xff, 0xff, 0xff),
            QColor(0x12, 0x12, 0x12), QColor(0x26, 0x32, 0x38), QColor(0x80, 0xcb, 0xc4), QColor(0x00, 0x97, 0xa7),
            QColor(0x4d, 0xd0, 0xe1)}},
};

namespace {

using Roles = std::initializer_list<std::pair<QPalette::ColorRole, QColor>>;

// A colour `part` fifths of the way from `back` to `text`.
QColor between(QColor back, QColor text, int part)
{
    const auto mix = [part](int b, int t) { return (b * (5 - part) + t * part) / 5; };
    return QColor(mix(back.red(), text.red()), mix(back.green(), text.green()), mix(back.blue(), text.blue()));
}

// A colour between the background and the text, for quiet lines (frames).
QColor quiet_line(const QPalette& palette)
{
    const QColor back = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    return QColor(
        (back.red() * 3 + text.red()) / 4, (back.green() * 3 + text.green()) / 4, (back.blue() * 3 + text.blue()) / 4);
}

// The line that bounds a control (an indicator, the slider's groove) and
// disabled text: three fifths of the way to the text colour, at least 3 : 1
// against the background in both themes.
QColor boundary_line(QColor back, QColor text)
{
    return between(back, text, 3);
}

// Fusion shades the inside of a group's frame, which would set the group's
// contents off from the window; it outlines check box and radio indicators
// in a shade of the background, which vanishes on a dark one; its entries'
// edges are as faint; and its focus frame is faint. This style draws those
// from the theme's colours.
// It wraps a Fusion of its own, whatever the application's style.
class ThemeStyle : public QProxyStyle {
public:
    static ThemeStyle& instance()
    {
        static auto* style = new ThemeStyle; // lives as long as the application
        return *style;
    }

    void drawPrimitive(
        PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        switch (element) {
        case PE_FrameGroupBox: {
            // Below the title, as the style places it.
            const auto* group = qobject_cast<const QGroupBox*>(widget);
            const int title = group && group->title().isEmpty()
                ? 0
                : std::max(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height());
            outline(painter, option->rect.adjusted(0, title + 3, -1, -1), quiet_line(option->palette), false);
            return;
        }
        case PE_IndicatorCheckBox:
        case PE_IndicatorRadioButton:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            outline(painter, option->rect.adjusted(0, 0, -1, -1),
                boundary_line(option->palette.color(QPalette::Window), option->palette.color(QPalette::WindowText)),
                element == PE_IndicatorRadioButton);
            return;
        case PE_FrameLineEdit:
            // The entry's edge in the boundary colour, 3 : 1 against the
            // window; in the text colour while it has the focus, as buttons.
            outline(painter, option->rect.adjusted(0, 0, -1, -1),
                option->state & State_HasFocus ? option->palette.color(QPalette::WindowText)
                                               : boundary_line(option->palette.color(QPalette::Window),
                                                   option->palette.color(QPalette::WindowText)),
                false);
            return;
        case PE_FrameFocusRect:
            outline(painter, option->rect.adjusted(0, 0, -1, -1), option->palette.color(QPalette::WindowText), false);
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

private:
    ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

    static void outline(QPainter* painter, const QRect& rect, const QColor& colour, bool round)
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, round);
        painter->setPen(colour);
        painter->setBrush(Qt::NoBrush);
        if (round)
            painter->drawEllipse(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
        else
            painter->drawRect(rect);
        painter->restore();
    }
};

void use_theme_style(QWidget& widget)
{
    if (widget.style() != &ThemeStyle::instance())
        widget.setStyle(&ThemeStyle::instance());
}

// Sets `roles` for the active and inactive states only, so that a disabled
// widget keeps the style's disabled colours.
void set_roles(QWidget& widget, Roles roles, bool fill_background)
{
    QPalette palette = widget.palette();
    for (const auto& [role, colour] : roles)
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, role, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(fill_background);
}

QString css(const char* form, std::initializer_list<QColor> colours)
{
    QString sheet = QString::fromLatin1(form);
    for (const QColor& colour : colours)
        sheet = sheet.arg(colour.name());
    return sheet;
}

// Buttons are drawn in their colours with the relief they were made with:
// flat ones without a border, the others raised. A pressed or checked
// (sunken) button shows an inset border; keyboard focus shows as the border
// in the text colour; a disabled one (Save as… while a save runs) keeps its
// face, its text a fifth of the way back to it: dimmed, still 3 : 1 on a
// plain button.
void paint_button(QPushButton& button, QColor face, QColor text, QColor ring, QColor edge)
{
    // The edge is the boundary colour, visible 3 : 1 against the window
    // whatever the face: one pixel round a flat button; a raised one's
    // thicker at the bottom and right, a sunken one's at the top and left.
    const QString raised = button.isFlat() ? QStringLiteral("1px") : QStringLiteral("1px 2px 2px 1px");
    button.setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border-style: solid; "
                       "border-color: %4; border-width: %5; padding: 3px 8px; }"
                       "QPushButton:focus { border-color: %3; }"
                       "QPushButton:pressed, QPushButton:checked { border-width: 2px 1px 1px 2px; }"
                       "QPushButton:disabled { color: %6; }")
            .arg(face.name(), text.name(), ring.name(), edge.name(), raised, between(face, text, 4).name()));
}

bool marked(const QWidget& widget, const char* marker)
{
    return widget.property(marker).toBool();
}

void paint_label(QLabel& label, const ThemePalette& p)
{
    if (marked(label, "is_dnd_area")) {
        paint_drop_label(label, p, false);
    } else if (marked(label, "is_preview_bg")) {
        // Highlight: the focus ring of a display the keyboard reaches; Link:
        // the marks the displays draw over the frames (content boxes).
        set_roles(label, {{QPalette::Window, p.preview_bg}, {QPalette::Highlight, p.fg}, {QPalette::Link, p.accent_bg}},
            true);
    } else if (marked(label, "is_link")) {
        set_roles(label, {{QPalette::Window, p.bg}, {QPalette::WindowText, p.link_fg}}, true);
    } else {
        set_roles(label, {{QPalette::Window, p.bg}, {QPalette::WindowText, p.fg}}, true);
    }
}

void paint_one(QWidget& widget, const ThemePalette& p)
{
    if (auto* button = qobject_cast<QPushButton*>(&widget)) {
        if (marked(widget, "is_accent"))
            paint_button(*button, p.accent_bg, p.accent_fg, p.fg, boundary_line(p.bg, p.fg));
        else
            paint_button(*button, p.btn_bg, p.btn_fg, p.fg, boundary_line(p.bg, p.fg));
    } else if (auto* label = qobject_cast<QLabel*>(&widget)) {
        paint_label(*label, p);
    } else if (qobject_cast<QLineEdit*>(&widget)) {
        set_roles(widget,
            {{QPalette::Base, p.entry_bg}, {QPalette::Text, p.entry_fg}, {QPalette::Highlight, p.fg},
                {QPalette::HighlightedText, p.entry_bg}},
            false);
        // Disabled: on the window's background, its text still readable (3 : 1).
        QPalette palette = widget.palette();
        palette.setColor(QPalette::Disabled, QPalette::Base, p.bg);
        palette.setColor(QPalette::Disabled, QPalette::Text, boundary_line(p.bg, p.fg));
        palette.setColor(QPalette::Window, p.bg);
        palette.setColor(QPalette::WindowText, p.fg);
        widget.setPalette(palette);
        use_theme_style(widget);
    } else if (qobject_cast<QCheckBox*>(&widget) || qobject_cast<QRadioButton*>(&widget)) {
        // Buttons fill their background from Button; the indicator is drawn
        // on Base with its mark in Text; focus and hover outlines come from Highlight.
        set_roles(widget,
            {{QPalette::Window, p.bg}, {QPalette::Button, p.bg}, {QPalette::WindowText, p.fg}, {QPalette::Base, p.bg},
                {QPalette::Text, p.fg}, {QPalette::Highlight, p.fg}},
            true);
        use_theme_style(widget);
    } else if (qobject_cast<QSlider*>(&widget)) {
        // The sheet first: replacing a sheet puts back the palette the widget
        // had when the old one came, so the palette is set after it.
        widget.setStyleSheet(css("QSlider::groove:horizontal { background: %1; height: 6px; border-radius: 3px; }"
                                 "QSlider::handle:horizontal { background: %2; border: 1px solid %3; width: 12px; "
                                 "margin: -5px 0; border-radius: 3px; }"
                                 "QSlider::handle:horizontal:hover, QSlider::handle:horizontal:pressed "
                                 "{ background: %4; }",
            {boundary_line(p.bg, p.fg), p.bg, p.fg, p.accent_bg}));
        set_roles(widget, {{QPalette::Window, p.bg}, {QPalette::WindowText, p.fg}}, true);
    } else if (qobject_cast<QComboBox*>(&widget)) {
        // A chooser looks like a button, its edge the boundary (3 : 1), its
        // list like an entry; disabled, like a disabled entry.
        widget.setStyleSheet(css("QComboBox { background-color: %1; color: %2; border: 1px solid %3; "
                                 "padding: 2px 6px; }"
                                 "QComboBox:focus { border-color: %4; }"
                                 "QComboBox:disabled { background-color: %9; color: %3; }"
                                 "QComboBox QAbstractItemView { background-color: %5; color: %6; "
                                 "selection-background-color: %7; selection-color: %8; }",
            {p.btn_bg, p.btn_fg, boundary_line(p.bg, p.fg), p.fg, p.entry_bg, p.entry_fg, p.accent_bg, p.accent_fg,
                p.bg}));
    } else if (qobject_cast<QGroupBox*>(&widget)) {
        set_roles(widget, {{QPalette::Window, p.bg}, {QPalette::WindowText, p.fg}}, true);
        use_theme_style(widget);
    } else if (widget.property("is_canvas").toBool()) {
        // A view that draws itself: its background, lines and marks, from the palette.
        set_roles(widget,
            {{QPalette::Window, p.bg}, {QPalette::WindowText, p.fg}, {QPalette::Highlight, p.accent_bg},
                {QPalette::HighlightedText, p.accent_fg}},
            false);
    } else if (qobject_cast<QProgressBar*>(&widget)) {
        // The groove like an entry, the part done in the accent colour.
        set_roles(widget,
            {{QPalette::Base, p.entry_bg}, {QPalette::Text, p.entry_fg}, {QPalette::Highlight, p.accent_bg},
                {QPalette::HighlightedText, p.accent_fg}, {QPalette::Window, p.bg}},
            false);
    } else if (widget.isWindow() || widget.metaObject() == &QWidget::staticMetaObject
        || widget.metaObject() == &QFrame::staticMetaObject) {
        set_roles(widget, {{QPalette::Window, p.bg}}, true);
    }
}

} // namespace

void paint_drop_label(QLabel& label, const ThemePalette& p, bool armed)
{
    // Flat, with a 2-pixel ring instead of the frame it was made with.
    label.setFrameShape(QFrame::NoFrame);
    label.setStyleSheet(css("QLabel { background-color: %1; color: %2; border: 2px solid %3; }",
        {p.dnd_area_bg, p.dnd_fg, armed ? p.accent_bg : p.dnd_border}));
}

void paint_theme(QWidget& widget, const ThemePalette& palette)
{
    paint_one(widget, palette);
    for (QObject* child : widget.children())
        if (auto* child_widget = qobject_cast<QWidget*>(child))
            paint_theme(*child_widget, palette);
}

void dress_dialog(QWidget& dialog, const ThemePalette& p)
{
    QPalette palette = dialog.palette();
    const QColor boundary = boundary_line(p.bg, p.fg);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const std::pair<QPalette::ColorRole, QColor> roles[] = {{QPalette::Window, p.bg}, {QPalette::WindowText, p.fg},
            {QPalette::Base, p.entry_bg}, {QPalette::AlternateBase, p.bg}, {QPalette::Text, p.entry_fg},
            {QPalette::Button, p.btn_bg}, {QPalette::ButtonText, p.btn_fg}, {QPalette::Highlight, p.accent_bg},
            {QPalette::HighlightedText, p.accent_fg}, {QPalette::ToolTipBase, p.entry_bg},
            {QPalette::ToolTipText, p.entry_fg}, {QPalette::PlaceholderText, boundary}, {QPalette::Link, p.link_fg},
            {QPalette::Light, p.bg.lighter(130)}, {QPalette::Midlight, p.bg.lighter(115)}, {QPalette::Mid, boundary},
            {QPalette::Dark, boundary.darker(130)}, {QPalette::Shadow, p.fg}};
        for (const auto& [role, colour] : roles)
            palette.setColor(group, role, colour);
    }
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, boundary);
    palette.setColor(QPalette::Disabled, QPalette::Window, p.bg);
    palette.setColor(QPalette::Disabled, QPalette::Base, p.bg);
    palette.setColor(QPalette::Disabled, QPalette::Button, p.btn_bg);
    dialog.setPalette(palette);
    paint_theme(dialog, p);
}

} // namespace sprite
