// The settings file's own JSON form: one line, members in their order.

#include "compact_json_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace sprite {
namespace {

void append_escaped_code_unit(std::string& out, unsigned unit)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", unit);
    out += buffer;
}

// Decodes one UTF-8 sequence at `i` (the parser has validated the text).
char32_t next_code_point(const std::string& text, size_t& i)
{
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    // The lead byte alone gives the length, which holds only for valid UTF-8: a stray continuation
    // byte would count as a lead of two. For E3 81 82 the length is 3, the lead leaves 3, and the
    // two steps give 0xC1 and then 0x3042.
    int length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
    // The size test stops a cut-off sequence from reading past the end. `i` still moves by the
    // full length, which also ends the caller's loop.
    for (int k = 1; k < length && i + k < text.size(); ++k)
        code = (code << 6) | (byte(i + k) & 0x3f);
    i += static_cast<size_t>(length);
    return code;
}

void append_string(std::string& out, const std::string& text)
{
    out += '"';
    // next_code_point moves `i`, so the loop has no step of its own. Each `continue` in the switch
    // goes on to the next character and skips the general escaping below.
    for (size_t i = 0; i < text.size();) {
        const char32_t code = next_code_point(text, i);
        switch (code) {
        case U'"':
            out += "\\\"";
            continue;
        case U'\\':
            out += "\\\\";
            continue;
        case U'\n':
            out += "\\n";
            continue;
        case U'\r':
            out += "\\r";
            continue;
        case U'\t':
            out += "\\t";
            continue;
        case U'\b':
            out += "\\b";
            continue;
        case U'\f':
            out += "\\f";
            continue;
        default:
            break;
        }
        if (code >= 0x20 && code < 0x7f) {
            out += static_cast<char>(code);
        } else if (code < 0x10000) {
            append_escaped_code_unit(out, static_cast<unsigned>(code));
        } else {
            const char32_t offset = code - 0x10000;
            append_escaped_code_unit(out, static_cast<unsigned>(0xd800 + (offset >> 10)));
            append_escaped_code_unit(out, static_cast<unsigned>(0xdc00 + (offset & 0x3ff)));
        }
    }
    out += '"';
}

// The shortest digits that read back as `value`, laid out as fixed point
// while the decimal exponent stays within -4 .. 15, else as d.ddde+XX.
void append_float(std::string& out, double value)
{
    // These values must leave here, because the code below needs an exponent in the text. NaN is
    // tested first, since it would fail `value > 0` and come out as -Infinity.
    if (!std::isfinite(value)) {
        out += std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
        return;
    }
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back exactly. 123.45
    // arrives as 1.2345e+02 and is split into digits 12345 and exponent 2.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string scientific(buffer, result.ptr);
    // The sign is read from the text and not by comparing with zero, so negative zero keeps it and
    // is written as -0.0.
    const bool negative = scientific.front() == '-';
    if (negative)
        scientific.erase(0, 1);
    const size_t e = scientific.find('e');
    std::string digits = scientific.substr(0, e);
    digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
    const int exponent = std::stoi(scientific.substr(e + 1));
    if (negative)
        out += '-';
    // 1e15 still comes out in full with ".0" after it, while 1e16 becomes 1e+16. A single digit
    // gets no point, and the exponent has at least two digits, as in 1.5e-07.
    if (exponent < -4 || exponent >= 16) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += '.' + digits.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += tail;
    } else if (exponent < 0) {
        // 0.00012 has exponent -4 and digits 12, so three zeros go between the point and the
        // digits.
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        const size_t whole = static_cast<size_t>(exponent) + 1;
        // When the digits end before the units place, zeros fill the gap: 1500 has digits 15 and
        // exponent 3, giving 1500.0. The ".0" makes a reader take the number as a float again, not
        // as an integer.
        if (digits.size() <= whole)
            out += digits + std::string(whole - digits.size(), '0') + ".0";
        else
            out += digits.substr(0, whole) + '.' + digits.substr(whole);
    }
}

// Calls itself for members and items, so the stack grows with the nesting of the value.
void append(std::string& out, const nlohmann::ordered_json& value)
{
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case Type::object: {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first)
                out += ", ";
            first = false;
            append_string(out, key);
            out += ": ";
            append(out, member);
        }
        out += '}';
        return;
    }
    case Type::array: {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (!first)
                out += ", ";
            first = false;
            append(out, item);
        }
        out += ']';
        return;
    }
    case Type::string:
        append_string(out, value.get_ref<const std::string&>());
        return;
    case Type::boolean:
        out += value.get<bool>() ? "true" : "false";
        return;
    case Type::number_integer:
        out += std::to_string(value.get<std::int64_t>());
        return;
    // Kept apart from the signed case because values above the signed 64-bit maximum would turn
    // negative if read as int64.
    case Type::number_unsigned:
        out += std::to_string(value.get<std::uint64_t>());
        return;
    case Type::number_float:
        append_float(out, value.get<double>());
        return;
    // Discarded and binary values have no JSON text of their own, so null stands in and the output
    // keeps its structure.
    case Type::null:
    case Type::discarded:
    case Type::binary:
        out += "null";
        return;
    }
}

} // namespace

std::string write_compact_json(const nlohmann::ordered_json& value)
{
    std::string out;
    append(out, value);
    return out;
}

} // namespace sprite
