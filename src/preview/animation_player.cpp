// The animation controls and display, and the ticks that play the frames.

#include "animation_player.h"

#include "animation_display.h"

#include "checkerboard.h"
#include "key_coverage.h"
#include "strip_document.h"
#include "ui_kit/app_fonts.h"
#include "ui_kit/widget_builders.h"
#include "value_slider.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace sprite {
namespace {

constexpr double kMinZoom = 0.5;
constexpr int kBorder = 2; // pixels of the display's background around the frame
constexpr double kMaxZoom = 10.0;
constexpr int kOnionPercent = 30; // the previous frame's opacity under the current one

QString zoom_text(double scale)
{
    return u'x' + QString::number(scale, 'f', 1);
}

QPushButton* zoom_button(const QString& text, const char* name)
{
    QPushButton* button = push_button(text, toolkit_font(), name);
    button->setFlat(true);
    button->setFixedWidth(chars_wide(button->font(), 3) + 8);
    return button;
}

} // namespace

AnimationPlayer::AnimationPlayer(QWidget& window, StripDocument& document, std::function<bool()> window_exists)
    : window_(window), document_(document), window_exists_(std::move(window_exists)), timer_(new QTimer(&window))
{
    state_.current_frames = document.frames();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, &window_, [this] { animate_loop(); });
}

