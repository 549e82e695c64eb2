#pragma once

#include <stdexcept>
#include <string>

namespace sprite {

// A failure the user can fix; its message is shown to them unchanged.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Any other failure of the core (unreadable file, allocation refused).
// The description names what went wrong, with the path where there is one.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace sprite
