#pragma once

#include <QFont>

namespace sprite {

// The fonts every window shares: "Segoe UI" first, then families that draw
// Japanese and colour emoji where it is missing.
QFont FONT_MAIN();
QFont FONT_BOLD();
QFont FONT_TITLE();
QFont FONT_SMALL();

} // namespace sprite
