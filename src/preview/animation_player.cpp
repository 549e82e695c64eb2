// The animation controls and display, and the ticks that play the frames.

#include "animation_player.h"

#include "animation_display.h"

#include "checkerboard.h"
#include "key_coverage.h"
#include "strip_document.h"
#include "ui_kit/app_fonts.h"
#include "ui_kit/widget_builders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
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

} // namespace

QString AnimationPlayer::zoom_text(double scale)
{
    return u'x' + QString::number(scale, 'f', 1);
}

AnimationPlayer::AnimationPlayer(QWidget& window, StripDocument& document, std::function<bool()> window_exists)
    : window_(window), document_(document), window_exists_(std::move(window_exists)), timer_(new QTimer(&window))
{
    state_.current_frames = document.frames();
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, &window_, [this] { animate_loop(); });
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

void AnimationPlayer::set_frames(FrameList frames, int first)
{
    state_.current_frames = std::move(frames);
    first_frame_ = first;
    // A paused or stopped animation shows the same frame of the new ones at
    // once: the one judged is never a stale result. Playing, the next tick draws.
    if (!state_.is_playing && shown_ >= 0 && shown_ < frame_count())
        update_display(shown_);
}

void AnimationPlayer::play_frames(FrameList frames, int first)
{
    state_.current_frames = std::move(frames);
    first_frame_ = first;
    state_.idx = 0;
    if (!state_.is_playing)
        update_display(0);
}

void AnimationPlayer::set_rows(int rows)
{
    if (!cmb_rows_)
        return;
    const int chosen = cmb_rows_->currentIndex();
    const QSignalBlocker quiet(cmb_rows_);
    cmb_rows_->clear();
    cmb_rows_->addItem(QCoreApplication::translate("AnimationPlayer", "all rows"));
    for (int r = 1; r <= rows; ++r)
        cmb_rows_->addItem(QCoreApplication::translate("AnimationPlayer", "row %1").arg(r));
    cmb_rows_->setCurrentIndex(chosen > 0 && chosen <= rows ? chosen : 0);
    cmb_rows_->setVisible(rows > 1);
}

int AnimationPlayer::chosen_row() const
{
    return cmb_rows_ ? cmb_rows_->currentIndex() - 1 : -1;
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
    const size_t in_strip = static_cast<size_t>(first_frame_) + at;
    if (showing_boxes() && in_strip < frame_boxes_.size() && frame_boxes_[in_strip].has_value()) {
        const QRect& box = *frame_boxes_[in_strip];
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
                if (tint_(QPoint((first_frame_ + idx) * frame.width() + fx, fy)))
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
    return QPoint((first_frame_ + shown_) * frame.width() + x, y);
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