QGroupBox* AnimationPlayer::create_controls(QWidget* extra)
{
    QGroupBox* ctrl_frame = group(QStringLiteral("Animation Controls"), "ctrl_frame");
    auto* rows = box_layout<QVBoxLayout>(ctrl_frame, 0);
    rows->setContentsMargins(15, 10, 15, 10);

    auto* row1 = box_layout<QHBoxLayout>(nullptr, 0);
    QPushButton* btn_play = flat_button(QStringLiteral("▶ Play / Replay"), FONT_MAIN(), "btn_play");
    btn_play->setMinimumWidth(chars_wide(btn_play->font(), 15));
    QObject::connect(btn_play, &QPushButton::clicked, &window_, [this] { restart_anim(); });
    pack(row1, btn_play, 5, 5);
    chk_loop_ = check_box(QStringLiteral("Loop"), "chk_loop");
    chk_loop_->setChecked(document_.timing().loop());
    pack(row1, chk_loop_, 10, 10);
    pack(row1, text_label(QStringLiteral("Speed (FPS):"), FONT_MAIN()), 20, 5);
    sld_fps_ = new ValueSlider;
    sld_fps_->setObjectName(QStringLiteral("sld_fps"));
    sld_fps_->setFont(FONT_MAIN());
    sld_fps_->setRange(FrameTiming::kMinFps, FrameTiming::kMaxFps);
    sld_fps_->setSingleStep(1);
    sld_fps_->setPageStep(1);
    sld_fps_->setValue(document_.timing().fps());
    sld_fps_->setFixedWidth(150);
    // The controls set the document's timing; the ticks and the exports read it there.
    const auto set_timing = [this] { document_.set_timing(FrameTiming(sld_fps_->value(), chk_loop_->isChecked())); };
    QObject::connect(sld_fps_, &QSlider::valueChanged, &window_, [this, set_timing] {
        ticks_ = 0;
        set_timing();
    });
    QObject::connect(chk_loop_, &QCheckBox::toggled, &window_, set_timing);
    pack(row1, sld_fps_);
    row1->addStretch();
    if (extra)
        pack(row1, extra, 10, 5);
    rows->addSpacing(2);
    rows->addLayout(row1);
    rows->addSpacing(2);

    auto* row2 = box_layout<QHBoxLayout>(nullptr, 0);
    pack(row2, text_label(QStringLiteral("Preview Zoom:"), FONT_MAIN()), 5, 5);
    QPushButton* zoom_out = zoom_button(QStringLiteral("-"), "btn_zoom_out");
    QObject::connect(zoom_out, &QPushButton::clicked, &window_, [this] { change_zoom(-0.5); });
    pack(row2, zoom_out, 2, 2);
    lbl_zoom_ = text_label(zoom_text(state_.scale), FONT_BOLD());
    lbl_zoom_->setObjectName(QStringLiteral("lbl_zoom"));
    lbl_zoom_->setAlignment(Qt::AlignCenter);
    lbl_zoom_->setFixedWidth(chars_wide(lbl_zoom_->font(), 6));
    pack(row2, lbl_zoom_, 2, 2);
    QPushButton* zoom_in = zoom_button(QStringLiteral("+"), "btn_zoom_in");
    QObject::connect(zoom_in, &QPushButton::clicked, &window_, [this] { change_zoom(0.5); });
    pack(row2, zoom_in, 2, 2);
    lbl_counter_ = text_label(QString(), FONT_MAIN());
    lbl_counter_->setObjectName(QStringLiteral("lbl_counter"));
    lbl_counter_->setMinimumWidth(chars_wide(lbl_counter_->font(), 11));
    pack(row2, lbl_counter_, 15, 5);
    chk_onion_ = check_box(QStringLiteral("オニオンスキン (Onion skin)"), "chk_onion");
    QObject::connect(chk_onion_, &QCheckBox::toggled, &window_, [this] { update_display(shown_); });
    pack(row2, chk_onion_, 15, 5);
    chk_boxes_ = check_box(QStringLiteral("枠を表示 (Show boxes)"), "chk_boxes");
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

QWidget* AnimationPlayer::create_display()
{
    lbl_anim_ = new AnimationDisplay({
        .play_pause = [this] { toggle_play(); },
        .step = [this](int delta) { step(delta); },
        .first = [this] { go_to_first(); },
        .pan = [this](QPoint delta) { pan(delta); },
        .drag_ended = [this] { update_display(shown_); },
        .clicked =
            [this](QPoint at) {
                if (const std::optional<QPoint> pixel = strip_pixel(at); pixel && clicked_)
                    clicked_(*pixel);
            },
        .hovered =
            [this](QPoint at) {
                if (const std::optional<QPoint> pixel = strip_pixel(at); pixel && hovered_)
                    hovered_(*pixel);
            },
        .left =
            [this] {
                if (left_)
                    left_();
            },
    });
    lbl_anim_->setObjectName(QStringLiteral("lbl_anim"));
    lbl_anim_->setProperty("is_preview_bg", true);
    lbl_anim_->setContentsMargins(kBorder, kBorder, kBorder, kBorder); // a thin band of its background around the frame
    // The display sits at its natural size, centred in the spare height. Its
    // room ignores the display's size, so a zoom never resizes the window;
    // the room's size bounds what is rendered.
    anim_room_ = new QWidget;
    anim_room_->setObjectName(QStringLiteral("anim_room"));
    anim_room_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    anim_room_->setMinimumSize(kMinimumRoom);
    anim_room_->installEventFilter(this);
    box_layout<QVBoxLayout>(anim_room_, 0)->addWidget(lbl_anim_, 0, Qt::AlignCenter);
    return anim_room_;
}

void AnimationPlayer::set_frames(FrameList frames)
{
    state_.current_frames = std::move(frames);
    // A paused or stopped animation shows the same frame of the new ones at
    // once: the one judged is never a stale result. Playing, the next tick draws.
    if (!state_.is_playing && shown_ >= 0 && shown_ < frame_count())
        update_display(shown_);
}

bool AnimationPlayer::loops() const
{
    return document_.timing().loop();
}

FrameTiming AnimationPlayer::timing() const
{
    return document_.timing();
}

int AnimationPlayer::frame_count() const
{
    return static_cast<int>(state_.current_frames.size());
}

void AnimationPlayer::animate_loop()
{
    if (!window_exists_())
        return;
    if (state_.job)
        state_.job->stop();
    if (!state_.is_playing)
        return;
    update_display(state_.idx);
    const int next = state_.idx + 1;
    if (next >= frame_count()) {
        if (!loops()) {
            state_.is_playing = false;
            return;
        }
        state_.idx = 0;
    } else {
        state_.idx = next;
    }
    timer_->start(timing().tick_delay_ms(ticks_++));
    state_.job = timer_;
}

QSize AnimationPlayer::zoomed_size(int idx) const
{
    const QImage& frame = state_.current_frames[static_cast<size_t>(idx)];
    return QSize(std::max(1, static_cast<int>(frame.width() * state_.scale)),
        std::max(1, static_cast<int>(frame.height() * state_.scale)));
}

QRect AnimationPlayer::visible_part(QSize zoomed) const
{
    // Before the window is laid out its room means nothing: the screen bounds it then.
    QSize room;
    if (anim_room_ && anim_room_->isVisible())
        room = anim_room_->size() - QSize(2 * kBorder, 2 * kBorder);
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        room = screen->size();
    if (room.width() < 1 || room.height() < 1)
        room = QSize(1, 1);
    const QSize visible = zoomed.boundedTo(room);
    const auto start = [](double centre, int whole, int part) {
        return std::clamp(static_cast<int>(std::lround(centre * whole - part / 2.0)), 0, whole - part);
    };
    return QRect(QPoint(start(state_.view_centre.x(), zoomed.width(), visible.width()),
                     start(state_.view_centre.y(), zoomed.height(), visible.height())),
        visible);
}

void AnimationPlayer::update_display(int idx)
{
    if (idx < 0 || idx >= frame_count())
        return;
    const QSize zoomed = zoomed_size(idx);
    const QRect part = visible_part(zoomed);
    const int count = frame_count();
    // The onion skin: the frame before, faint, under this one.
    const QImage previous = chk_onion_ && chk_onion_->isChecked() && count > 1
        ? state_.current_frames[static_cast<size_t>((idx + count - 1) % count)]
        : QImage();
    QImage shown = render_over_checkerboard(
        state_.current_frames[static_cast<size_t>(idx)], zoomed, part, previous, kOnionPercent);
    const size_t at = static_cast<size_t>(idx);
    if (showing_boxes() && at < frame_boxes_.size() && frame_boxes_[at].has_value()) {
        const QRect& box = *frame_boxes_[at];
        // The frame's content box at this zoom, where the part shown puts it.
        const QImage& frame = state_.current_frames[static_cast<size_t>(idx)];
        const double sx = double(zoomed.width()) / frame.width();
        const double sy = double(zoomed.height()) / frame.height();
        QPainter painter(&shown);
        painter.setPen(QPen(lbl_anim_->palette().color(QPalette::Link), 1));
        painter.drawRect(QRectF(box.x() * sx - part.x(), box.y() * sy - part.y(), box.width() * sx, box.height() * sy)
                             .adjusted(0, 0, -1, -1));
    }
    if (tint_) {
        // The same stripes as on the strip, over the frame's pixels the key would take.
        const QImage& frame = state_.current_frames[at];
        for (int y = 0; y < part.height(); ++y) {
            const int fy = nearest_source(part.y() + y, frame.height(), zoomed.height());
            auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
            for (int x = 0; x < part.width(); ++x) {
                const int fx = nearest_source(part.x() + x, frame.width(), zoomed.width());
                if (tint_(QPoint(idx * frame.width() + fx, fy)))
                    line[x] = key_stripe_over(line[x], part.x() + x, part.y() + y);
            }
        }
    }
    lbl_anim_->setPixmap(QPixmap::fromImage(shown));
    if (lbl_counter_)
        lbl_counter_->setText(QStringLiteral("%1 / %2").arg(idx + 1).arg(count));
    // The hand offers a drag only where there is more to see.
    if (part.size() != zoomed)
        lbl_anim_->setCursor(lbl_anim_->dragging() ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    else
        lbl_anim_->unsetCursor();
    shown_ = idx;
}

void AnimationPlayer::pan(QPoint delta)
{
    if (shown_ < 0 || shown_ >= frame_count())
        return;
    const QSize zoomed = zoomed_size(shown_);
    const QRect part = visible_part(zoomed);
    // The centre moves against the drag, and stays where the view can go.
    const double half_w = part.width() / 2.0 / zoomed.width();
    const double half_h = part.height() / 2.0 / zoomed.height();
    const QPointF centre = QPointF(part.center()) + QPointF(0.5, 0.5) - QPointF(delta);
    state_.view_centre = QPointF(std::clamp(centre.x() / zoomed.width(), half_w, 1.0 - half_w),
        std::clamp(centre.y() / zoomed.height(), half_h, 1.0 - half_h));
    update_display(shown_);
}

bool AnimationPlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == anim_room_ && event->type() == QEvent::Resize)
        update_display(shown_);
    return false;
}

