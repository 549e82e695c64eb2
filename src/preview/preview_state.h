#pragma once

#include "conversion/sprite_logic.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace sprite {

// One preview window's state, created with the window and owned by it; no
// other window sees it.
struct PreviewState {
    QImage current_img; // the strip shown and saved
    FrameList current_frames; // the frames the animation plays
    QString trans_mode = QStringLiteral("none"); // "none", "color", "darkness" or "brightness"
    Rgb trans_color; // the key colour
    bool is_eyedropper = false;
    bool color_selected = false; // a key colour was picked at least once
    double scale = 1.0; // zoom of the animation display, a multiple of 0.5
    int idx = 0; // the frame the next tick draws
    QPointer<QTimer> job; // the most recently scheduled tick; null until the first
    bool is_playing = true;
};

} // namespace sprite
