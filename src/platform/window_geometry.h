#pragma once

#include <QString>

class QWidget;

namespace sprite {

// Applies a geometry text "WxH" or "WxH+X+Y" (client size, then the frame's
// position; either offset may be negative, as "+-8"). Returns false and
// changes nothing when the text is not of that form.
bool apply_geometry_text(QWidget& window, const QString& text);

} // namespace sprite
