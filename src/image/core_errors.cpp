// The core's failures, as kinds with their figures.

#include "core_errors.h"

namespace sprite {

InputError::InputError(ErrorKind kind, std::string detail)
    : std::runtime_error(detail.empty() ? std::string("input error") : detail), kind_(kind), detail_(std::move(detail))
{ }

} // namespace sprite
