// The preview window: its rows, the conversion it shows and converts again, Save and closing.

#include "preview_window.h"

#include "animation_display.h"
#include "animation_player.h"
#include "job_progress_bar.h"
#include "jobs/background_job.h"
#include "platform/dialogs.h"
#include "platform/window_geometry.h"
#include "preview_host.h"
#include "sheet_budget.h"
#include "strip_display.h"
#include "strip_facts.h"
#include "transparency_controls.h"
#include "ui_kit/app_fonts.h"
#include "ui_kit/error_texts.h"
#include "ui_kit/widget_builders.h"

#include <QCloseEvent>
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
    : QWidget(owner, Qt::Window), host_(host), parameters_(std::move(sheet.parameters))
{
    setWindowTitle(QStringLiteral("Preview - %1 Frames").arg(sheet.result.count));
    if (!apply_geometry_text(*this, host_.preview_geometry()))
        apply_geometry_text(*this, kDefaultGeometry);
    state_.current_img = std::move(sheet.result.strip_img);
    state_.origin = std::move(sheet.result.origin);
    state_.sheet_stamp = sheet.result.source_stamp;
    keep_sheet();
    // The player's timer dies with the window; a tick between the close
    // action and the window's destruction finds it closed.
    player_ = std::make_unique<AnimationPlayer>(*this, std::move(sheet.result.frames), [this] { return !closed_; });
    lbl_img = new StripDisplay(this);
    transparency_ = new TransparencyControls(host_, this);
    connect(transparency_, &TransparencyControls::settings_changed, this,
        [this](const TransparencySettings& settings) { update_preview_image(settings); });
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
            bring_back_sheet();
        } else {
            unsetCursor();
            show_key_coverage(std::nullopt);
        }
    });
    create_widgets();
    host_.apply_theme(*this);
    // A new window's first Space plays or pauses.
    player_->display()->setFocus();
    measure_boxes();
}

PreviewWindow::~PreviewWindow()
{
    let_job_go();
    delete measure_job_;
    SheetBudget::instance().release(this);
}

void PreviewWindow::let_job_go()
{
    if (!job_)
        return;
    // The job may share the sheet: it stays counted until the job's thread
    // returns, since only then is its memory given back.
    if (state_.origin.has_sheet()) {
        auto holder = std::make_shared<char>();
        SheetBudget::instance().hold(holder.get(), state_.origin.sheet().sizeInBytes(), [] { });
        job_->on_work_ended([holder] { SheetBudget::instance().release(holder.get()); });
    }
    delete job_; // told to stop; its end is not delivered
}

void PreviewWindow::keep_sheet()
{
    const QImage& sheet = state_.origin.sheet();
    if (sheet.isNull())
        return;
    SheetBudget::instance().hold(this, sheet.sizeInBytes(), [this] { state_.origin.release_sheet(); });
}

void PreviewWindow::bring_back_sheet()
{
    if (state_.origin.has_sheet()) {
        SheetBudget::instance().touch(this);
        return;
    }
    // A conversion from the file brings the sheet back with a strip made
    // from it, so that what is sampled is what is shown.
    if (!converting())
        update_preview_image(transparency_->effective_settings());
}

void PreviewWindow::create_widgets()
{
    auto* rows = box_layout<QVBoxLayout>(this, 0);
    // The window keeps the size it is given, as stored; what does not fit is clipped.
    rows->setSizeConstraint(QLayout::SetNoConstraint);

    QGroupBox* trans_frame = group(QStringLiteral("Transparency Settings"), "trans_frame");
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

    QPushButton* btn_save_as = flat_button(QStringLiteral("形式を選んで保存 (Save as…)"), FONT_SMALL(), "btn_save_as");
    connect(btn_save_as, &QPushButton::clicked, this, [this] { save_as(); });
    pack_row(rows, player_->create_controls(btn_save_as), {10, 5, 10, 5});
    player_->on_show_boxes([this](bool) { update_strip_marks(); });
    // The eyedropper reaches the frames there too: a wide strip's display is too thin to hit.
    player_->on_pointer([this](QPoint strip_pixel) { on_strip_click(strip_pixel); },
        [this](QPoint strip_pixel) { on_strip_motion(strip_pixel); }, [this] { show_key_coverage(std::nullopt); });
    QWidget* anim_room = player_->create_display();
    pack_row(rows, anim_room, {20, 10, 20, 10}, {}, 1);
    player_->animate_loop();

    btn_save = flat_button(QStringLiteral("この内容で保存 (Save)"), FONT_BOLD(), "btn_save");
    btn_save->setMinimumHeight(QFontMetrics(btn_save->font()).lineSpacing() * 2 + 8);
    btn_save->setProperty("is_accent", true);
    connect(btn_save, &QPushButton::clicked, this, [this] { save(); });
    // A re-conversion's progress floats over the foot of the animation, so
    // the rows never move for it.
    progress_ = new JobProgressBar;
    progress_->setFont(FONT_SMALL());
    progress_->float_over_bottom_of(*anim_room);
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
    lbl_img->show_strip(state_.current_img);
}

