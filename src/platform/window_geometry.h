#pragma once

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

} // namespace sprite