void AnimationPlayer::on_pointer(
    std::function<void(QPoint)> clicked, std::function<void(QPoint)> hovered, std::function<void()> left)
{
    clicked_ = std::move(clicked);
    hovered_ = std::move(hovered);
    left_ = std::move(left);
}

void AnimationPlayer::set_tint(std::function<bool(QPoint)> matches)
{
    tint_ = std::move(matches);
    update_display(shown_);
}

std::optional<QPoint> AnimationPlayer::strip_pixel(QPoint display_point) const
{
    if (shown_ < 0 || shown_ >= frame_count())
        return std::nullopt;
    const QImage& frame = state_.current_frames[static_cast<size_t>(shown_)];
    const QSize zoomed = zoomed_size(shown_);
    const QRect part = visible_part(zoomed);
    const QPoint in_zoomed = display_point - QPoint(kBorder, kBorder) + part.topLeft();
    if (!part.contains(in_zoomed))
        return std::nullopt;
    // The frame pixel drawn there: the one under the display pixel's centre.
    const int x = nearest_source(in_zoomed.x(), frame.width(), zoomed.width());
    const int y = nearest_source(in_zoomed.y(), frame.height(), zoomed.height());
    return QPoint(shown_ * frame.width() + x, y);
}

void AnimationPlayer::set_frame_boxes(std::vector<std::optional<QRect>> boxes)
{
    frame_boxes_ = std::move(boxes);
    if (showing_boxes())
        update_display(shown_);
}

