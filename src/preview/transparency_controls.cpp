#include "transparency_controls.h"

#include "platform/dialogs.h"
#include "preview_host.h"
#include "strip_document.h"
#include "ui_kit/app_fonts.h"
#include "ui_kit/widget_builders.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <iterator>

namespace sprite {
namespace {

// The radio buttons, in their order: where a button's text becomes a mode.
struct Mode {
    TransparencyMode mode;
    const char* name; // the widget's object name after "rb_"
    const char* label;
    int padding; // outer padding left and right
};

constexpr Mode kModes[] = {
    {TransparencyMode::none, "none", QT_TRANSLATE_NOOP("TransparencyControls", "なし (None)"), 0},
    {TransparencyMode::color, "color", QT_TRANSLATE_NOOP("TransparencyControls", "指定色 (Color)"), 10},
    {TransparencyMode::darkness, "darkness", QT_TRANSLATE_NOOP("TransparencyControls", "明度[暗] (Darkness)"), 0},
    {TransparencyMode::brightness, "brightness", QT_TRANSLATE_NOOP("TransparencyControls", "明度[明] (Brightness)"),
        10},
};

// The active eyedropper's cyan, with dark text on it in either theme; the
// theme's sunken border (checked) stays.
const QString kEyedropperOn = QStringLiteral("QPushButton { background-color: #80deea; color: #1c2329; }");

Rgb to_rgb(QColor colour)
{
    return Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
        static_cast<std::uint8_t>(colour.blue())};
}

QColor to_colour(Rgb rgb)
{
    return QColor(rgb.red, rgb.green, rgb.blue);
}

} // namespace

TransparencyControls::TransparencyControls(PreviewHost& host, StripDocument& document, QObject* parent)
    : QObject(parent), host_(host), document_(document)
{
    connect(&document_, &StripDocument::transparencyChanged, this, [this] { show_choice(); });
    // Only a key chosen paints the swatch: after a theme switch it shows the
    // window's background until then.
    connect(&document_, &StripDocument::keyChanged, this, [this] { paint_swatch(key_colour()); });
}

TransparencyState TransparencyControls::state() const
{
    const TransparencyChoice& choice = document_.transparency();
    return {choice.trans_mode, choice.trans_color, choice.color_selected, is_eyedropper};
}

void TransparencyControls::create_widgets(QGroupBox& trans_frame)
{
    auto* line = box_layout<QHBoxLayout>(&trans_frame, 0);
    line->setContentsMargins(10, 5, 10, 5);

    // The buttons' ids are their places in kModes.
    modes_ = new QButtonGroup(&trans_frame);
    for (int id = 0; id < int(std::size(kModes)); ++id) {
        const Mode& mode = kModes[id];
        auto* radio = new QRadioButton(QCoreApplication::translate("TransparencyControls", mode.label));
        radio->setObjectName(QStringLiteral("rb_") + QLatin1String(mode.name));
        radio->setFont(toolkit_font());
        radio->setChecked(document_.transparency().trans_mode == mode.mode);
        modes_->addButton(radio, id);
        radio->installEventFilter(this); // hovers tell what the mode would remove
        pack(line, radio, mode.padding, mode.padding);
    }
    // Every click counts, also on the mode already selected.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) { document_.set_mode(kModes[id].mode); });

    auto* color_frame = new QWidget;
    color_frame->setObjectName(QStringLiteral("color_frame"));
    auto* colour_box = box_layout<QHBoxLayout>(color_frame, 0);
    lbl_color_preview = new QLabel;
    lbl_color_preview->setObjectName(QStringLiteral("lbl_color_preview"));
    lbl_color_preview->setFrameStyle(QFrame::Box | QFrame::Plain);
    lbl_color_preview->setLineWidth(1);
    lbl_color_preview->setFixedWidth(chars_wide(toolkit_font(), 4) + 2);
    lbl_color_preview->setAutoFillBackground(true);
    paint_swatch(Qt::black);
    colour_box->addWidget(lbl_color_preview);
    QPushButton* btn_color
        = push_button(QCoreApplication::translate("TransparencyControls", "Select Color"), FONT_SMALL(), "btn_color");
    connect(btn_color, &QPushButton::clicked, this, [this] { pick_color_dialog(); });
    pack(colour_box, btn_color, 5, 5);
    btn_eyedropper = push_button(
        QCoreApplication::translate("TransparencyControls", "🖊 Eyedropper"), FONT_SMALL(), "btn_eyedropper");
    // Checked is how the button shows as sunken while the eyedropper is on.
    btn_eyedropper->setCheckable(true);
    connect(btn_eyedropper, &QPushButton::clicked, this, [this] { toggle_eyedropper(); });
    pack(colour_box, btn_eyedropper, 5, 5);
    pack(line, color_frame, 20, 20);
    line->addStretch();
}

