#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class QWidget;

namespace sprite {

// Applies a geometry text "WxH" or "WxH+X+Y" (client size, then the frame's
// position; either offset may be negative, as "+-8"). Returns false and
// changes nothing when the text is not of that form. The window is made no
// larger than its screen's free area (nor smaller than its minimum size), and
// a position partly or wholly off the screens (a monitor since unplugged) is
// brought back onto the screen.
bool apply_geometry_text(QWidget& window, const QString& text);

// Moves `window` the least that puts it wholly on its screen (a window
// that grew to its minimum size may reach past the edge).
void keep_on_screen(QWidget& window);

// The window's geometry text as applied above: client size, frame position.
QString geometry_text(const QWidget& window);

// Where a new window that wants `wanted` goes so that its corner is none of
// `taken`: moved down and right by `step` (a title bar's height) until free.
QPoint cascaded_position(QPoint wanted, const QList<QPoint>& taken, int step);

// The height of the title bar the window system gives `window` (shown), or
// the style's when it adds none (offscreen).
int title_bar_height(const QWidget& window);

} // namespace sprite
