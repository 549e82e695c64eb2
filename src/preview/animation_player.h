#pragma once

#include "conversion/frame_list.h"

#include <QPointer>
#include <QTimer>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QSlider;
class QWidget;

namespace sprite {

// What the player plays and where it stands; only AnimationPlayer writes it.
// Loop and FPS are its controls' values, read when needed.
struct PlayerState {
    FrameList current_frames; // the frames played, replaced by each conversion
    double scale = 1.0; // zoom of the animation display, a multiple of 0.5
    int idx = 0; // the frame the next tick draws
    QPointer<QTimer> job; // the most recently scheduled tick; null until the first
    bool is_playing = true;
};

// Plays a preview window's current frames over the checkerboard: one tick
// draws a frame and schedules the next on the window's single-shot timer, so
// at most one tick is ever pending.
class AnimationPlayer {
public:
    // `window_exists` is false once the window's close action has run; the
    // timer is the window's child, so no tick comes after its destruction.
    AnimationPlayer(QWidget& window, FrameList frames, std::function<bool()> window_exists);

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

    // New frames from a conversion: the next draw uses them; nothing is
    // redrawn now.
    void set_frames(FrameList frames);

    const PlayerState& state() const { return state_; }
    bool loops() const;
    int fps() const;

    // Milliseconds between ticks at `fps` frames per second, truncated; an
    // FPS of 0 or less counts as 1.
    static int tick_delay_ms(int fps);

private:
    int frame_count() const;

    QWidget& window_;
    PlayerState state_;
    std::function<bool()> window_exists_;
    QTimer* const timer_;
    QCheckBox* chk_loop_ = nullptr;
    QSlider* sld_fps_ = nullptr;
    QLabel* lbl_zoom_ = nullptr;
    QLabel* lbl_anim_ = nullptr;
};

} // namespace sprite
