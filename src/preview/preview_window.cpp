// The preview window: its rows, the conversion it shows and converts again, Save and closing.

#include "preview_window.h"

#include "animation_display.h"
#include "animation_player.h"
#include "export/texture_limit.h"
#include "fading_notice.h"
#include "job_progress_bar.h"
#include "jobs/background_job.h"
#include "platform/dialogs.h"
#include "platform/window_geometry.h"
#include "preview_host.h"
#include "strip_display.h"
#include "strip_document.h"
#include "strip_facts.h"
#include "transparency_controls.h"
#include "ui_kit/app_fonts.h"
#include "ui_kit/error_texts.h"
#include "ui_kit/widget_builders.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>

namespace sprite {
namespace {

const QString kDefaultGeometry = QStringLiteral("1000x900");

} // namespace

PreviewWindow::PreviewWindow(QWidget* owner, PreviewHost& host, ConvertedSheet sheet)
    : QWidget(owner, Qt::Window), host_(host)
{
    setWindowTitle(QCoreApplication::translate("PreviewWindow", "Preview - %1 Frames").arg(sheet.result.count));
    if (!apply_geometry_text(*this, host_.preview_geometry()))
        apply_geometry_text(*this, kDefaultGeometry);
    document_ = new StripDocument(std::move(sheet),
        {.trim_padding = [&host] { return host.trim_padding(); }, .converter = [&host] { return host.converter(); }},
        this);
    // The player's timer dies with the window; a tick between the close
    // action and the window's destruction finds it closed.
    player_ = std::make_unique<AnimationPlayer>(*this, *document_, [this] { return !closed_; });
    lbl_img = new StripDisplay(this);
    transparency_ = new TransparencyControls(host_, *document_, this);
    // Over Darkness or Brightness: how many pixels the mode would clear wholly.
    connect(transparency_, &TransparencyControls::mode_hovered, this, [this](TransparencyMode mode) {
        if (!coverage_ || (mode != TransparencyMode::darkness && mode != TransparencyMode::brightness))
            return;
        show_info(
            mode == TransparencyMode::darkness ? coverage_->cleared_by_darkness() : coverage_->cleared_by_brightness());
    });
    connect(transparency_, &TransparencyControls::mode_hover_ended, this, [this] { show_info(); });
    connect(transparency_, &TransparencyControls::pick_requested, this, [this](bool on) {
        // Widgets with a cursor of their own (the hand on buttons) keep it.
        if (on) {
            setCursor(Qt::CrossCursor);
            document_->bring_back_sheet();
        } else {
            unsetCursor();
            show_key_coverage(std::nullopt);
        }
    });
    connect(document_, &StripDocument::resultChanged, this, [this] { show_result(); });
    // Saved is what is shown: not until the new strip is. A running save
    // keeps its progress and its Cancel.
    connect(document_, &StripDocument::busyChanged, this, [this] { show_saving(save_job_); });
    connect(document_, &StripDocument::conversionFailed, this, &PreviewWindow::show_update_failure);
    create_widgets();
    host_.apply_theme(*this);
    // Grown to its minimum, the window still lies wholly on its screen.
    layout()->activate();
    keep_on_screen(*this);
    // A new window's first Space plays or pauses.
    player_->display()->setFocus();
    measure_boxes();
}

PreviewWindow::~PreviewWindow()
{
    delete measure_job_;
}

const PreviewState& PreviewWindow::state() const
{
    return document_->state();
}

const ConversionParameters& PreviewWindow::parameters() const
{
    return document_->parameters();
}

bool PreviewWindow::converting() const
{
    return document_->busy();
}

void PreviewWindow::create_widgets()
{
    auto* rows = box_layout<QVBoxLayout>(this, 0);
    // The window keeps the size it is given, as stored, but never so small
    // that a control loses part of its text or the animation its room: the
    // rows' own minimum, taken again whenever a theme changes the controls.
    rows->setSizeConstraint(QLayout::SetMinimumSize);

    QGroupBox* trans_frame
        = group(QCoreApplication::translate("PreviewWindow", "Transparency Settings"), "trans_frame");
    transparency_->create_widgets(*trans_frame);
    pack_row(rows, trans_frame, {10, 5, 10, 5});

    lbl_info = text_label(QString(), FONT_BOLD());
    lbl_info->setObjectName(QStringLiteral("lbl_info"));
    pack_row(rows, lbl_info, {0, 10, 0, 5}, Qt::AlignHCenter);
    lbl_jitter = text_label(QString(), FONT_SMALL());
    lbl_jitter->setObjectName(QStringLiteral("lbl_jitter"));
    pack_row(rows, lbl_jitter, {0, 0, 0, 5}, Qt::AlignHCenter);

    lbl_img->setObjectName(QStringLiteral("lbl_img"));
    lbl_img->setProperty("is_preview_bg", true);
    connect(lbl_img, &StripDisplay::clicked, this, &PreviewWindow::on_strip_click);
    connect(lbl_img, &StripDisplay::hovered, this, &PreviewWindow::on_strip_motion);
    connect(lbl_img, &StripDisplay::left, this, [this] { show_key_coverage(std::nullopt); });
    pack_row(rows, lbl_img, {20, 0, 20, 10}, Qt::AlignHCenter);
    // Drawn before any animation control exists.
    refresh_strip_display();

    auto* sep = new QFrame;
    sep->setObjectName(QStringLiteral("sep"));
    sep->setFixedHeight(1);
    sep->setAutoFillBackground(true);
    QPalette line = sep->palette();
    line.setColor(QPalette::Window, QColor(0xb0, 0xbe, 0xc5));
    sep->setPalette(line);
    pack_row(rows, sep, {10, 5, 10, 5});

    btn_save_as = flat_button(
        QCoreApplication::translate("PreviewWindow", "形式を選んで保存 (Save as…)"), FONT_SMALL(), "btn_save_as");
    connect(btn_save_as, &QPushButton::clicked, this, [this] { save_as(); });
    pack_row(rows, player_->create_controls(btn_save_as), {10, 5, 10, 5});
    player_->set_rows(sheet_rows());
    player_->on_show_boxes([this](bool) { update_strip_marks(); });
    // The eyedropper reaches the frames there too: a wide strip's display is too thin to hit.
    player_->on_pointer([this](QPoint strip_pixel) { on_strip_click(strip_pixel); },
        [this](QPoint strip_pixel) { on_strip_motion(strip_pixel); }, [this] { show_key_coverage(std::nullopt); });
    player_->on_row_chosen([this](int) { play_chosen_rows(true); });
    QWidget* anim_room = player_->create_display();
    pack_row(rows, anim_room, {20, 10, 20, 10}, {}, 1);
    player_->animate_loop();

    btn_save
        = flat_button(QCoreApplication::translate("PreviewWindow", "この内容で保存 (Save)"), FONT_BOLD(), "btn_save");
    btn_save->setMinimumHeight(QFontMetrics(btn_save->font()).lineSpacing() * 2 + 8);
    btn_save->setProperty("is_accent", true);
    // While a save runs, the button stops it.
    connect(btn_save, &QPushButton::clicked, this, [this] {
        if (save_job_)
            save_job_->cancel();
        else
            save();
    });
    // A re-conversion's progress floats over the foot of the animation, so
    // the rows never move for it.
    progress_ = new JobProgressBar;
    progress_->setFont(FONT_SMALL());
    progress_->float_over_bottom_of(*anim_room);
    // Save as…'s news floats over the top of it, for the same reason.
    notice_ = new FadingNotice(*anim_room);
    notice_->setFont(FONT_SMALL());
    pack_row(rows, btn_save, {20, 10, 20, 10});

    // The keyboard's way to the player and to Save.
    auto shortcut = [this](const QKeySequence& keys, auto action) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, action);
    };
    for (const auto key : {Qt::Key_Plus, Qt::Key_Equal})
        shortcut(QKeySequence(key), [this] { player_->change_zoom(0.5); });
    shortcut(QKeySequence(Qt::Key_Minus), [this] { player_->change_zoom(-0.5); });
    shortcut(QKeySequence::Save, [this] { save(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { save_as(); });
}

void PreviewWindow::refresh_strip_display()
{
    show_info();
    lbl_img->show_strip(state().current_img);
}

void PreviewWindow::show_info(std::optional<qint64> would_clear, bool measuring)
{
    const QImage& strip = state().current_img;
    QString text
        = QCoreApplication::translate("PreviewWindow", "Strip Result: %1x%2 px").arg(strip.width()).arg(strip.height());
    if (measuring)
        text += QStringLiteral(" · ") + StripFacts::measuring_line();
    if (would_clear && coverage_ && coverage_->pixels() > 0) {
        const double share = 100.0 * double(*would_clear) / double(coverage_->pixels());
        // A few pixels are not none.
        const QString percent
            = *would_clear > 0 && share < 0.05 ? QStringLiteral("< 0.1") : QString::number(share, 'f', 1);
        text += *would_clear == 0
            ? QCoreApplication::translate("PreviewWindow", " · nothing would change")
            : QCoreApplication::translate("PreviewWindow", " · %1 px would become transparent (%2 % of the strip)")
                  .arg(*would_clear)
                  .arg(percent);
    }
    // What the read of the sheet found amiss, or that only its first frame is used.
    for (const QString& warning : state().origin.notes().warnings)
        text += QStringLiteral(" · ") + warning;
    if (const QString wide = wide_strip_warning(
            strip.width(), QCoreApplication::translate("PreviewWindow", "try a max width in Save as…"));
        !wide.isEmpty())
        text += QStringLiteral(" · ") + wide;
    lbl_info->setText(text);
}

void PreviewWindow::show_key_coverage(std::optional<Rgb> key)
{
    const StripOrigin& origin = state().origin;
    hovered_key_ = key;
    if (!key || !transparency_->state().is_eyedropper || !origin.has_sheet()) {
        show_info();
        lbl_img->set_tint(QImage());
        player_->set_tint({});
        return;
    }
    // Until the count is in, the line says it is coming; it is said when it comes.
    show_info(coverage_ ? std::optional(coverage_->keyed_by(*key)) : std::nullopt, !coverage_);
    lbl_img->set_tint(KeyCoverage::tint(origin, state().current_img.size(), lbl_img->shown_size(), *key));
    player_->set_tint(
        [origin, key = *key](QPoint strip_pixel) { return KeyCoverage::would_clear(origin, strip_pixel, key); });
}

void PreviewWindow::show_result()
{
    // The player takes the frames before anything is drawn, so the
    // animation never plays frames of another result than the display's.
    player_->set_rows(sheet_rows());
    play_chosen_rows(false);
    refresh_strip_display();
    measure_boxes();
}

int PreviewWindow::sheet_rows() const
{
    const StripOrigin& origin = state().origin;
    const int cols = std::max(1, origin.columns());
    return (origin.frame_count() + cols - 1) / cols;
}

void PreviewWindow::play_chosen_rows(bool from_first)
{
    const FrameList& frames = document_->frames();
    const int row = player_->chosen_row();
    const int cols = std::max(1, state().origin.columns());
    const int first = row < 0 ? 0 : std::min(static_cast<int>(frames.size()), row * cols);
    FrameList played = row < 0 ? frames : row_of(frames, cols, row);
    if (from_first)
        player_->play_frames(std::move(played), first);
    else
        player_->set_frames(std::move(played), first);
}

void PreviewWindow::measure_boxes()
{
    delete measure_job_;
    boxes_.reset();
    update_strip_marks();
    coverage_.reset();
    lbl_jitter->setText(StripFacts::measuring_line());
    // The boxes first, in a moment: the key coverage after them takes longer
    // and only the eyedropper needs it.
    measure_job_ = new BackgroundJob<FrameBoxes>(
        this, [frames = document_->frames()](JobMonitor& monitor) { return FrameBoxes::of(frames, &monitor); },
        [this](Outcome<FrameBoxes> outcome) {
            if (!outcome.result)
                return;
            boxes_ = std::move(*outcome.result);
            lbl_jitter->setText(StripFacts::jitter_line(*boxes_, state().origin));
            player_->set_frame_boxes(boxes_->boxes);
            update_strip_marks();
            measure_coverage();
        });
}

void PreviewWindow::measure_coverage()
{
    measure_job_ = new BackgroundJob<KeyCoverage>(
        this,
        [origin = state().origin, strip = state().current_img.size()](
            JobMonitor& monitor) { return KeyCoverage::of(origin, strip, &monitor); },
        [this](Outcome<KeyCoverage> outcome) {
            if (!outcome.result)
                return;
            coverage_ = std::move(*outcome.result);
            if (hovered_key_)
                show_key_coverage(hovered_key_);
        });
}

void PreviewWindow::update_strip_marks()
{
    std::vector<QRect> marks;
    if (boxes_ && player_->showing_boxes())
        for (size_t i = 0; i < boxes_->boxes.size(); ++i)
            if (const std::optional<QRect>& box = boxes_->boxes[i])
                marks.push_back(box->translated(static_cast<int>(i) * boxes_->frame.width(), 0));
    lbl_img->set_marks(std::move(marks));
}

void PreviewWindow::show_update_failure(const std::exception_ptr& failure)
{
    QString reason = QCoreApplication::translate("PreviewWindow", "an unknown failure");
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        reason = failure_text(e);
    } catch (...) { }
    host_.dialogs().show_error(this, QCoreApplication::translate("PreviewWindow", "Error"),
        QCoreApplication::translate("PreviewWindow", "プレビュー更新エラー: ") + reason);
}

