// The animation display's own handling of the keyboard, the pointer and its focus ring.

#include "animation_display.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace sprite {

AnimationDisplay::AnimationDisplay(Actions actions) : actions_(std::move(actions))
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

void AnimationDisplay::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void AnimationDisplay::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        actions_.play_pause();
        return;
    case Qt::Key_Left:
        actions_.step(-1);
        return;
    case Qt::Key_Right:
        actions_.step(1);
        return;
    case Qt::Key_Home:
        actions_.first();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void AnimationDisplay::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the moves and the release come here too; the click
    // gives the focus on its own (the focus policy).
    event->accept();
    if (event->button() == Qt::LeftButton) {
        drag_from_ = event->position().toPoint();
        moved_ = false;
    }
}

void AnimationDisplay::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (drag_from_ && at != *drag_from_) {
        moved_ = true;
        actions_.pan(at - *drag_from_);
        drag_from_ = at;
    } else if (!drag_from_) {
        actions_.hovered(at);
    }
}

void AnimationDisplay::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !drag_from_)
        return;
    const bool was_drag = moved_;
    drag_from_.reset();
    actions_.drag_ended();
    if (!was_drag)
        actions_.clicked(event->position().toPoint());
}

void AnimationDisplay::wheelEvent(QWheelEvent* event)
{
    // A notch moves the view by 40 pixels; Shift or a sideways wheel pans across.
    QPoint steps = event->angleDelta() * 40 / 120;
    if (event->modifiers() & Qt::ShiftModifier)
        steps = QPoint(steps.y(), steps.x());
    actions_.pan(steps);
    event->accept();
}

void AnimationDisplay::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    actions_.left();
}

void AnimationDisplay::focusInEvent(QFocusEvent* event)
{
    QLabel::focusInEvent(event);
    update();
}

void AnimationDisplay::focusOutEvent(QFocusEvent* event)
{
    QLabel::focusOutEvent(event);
    update();
}

} // namespace sprite
