#pragma once

#include "image/core_errors.h"

#include <QString>

#include <exception>

namespace sprite {

// The windows' text for an input error of `kind`, each defined once here.
QString input_error_text(ErrorKind kind);

// What a window shows for `failure`: the text of an input error's kind, the
// description of any other.
QString failure_text(const std::exception& failure);

} // namespace sprite
