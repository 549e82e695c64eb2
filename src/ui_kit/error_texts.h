#pragma once

#include "image/core_errors.h"

#include <QString>

#include <exception>

namespace sprite {

// The windows' words for a failure of `kind`, one for every kind, each
// defined once here.
QString failure_wording(ErrorKind kind);

// What a window shows for `failure`: the words of an input error's kind;
// for another failure of a known kind, its words and then, on the same
// line, the core's description (naming the file); else the description alone.
QString failure_text(const std::exception& failure);

} // namespace sprite
