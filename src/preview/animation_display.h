#pragma once

#include <QLabel>
#include <QPoint>

#include <functional>
#include <optional>

namespace sprite {

// The animation display: a label the keyboard reaches. A click gives it the
// focus, shown as a ring in the text colour like the other controls'; there
// Space plays or pauses, the arrows step a frame and Home goes to the first.
// Drags, wheel turns, clicks and hovers are reported; the player decides.
class AnimationDisplay : public QLabel {
public:
    struct Actions {
        std::function<void()> play_pause;
        std::function<void(int)> step; // -1 or +1
        std::function<void()> first;
        std::function<void(QPoint)> pan; // by this many display pixels
        std::function<void()> drag_ended;
        std::function<void(QPoint)> clicked; // a click that was no drag, at a display point
        std::function<void(QPoint)> hovered;
        std::function<void()> left;
    };

    explicit AnimationDisplay(Actions actions);

    bool dragging() const { return drag_from_.has_value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Actions actions_;
    std::optional<QPoint> drag_from_;
    bool moved_ = false; // the press became a drag
};

} // namespace sprite
