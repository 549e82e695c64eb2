#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class QWidget;

namespace sprite {

// Applies a geometry text "WxH" or "WxH+X+Y" (client size, then the frame's
// position; either offset may be negative, as "+-8"). Returns false and
// changes nothing when the text is not of that form. A position that would
// put the window off every screen (one since unplugged) is left to the
// window system; the size still applies.
bool apply_geometry_text(QWidget& window, const QString& text);

// The window's geometry text as applied above: client size, frame position.
QString geometry_text(const QWidget& window);

// Where a new window that wants `wanted` goes so that its corner is none of
// `taken`: moved down and right by `step` (a title bar's height) until free.
QPoint cascaded_position(QPoint wanted, const QList<QPoint>& taken, int step);

// The height of the title bar the window system gives `window` (shown), or
// the style's when it adds none (offscreen).
int title_bar_height(const QWidget& window);

} // namespace sprite
