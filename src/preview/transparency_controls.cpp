#include "transparency_controls.h"

#include "platform/app_fonts.h"
#include "platform/dialogs.h"
#include "platform/wait_cursor.h"
#include "platform/widget_kit.h"
#include "preview_host.h"
#include "strip_display.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <iterator>

namespace sprite {
namespace {

struct Mode {
    const char* value;
    const char* label;
    int padding; // outer padding left and right
};

constexpr Mode kModes[] = {
    {"none", "なし (None)", 0},
    {"color", "指定色 (Color)", 10},
    {"darkness", "明度[暗] (Darkness)", 0},
    {"brightness", "明度[明] (Brightness)", 10},
};

const QString kEyedropperOn = QStringLiteral("QPushButton { background-color: #80deea; border: 2px inset #80deea; }");

Rgb to_rgb(QColor colour)
{
    return Rgb{static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
        static_cast<std::uint8_t>(colour.blue())};
}

} // namespace

TransparencyControls::TransparencyControls(QWidget& window, PreviewState& state, PreviewHost& host,
    const ConversionParameters& parameters, const StripDisplay& display, std::function<void()> refresh)
    : window_(window)
    , state_(state)
    , host_(host)
    , parameters_(parameters)
    , display_(display)
    , refresh_(std::move(refresh))
{ }

void TransparencyControls::create_widgets(QGroupBox& trans_frame)
{
    auto* line = stacked<QHBoxLayout>(&trans_frame, 0);
    line->setContentsMargins(10, 5, 10, 5);

    // The buttons' ids are their places in kModes.
    modes_ = new QButtonGroup(&trans_frame);
    for (int id = 0; id < int(std::size(kModes)); ++id) {
        const Mode& mode = kModes[id];
        auto* radio = new QRadioButton(QString::fromUtf8(mode.label));
        radio->setObjectName(QStringLiteral("rb_") + QLatin1String(mode.value));
        radio->setFont(toolkit_font());
        radio->setChecked(state_.trans_mode == QLatin1String(mode.value));
        modes_->addButton(radio, id);
        pack(line, radio, mode.padding, mode.padding);
    }
    // Every click runs, also on the mode already selected.
    QObject::connect(modes_, &QButtonGroup::idClicked, &window_, [this](int id) {
        state_.trans_mode = QLatin1String(kModes[id].value);
        update_preview_image();
    });

    auto* color_frame = new QWidget;
    color_frame->setObjectName(QStringLiteral("color_frame"));
    auto* colour_box = stacked<QHBoxLayout>(color_frame, 0);
    lbl_color_preview = new QLabel;
    lbl_color_preview->setObjectName(QStringLiteral("lbl_color_preview"));
    lbl_color_preview->setFrameStyle(QFrame::Box | QFrame::Plain);
    lbl_color_preview->setLineWidth(1);
    lbl_color_preview->setFixedWidth(chars_wide(toolkit_font(), 4) + 2);
    lbl_color_preview->setAutoFillBackground(true);
    paint_swatch(Qt::black);
    colour_box->addWidget(lbl_color_preview);
    QPushButton* btn_color = push_button(QStringLiteral("Select Color"), FONT_SMALL(), "btn_color");
    QObject::connect(btn_color, &QPushButton::clicked, &window_, [this] { pick_color_dialog(); });
    pack(colour_box, btn_color, 5, 5);
    btn_eyedropper = push_button(QStringLiteral("🖊 Eyedropper"), FONT_SMALL(), "btn_eyedropper");
    // Checked is how the button shows as sunken while the eyedropper is on.
    btn_eyedropper->setCheckable(true);
    QObject::connect(btn_eyedropper, &QPushButton::clicked, &window_, [this] { toggle_eyedropper(); });
    pack(colour_box, btn_eyedropper, 5, 5);
    pack(line, color_frame, 20, 20);
    line->addStretch();
}

QString TransparencyControls::effective_mode(const QString& trans_mode, bool color_selected)
{
    return trans_mode == QLatin1String("color") && !color_selected ? QStringLiteral("none") : trans_mode;
}

void TransparencyControls::update_preview_image()
{
    try {
        const TransparencySettings settings{
            effective_mode(state_.trans_mode, state_.color_selected).toStdString(), state_.trans_color};
        ProcessResult result;
        {
            const WaitCursor busy;
            result = SpriteLogic::process_image(parameters_.original_path, parameters_.rows, parameters_.cols,
                parameters_.resize_target, host_.trim_padding(), settings);
        }
        // Both before anything is drawn, so the animation never plays frames of another result.
        state_.current_img = std::move(result.strip_img);
        state_.current_frames = std::move(result.frames);
        refresh_();
    } catch (const std::exception& e) {
        host_.dialogs().show_error(
            &window_, QStringLiteral("Error"), QStringLiteral("プレビュー更新エラー: ") + QString::fromUtf8(e.what()));
    }
}

void TransparencyControls::pick_color_dialog()
{
    const std::optional<QColor> chosen = host_.dialogs().choose_color(&window_, key_colour());
    if (!chosen)
        return;
    state_.trans_color = to_rgb(*chosen);
    state_.color_selected = true;
    paint_swatch(key_colour());
    set_mode(QStringLiteral("color"));
    update_preview_image();
}

void TransparencyControls::toggle_eyedropper()
{
    state_.is_eyedropper = !state_.is_eyedropper;
    btn_eyedropper->setChecked(state_.is_eyedropper);
    if (state_.is_eyedropper) {
        // Over the theme's button colours, whose text colour and sunken
        // border stay; a theme applied meanwhile drops the cyan but not the border.
        themed_sheet_ = btn_eyedropper->styleSheet();
        btn_eyedropper->setStyleSheet(themed_sheet_ + kEyedropperOn);
        // Widgets with a cursor of their own (the hand on buttons) keep it.
        window_.setCursor(Qt::CrossCursor);
        return;
    }
    btn_eyedropper->setStyleSheet(themed_sheet_);
    window_.unsetCursor();
    host_.apply_theme(*btn_eyedropper);
    paint_swatch(key_colour());
}

std::optional<QPoint> TransparencyControls::strip_pixel(QPoint position) const
{
    const double fit_scale = display_.fit_scale();
    const QPoint pixel(static_cast<int>(position.x() / fit_scale), static_cast<int>(position.y() / fit_scale));
    if (position.x() < 0 || position.y() < 0 || !state_.current_img.rect().contains(pixel))
        return std::nullopt;
    return pixel;
}

void TransparencyControls::on_strip_click(QPoint position)
{
    if (!state_.is_eyedropper)
        return;
    const std::optional<QPoint> pixel = strip_pixel(position);
    if (!pixel)
        return;
    state_.trans_color = to_rgb(state_.current_img.pixelColor(*pixel)); // the alpha is dropped
    state_.color_selected = true;
    paint_swatch(key_colour());
    toggle_eyedropper();
    set_mode(QStringLiteral("color"));
    update_preview_image();
}

void TransparencyControls::on_strip_motion(QPoint position)
{
    if (!state_.is_eyedropper)
        return;
    if (const std::optional<QPoint> pixel = strip_pixel(position))
        paint_swatch(state_.current_img.pixelColor(*pixel));
}

void TransparencyControls::set_mode(const QString& mode)
{
    state_.trans_mode = mode;
    for (int id = 0; id < int(std::size(kModes)); ++id)
        if (mode == QLatin1String(kModes[id].value))
            modes_->button(id)->setChecked(true);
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
    return QColor(state_.trans_color.red, state_.trans_color.green, state_.trans_color.blue);
}

} // namespace sprite
