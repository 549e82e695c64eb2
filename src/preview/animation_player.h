#pragma once

#include "image/frame_list.h"
#include "image/frame_timing.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QSlider;
class QWidget;

namespace sprite {

class AnimationDisplay;
class StripDocument;

// What the player plays and where it stands; only AnimationPlayer writes it.
// Loop and FPS are its controls' values, read when needed.
struct PlayerState {
    FrameList current_frames; // the frames played, replaced by each conversion
    double scale = 1.0; // zoom of the animation display, a multiple of 0.5
    int idx = 0; // the frame the next tick draws
    QPointer<QTimer> job; // the most recently scheduled tick; null until the first
    bool is_playing = true;
    // Where the view's centre lies in the zoomed frame, as fractions of its
    // width and height: only a zoomed frame larger than the room is panned.
    QPointF view_centre{0.5, 0.5};
};

// Plays a preview window's current frames over the checkerboard: one tick
// draws a frame and schedules the next on the window's single-shot timer, so
// at most one tick is ever pending. Only the part of the zoomed frame that
// the display's room shows is rendered; the user pans a larger one by
// dragging it or with the wheel.
class AnimationPlayer : public QObject {
public:
    // The least room the animation keeps when the window is made small.
    static constexpr QSize kMinimumRoom{200, 140};

    // `window_exists` is false once the window's close action has run; the
    // timer is the window's child, so no tick comes after its destruction.
    // The frames and the timing come from `document`.
    AnimationPlayer(QWidget& window, StripDocument& document, std::function<bool()> window_exists);

    // The "Animation Controls" group, and the room that holds the animation
    // display (lbl_anim) centred and takes the window's spare height; the
    // window places them.
    // `extra`, if any, ends the first row (the window's Save as…).
    QGroupBox* create_controls(QWidget* extra = nullptr);
    QWidget* create_display();

    // One tick: draws frame idx, advances (wrapping with Loop on, stopping
    // on the last frame with it off) and schedules the next tick.
    void animate_loop();
    // Draws frame `idx` at the current zoom, the part the room shows; an
    // index outside the list draws nothing.
    void update_display(int idx);
    // Moves the view over a zoomed frame larger than the room by `delta`
    // display pixels, and redraws.
    void pan(QPoint delta);
    // Play / Replay: plays again, from frame 0 when stopped at the end with Loop off.
    void restart_anim();
    // Steps the zoom by `delta` within 0.5 to 10.0 and redraws frame idx.
    void change_zoom(double delta);
    // The keyboard's play/pause: stops where it is while playing (the frame
    // on screen stays), else plays on as Play / Replay does.
    void toggle_play();
    // While paused: the frame `delta` frames on, wrapping; the first frame.
    // Playing on starts from the frame shown.
    void step(int delta);
    void go_to_first();
    // Where clicks and hovers on the animation display land, as the strip
    // pixels of the frame shown (the eyedropper's).
    void on_pointer(std::function<void(QPoint strip_pixel)> clicked, std::function<void(QPoint strip_pixel)> hovered,
        std::function<void()> left);
    // Tints the pixels of the frame shown whose strip pixel `matches` says so
    // (what a hovered key would remove); none without a function.
    void set_tint(std::function<bool(QPoint strip_pixel)> matches);
    // The strip pixel under a point of the animation display; none off the frame.
    std::optional<QPoint> strip_pixel(QPoint display_point) const;
    AnimationDisplay* display() const { return lbl_anim_; }
    // Each frame's content box, outlined on the frame shown while "Show
    // boxes" is ticked; `toggled` hears the tick box.
    void set_frame_boxes(std::vector<std::optional<QRect>> boxes);
    void on_show_boxes(std::function<void(bool)> toggled) { show_boxes_changed_ = std::move(toggled); }
    bool showing_boxes() const;

    // New frames from a conversion: playing, the next tick draws them; paused
    // or stopped, the frame on screen is redrawn from them at once. `first`
    // is the place in the strip of the first of them (a row played alone).
    void set_frames(FrameList frames, int first = 0);
    // Other frames to play, from their first: a row chosen.
    void play_frames(FrameList frames, int first);

    // The row chooser beside the frame counter: "all rows", "row 1", … for a
    // sheet of `rows` rows, hidden for one; the choice stays while it fits.
    void set_rows(int rows);
    // -1 for all rows.
    int chosen_row() const;
    void on_row_chosen(std::function<void(int row)> chosen) { row_chosen_ = std::move(chosen); }

    const PlayerState& state() const { return state_; }
    bool loops() const;
    // The document's timing, which the slider and the Loop box set.
    FrameTiming timing() const;

    // The part of a zoomed frame of `zoomed` pixels that the display shows.
    QRect visible_part(QSize zoomed) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int frame_count() const;
    QSize zoomed_size(int idx) const;
    static QString zoom_text(double scale);

    QWidget& window_;
    StripDocument& document_;
    PlayerState state_;
    std::function<bool()> window_exists_;
    QTimer* const timer_;
    QCheckBox* chk_loop_ = nullptr;
    QSlider* sld_fps_ = nullptr;
    // Ticks scheduled at the slider's speed: each delay keeps the sum of
    // delays on time, and a new speed starts a new count.
    qint64 ticks_ = 0;
    QLabel* lbl_zoom_ = nullptr;
    QLabel* lbl_counter_ = nullptr;
    QComboBox* cmb_rows_ = nullptr;
    std::function<void(int)> row_chosen_;
    int first_frame_ = 0; // the place in the strip of the first frame played
    QCheckBox* chk_onion_ = nullptr;
    QCheckBox* chk_boxes_ = nullptr;
    std::vector<std::optional<QRect>> frame_boxes_;
    std::function<void(bool)> show_boxes_changed_;
    AnimationDisplay* lbl_anim_ = nullptr;
    std::function<void(QPoint)> clicked_;
    std::function<void(QPoint)> hovered_;
    std::function<void()> left_;
    std::function<bool(QPoint)> tint_;
    QWidget* anim_room_ = nullptr;
    int shown_ = -1; // the frame on screen, redrawn when the view moves
};

} // namespace sprite
