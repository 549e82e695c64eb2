// The player's controls: the "Animation Controls" group's two rows.

#include "animation_player.h"

#include "ui_kit/app_fonts.h"
#include "ui_kit/widget_builders.h"
#include "value_slider.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace sprite {
namespace {

// The width comes from the button's own font, three characters plus 8 pixels, so "-" and "+" make
// buttons of equal size.
QPushButton* zoom_button(const QString& text, const char* name)
{
    QPushButton* button = push_button(text, toolkit_font(), name);
    button->setFlat(true);
    button->setFixedWidth(chars_wide(button->font(), 3) + 8);
    return button;
}

} // namespace

// Fills the control pointers the other methods read. change_zoom() uses lbl_zoom_ without a null
// check, so this must run before any zoom. The connections have window_ as context and end with
// it, but their lambdas use this player, which must live as long.
QGroupBox* AnimationPlayer::create_controls(QWidget* extra)
{
    QGroupBox* ctrl_frame = group(QCoreApplication::translate("AnimationPlayer", "Animation Controls"), "ctrl_frame");
    auto* rows = box_layout<QVBoxLayout>(ctrl_frame, 0);
    rows->setContentsMargins(15, 10, 15, 10);

    auto* row1 = box_layout<QHBoxLayout>(nullptr, 0);
    QPushButton* btn_play
        = flat_button(QCoreApplication::translate("AnimationPlayer", "▶ Play / Replay"), FONT_MAIN(), "btn_play");
    btn_play->setMinimumWidth(chars_wide(btn_play->font(), 15));
    QObject::connect(btn_play, &QPushButton::clicked, &window_, [this] { restart_anim(); });
    pack(row1, btn_play, 5, 5);
    chk_loop_ = check_box(QCoreApplication::translate("AnimationPlayer", "Loop"), "chk_loop");
    chk_loop_->setChecked(document_.timing().loop());
    pack(row1, chk_loop_, 10, 10);
    pack(row1, text_label(QCoreApplication::translate("AnimationPlayer", "Speed (FPS):"), FONT_MAIN()), 20, 5);
    sld_fps_ = new ValueSlider;
    sld_fps_->setObjectName(QStringLiteral("sld_fps"));
    sld_fps_->setFont(FONT_MAIN());
    // The range comes before the value, since a slider clamps setValue() to its current range.
    // Both controls are loaded before they are connected, so showing the document's timing doesn't
    // write it back.
    sld_fps_->setRange(FrameTiming::kMinFps, FrameTiming::kMaxFps);
    sld_fps_->setSingleStep(1);
    sld_fps_->setPageStep(1);
    sld_fps_->setValue(document_.timing().fps());
    sld_fps_->setFixedWidth(150);
    // The controls set the document's timing; the ticks and the exports read it there.
    const auto set_timing = [this] { document_.set_timing(FrameTiming(sld_fps_->value(), chk_loop_->isChecked())); };
    // A tick already pending keeps its old delay; the new speed counts from the next
    // animate_loop().
    QObject::connect(sld_fps_, &QSlider::valueChanged, &window_, [this, set_timing] {
        ticks_ = 0;
        set_timing();
    });
    // Leaves ticks_ alone, as the speed is unchanged. Ticking Loop after playback has stopped at
    // the end doesn't resume it; only playing again does.
    QObject::connect(chk_loop_, &QCheckBox::toggled, &window_, set_timing);
    pack(row1, sld_fps_);
    row1->addStretch();
    if (extra)
        pack(row1, extra, 10, 5);
    rows->addSpacing(2);
    rows->addLayout(row1);
    rows->addSpacing(2);

    auto* row2 = box_layout<QHBoxLayout>(nullptr, 0);
    pack(row2, text_label(QCoreApplication::translate("AnimationPlayer", "Preview Zoom:"), FONT_MAIN()), 5, 5);
    QPushButton* zoom_out = zoom_button(QStringLiteral("-"), "btn_zoom_out");
    // Halves are exact in binary, so repeated steps don't drift: from 1.0 one press gives 0.5, and
    // the next is clamped there.
    QObject::connect(zoom_out, &QPushButton::clicked, &window_, [this] { change_zoom(-0.5); });
    pack(row2, zoom_out, 2, 2);
    lbl_zoom_ = text_label(zoom_text(state_.scale), FONT_BOLD());
    lbl_zoom_->setObjectName(QStringLiteral("lbl_zoom"));
    lbl_zoom_->setAlignment(Qt::AlignCenter);
    // Six characters hold the longest text, "x10.0", so the buttons beside it stay put.
    lbl_zoom_->setFixedWidth(chars_wide(lbl_zoom_->font(), 6));
    pack(row2, lbl_zoom_, 2, 2);
    QPushButton* zoom_in = zoom_button(QStringLiteral("+"), "btn_zoom_in");
    QObject::connect(zoom_in, &QPushButton::clicked, &window_, [this] { change_zoom(0.5); });
    pack(row2, zoom_in, 2, 2);
    lbl_counter_ = text_label(QString(), FONT_MAIN());
    lbl_counter_->setObjectName(QStringLiteral("lbl_counter"));
    lbl_counter_->setMinimumWidth(chars_wide(lbl_counter_->font(), 11));
    pack(row2, lbl_counter_, 15, 5);
    // A sheet of several rows (one animation each, as a character's
    // directions) plays one row alone; hidden for a sheet of one.
    cmb_rows_ = new QComboBox;
    cmb_rows_->setObjectName(QStringLiteral("cmb_rows"));
    cmb_rows_->setFont(FONT_MAIN());
    cmb_rows_->hide();
    // Entry 0, all rows, is reported as -1 and entry 1 as row 0, matching chosen_row(). set_rows()
    // blocks this signal while it refills the list, so a refill isn't reported as a choice.
    QObject::connect(cmb_rows_, &QComboBox::currentIndexChanged, &window_, [this](int index) {
        if (row_chosen_)
            row_chosen_(index - 1);
    });
    pack(row2, cmb_rows_, 0, 5);
    chk_onion_ = check_box(QCoreApplication::translate("AnimationPlayer", "オニオンスキン (Onion skin)"), "chk_onion");
    // Redraws shown_, not idx, which while playing already names the next frame: with frame 3 on
    // screen, idx is 4. Before the first draw shown_ is -1 and nothing happens.
    QObject::connect(chk_onion_, &QCheckBox::toggled, &window_, [this] { update_display(shown_); });
    pack(row2, chk_onion_, 15, 5);
    chk_boxes_ = check_box(QCoreApplication::translate("AnimationPlayer", "枠を表示 (Show boxes)"), "chk_boxes");
    // The box is already in its new state when this runs, so the redraw adds or drops the outline
    // before the listener is told.
    QObject::connect(chk_boxes_, &QCheckBox::toggled, &window_, [this](bool on) {
        update_display(shown_);
        if (show_boxes_changed_)
            show_boxes_changed_(on);
    });
    pack(row2, chk_boxes_, 10, 5);
    row2->addStretch();
    rows->addSpacing(2);
    rows->addLayout(row2);
    rows->addSpacing(2);
    return ctrl_frame;
}

} // namespace sprite
