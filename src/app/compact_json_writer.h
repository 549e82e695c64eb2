#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace sprite {

// Writes JSON in the settings file's form: one line, ", " between members
// and items, ": " after keys, nothing else between tokens; members in their
// order; every character outside printable ASCII as a lower-case \uXXXX
// escape (a surrogate pair above U+FFFF); numbers as the shortest text that
// reads back the same, floats always with a point or an exponent.
std::string write_compact_json(const nlohmann::ordered_json& value);

} // namespace sprite
