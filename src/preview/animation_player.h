#pragma once

#include "preview_state.h"

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSlider;
class QTimer;
class QWidget;

namespace sprite {

// Plays a preview window's current frames over the checkerboard: one tick
// draws a frame and schedules the next on the window's single-shot timer, so
// at most one tick is ever pending. Its state lives in the window's
// PreviewState; Loop and FPS are read from their controls when needed.
class AnimationPlayer {
public:
    // `window_exists` is false once the window's close action has run; the
    // timer is the window's child, so no tick comes after its destruction.
    AnimationPlayer(QWidget& window, PreviewState& state, std::function<bool()> window_exists);

    // The "Animation Controls" group and the animation display; the window
    // places them.
    QGroupBox* create_controls();
    QLabel* create_display();

    // One tick: draws frame idx, advances (wrapping with Loop on, stopping
    // on the last frame with it off) and schedules the next tick.
    void animate_loop();
    // Draws frame `idx` at the current zoom; an index outside the list draws nothing.
    void update_display(int idx);
    // Play / Replay: plays again, from frame 0 when stopped at the end with Loop off.
    void restart_anim();
    // Steps the zoom by `delta` within 0.5 to 10.0 and redraws frame idx.
    void change_zoom(double delta);
    // The keyboard's play/pause: stops where it is while playing (the frame
    // on screen stays), else plays on as Play / Replay does.
    void toggle_play();

    // Milliseconds between ticks at `fps` frames per second, truncated; an
    // FPS of 0 or less counts as 1.
    static int tick_delay_ms(int fps);

private:
    int frame_count() const;

    QWidget& window_;
    PreviewState& state_;
    std::function<bool()> window_exists_;
    QTimer* const timer_;
    QCheckBox* chk_loop_ = nullptr;
    QSlider* sld_fps_ = nullptr;
    QLabel* lbl_zoom_ = nullptr;
    QLabel* lbl_anim_ = nullptr;
};

} // namespace sprite