TransparencyMode TransparencyControls::effective_mode(TransparencyMode trans_mode, bool color_selected)
{
    return StripDocument::effective_mode(trans_mode, color_selected);
}

void TransparencyControls::pick_color_dialog()
{
    const std::optional<QColor> chosen = host_.dialogs().choose_color(lbl_color_preview->window(), key_colour());
    if (chosen)
        document_.set_key(to_rgb(*chosen));
}

bool TransparencyControls::eventFilter(QObject* watched, QEvent* event)
{
    auto* button = qobject_cast<QAbstractButton*>(watched);
    const int id = button && modes_ ? modes_->id(button) : -1;
    if (id >= 0 && event->type() == QEvent::Enter)
        Q_EMIT mode_hovered(kModes[id].mode);
    else if (id >= 0 && event->type() == QEvent::Leave)
        Q_EMIT mode_hover_ended();
    return false;
}

void TransparencyControls::toggle_eyedropper()
{
    is_eyedropper = !is_eyedropper;
    btn_eyedropper->setChecked(is_eyedropper);
    if (is_eyedropper) {
        // Over the theme's button colours, whose text colour and sunken
        // border stay; a theme applied meanwhile drops the cyan but not the border.
        themed_sheet_ = btn_eyedropper->styleSheet();
        btn_eyedropper->setStyleSheet(themed_sheet_ + kEyedropperOn);
    } else {
        btn_eyedropper->setStyleSheet(themed_sheet_);
        host_.apply_theme(*btn_eyedropper);
        paint_swatch(key_colour());
    }
    Q_EMIT pick_requested(is_eyedropper);
}

void TransparencyControls::show_hovered_colour(Rgb colour)
{
    if (is_eyedropper)
        paint_swatch(to_colour(colour));
}

// Checks the mode's button without running its action.
void TransparencyControls::show_choice()
{
    const TransparencyMode mode = document_.transparency().trans_mode;
    // The keyboard's focus, when on a mode, follows the mode checked.
    const QList<QAbstractButton*> buttons = modes_->buttons();
    const bool focus_on_a_mode
        = std::any_of(buttons.begin(), buttons.end(), [](const QAbstractButton* b) { return b->hasFocus(); });
    for (int id = 0; id < int(std::size(kModes)); ++id)
        if (kModes[id].mode == mode) {
            modes_->button(id)->setChecked(true);
            if (focus_on_a_mode)
                modes_->button(id)->setFocus(Qt::OtherFocusReason);
        }
}

// The swatch's own colour: a theme painting the window must set it here too.
void TransparencyControls::paint_swatch(QColor colour)
{
    QPalette palette = lbl_color_preview->palette();
    palette.setColor(QPalette::Window, QColor(colour.red(), colour.green(), colour.blue()));
    lbl_color_preview->setPalette(palette);
}

QColor TransparencyControls::key_colour() const
{
    return to_colour(document_.transparency().trans_color);
}

} // namespace sprite