bool AnimationPlayer::showing_boxes() const
{
    return chk_boxes_ && chk_boxes_->isChecked();
}

void AnimationPlayer::step(int delta)
{
    const int count = frame_count();
    if (state_.is_playing || count == 0)
        return;
    state_.idx = ((state_.idx + delta) % count + count) % count;
    update_display(state_.idx);
}

void AnimationPlayer::go_to_first()
{
    if (state_.is_playing)
        return;
    state_.idx = 0;
    update_display(0);
}

void AnimationPlayer::restart_anim()
{
    state_.is_playing = true;
    if (!loops() && state_.idx >= frame_count() - 1)
        state_.idx = 0;
    animate_loop();
}

void AnimationPlayer::toggle_play()
{
    if (!state_.is_playing) {
        restart_anim();
        return;
    }
    state_.is_playing = false;
    if (state_.job)
        state_.job->stop();
    // idx has moved on to the frame due next; paused, it names the frame on
    // screen, so a zoom redraws that one and playing on shows it again first.
    const int count = frame_count();
    if (count > 0)
        state_.idx = (state_.idx + count - 1) % count;
}

void AnimationPlayer::change_zoom(double delta)
{
    state_.scale = std::clamp(state_.scale + delta, kMinZoom, kMaxZoom);
    lbl_zoom_->setText(zoom_text(state_.scale));
    update_display(state_.idx);
}

} // namespace sprite