void PreviewWindow::show_info(std::optional<qint64> would_clear)
{
    const QImage& strip = state_.current_img;
    QString text = QStringLiteral("Strip Result: %1x%2 px").arg(strip.width()).arg(strip.height());
    if (would_clear && coverage_ && coverage_->pixels() > 0) {
        const double share = 100.0 * double(*would_clear) / double(coverage_->pixels());
        // A few pixels are not none.
        const QString percent
            = *would_clear > 0 && share < 0.05 ? QStringLiteral("< 0.1") : QString::number(share, 'f', 1);
        text += QStringLiteral(" · %1 px would become transparent (%2 % of the strip)").arg(*would_clear).arg(percent);
    }
    lbl_info->setText(text);
}

void PreviewWindow::show_key_coverage(std::optional<Rgb> key)
{
    if (!key || !transparency_->state().is_eyedropper || !state_.origin.has_sheet()) {
        show_info();
        lbl_img->set_tint(QImage());
        player_->set_tint({});
        return;
    }
    show_info(coverage_ ? std::optional(coverage_->keyed_by(*key)) : std::nullopt);
    lbl_img->set_tint(KeyCoverage::tint(state_.origin, state_.current_img.size(), lbl_img->shown_size(), *key));
    player_->set_tint(
        [origin = state_.origin, key = *key](QPoint strip_pixel) { return origin.sheet_colour(strip_pixel) == key; });
}

void PreviewWindow::update_preview_image(const TransparencySettings& settings)
{
    delete job_; // the newest settings win; the older job stops at its next frame
    const ProcessOptions options{.transparency_settings = settings,
        .trim_padding = host_.trim_padding(),
        .resize_target = parameters_.resize_target};
    // The sheet decoded before serves while its file is as it was then; a
    // file changed on disk is read again.
    const std::optional<FileStamp> now = FileStamp::of(parameters_.original_path);
    QImage sheet;
    if (state_.origin.has_sheet() && now && now == state_.sheet_stamp) {
        sheet = state_.origin.sheet();
        SheetBudget::instance().touch(this);
    }
    const bool from_memory = !sheet.isNull();
    job_ = new ConversionJob(
        this,
        [convert = host_.converter(), parameters = parameters_, options, sheet = std::move(sheet)](
            JobMonitor& monitor) { return convert(parameters, options, sheet, monitor); },
        [this, from_memory, now](JobOutcome outcome) {
            job_ = nullptr;
            progress_->follow(nullptr);
            btn_save->setEnabled(true);
            if (outcome.cancelled)
                return;
            if (outcome.failure) {
                show_update_failure(outcome.failure);
                return;
            }
            if (from_memory)
                outcome.result->source_stamp = now;
            show_result(std::move(*outcome.result));
        });
    progress_->follow(job_);
    // Saved is what is shown: not until the new strip is.
    btn_save->setEnabled(false);
}

void PreviewWindow::show_result(ProcessResult result)
{
    // The player takes the frames before anything is drawn, so the
    // animation never plays frames of another result than the display's.
    state_.current_img = std::move(result.strip_img);
    state_.origin = std::move(result.origin);
    state_.sheet_stamp = result.source_stamp;
    keep_sheet();
    player_->set_frames(std::move(result.frames));
    refresh_strip_display();
    measure_boxes();
}

void PreviewWindow::measure_boxes()
{
    delete measure_job_;
    boxes_.reset();
    update_strip_marks();
    coverage_.reset();
    measure_job_ = new BackgroundJob<StripFacts>(
        this,
        [frames = player_->state().current_frames, origin = state_.origin, strip = state_.current_img.size()](
            JobMonitor& monitor) { return StripFacts::of(frames, origin, strip, &monitor); },
        [this](Outcome<StripFacts> outcome) {
            if (!outcome.result)
                return;
            boxes_ = std::move(outcome.result->boxes);
            coverage_ = std::move(outcome.result->coverage);
            lbl_jitter->setText(StripFacts::jitter_line(*boxes_, state_.origin.trimmed()));
            player_->set_frame_boxes(boxes_->boxes);
            update_strip_marks();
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
    QString reason = QStringLiteral("an unknown failure");
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        reason = failure_text(e);
    } catch (...) { }
    host_.dialogs().show_error(this, QStringLiteral("Error"), QStringLiteral("プレビュー更新エラー: ") + reason);
}

void PreviewWindow::on_strip_click(QPoint strip_pixel)
{
    if (!transparency_->state().is_eyedropper)
        return;
    // The budget may have let the sheet go since the eyedropper went on:
    // this click brings it back (or waits for the conversion that does).
    if (!state_.origin.has_sheet()) {
        bring_back_sheet();
        return;
    }
    if (const std::optional<Rgb> colour = state_.origin.sheet_colour(strip_pixel))
        transparency_->pick_colour(*colour);
}

void PreviewWindow::on_strip_motion(QPoint strip_pixel)
{
    if (!transparency_->state().is_eyedropper || !state_.origin.has_sheet())
        return;
    if (const std::optional<Rgb> colour = state_.origin.sheet_colour(strip_pixel)) {
        transparency_->show_hovered_colour(*colour);
        show_key_coverage(*colour);
    }
}

void PreviewWindow::on_preview_closing()
{
    if (closed_)
        return;
    closed_ = true;
    let_job_go();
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
