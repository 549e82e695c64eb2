#pragma once

#include <QString>

namespace sprite {

// The program's name as its windows show it, and the build's version.
inline const QString kProgramTitle = QStringLiteral("ORBEK Sprite Sheet Converter");
inline const QString kProgramVersion = QStringLiteral(SPRITE_TOOL_VERSION);

} // namespace sprite