void PreviewWindow::on_strip_click(QPoint strip_pixel)
{
    if (!transparency_->state().is_eyedropper)
        return;
    // The budget may have let the sheet go since the eyedropper went on:
    // this click brings it back (or waits for the conversion that does).
    if (!state().origin.has_sheet()) {
        document_->bring_back_sheet();
        return;
    }
    // A pick ends the eyedropper; off the frames it stays on.
    if (state().origin.sheet_colour(strip_pixel)) {
        transparency_->toggle_eyedropper();
        document_->pick_key(strip_pixel);
    }
}

void PreviewWindow::on_strip_motion(QPoint strip_pixel)
{
    if (!transparency_->state().is_eyedropper || !state().origin.has_sheet())
        return;
    if (const std::optional<Rgb> colour = state().origin.sheet_colour(strip_pixel)) {
        transparency_->show_hovered_colour(*colour);
        show_key_coverage(*colour);
    }
}

void PreviewWindow::on_preview_closing()
{
    if (closed_)
        return;
    closed_ = true;
    document_->stop();
    host_.record_preview_geometry(*this);
    hide();
    deleteLater();
}

// Space reaches the window only when the focused widget (a button, a check
// box) does not take it itself: then it plays or pauses.
void PreviewWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        player_->toggle_play();
        return;
    }
    if (event->key() == Qt::Key_Escape && save_job_) {
        save_job_->cancel();
        return;
    }
    // Escape leaves the eyedropper without a pick.
    if (event->key() == Qt::Key_Escape && transparency_->state().is_eyedropper) {
        transparency_->toggle_eyedropper();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PreviewWindow::closeEvent(QCloseEvent* event)
{
    on_preview_closing();
    event->accept();
}

} // namespace sprite
