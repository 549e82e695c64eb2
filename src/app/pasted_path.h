#pragma once

#include <QString>

namespace sprite {

// The file that a path as people type or paste it names. A path that exists
// as written always wins (names may hold blanks or quotes); else the first
// that exists of: the text without surrounding blanks and quotes, a
// file:// URL decoded, a leading ~ expanded to the home folder. With none,
// the text as written.
QString usable_path(const QString& text);

} // namespace sprite
