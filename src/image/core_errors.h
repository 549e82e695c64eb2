#pragma once

#include <QtGlobal>

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <string>

namespace sprite {

// What went wrong. The core says no more than the kind and its figures; each
// front end words it in its own language (the windows in Japanese, the
// command line in English).
enum class ErrorKind {
    other,
    grid_not_positive, // rows or columns below 1
    resize_not_positive, // a resize side below 1
    grid_finer_than_sheet, // more rows or columns than the sheet has pixels
    no_whole_cell, // the offset and spacing leave no whole cell
    no_frames, // cutting gave no frame
    not_found, // no file at the path
    is_folder, // the path names a folder
    not_readable, // the file cannot be opened for reading
    not_an_image, // no reader knows the file's format
    damaged, // a known format, but its data is broken
    cut_short, // the file ends before its image does
    strip_too_large, // the strip cannot be held as one image
    over_memory_limit, // the conversion would need more memory than it may take
    out_of_memory,
    write_failed,
};

// Every kind, for the front ends' tables and their tests.
inline constexpr ErrorKind kErrorKinds[]
    = {ErrorKind::other, ErrorKind::grid_not_positive, ErrorKind::resize_not_positive, ErrorKind::grid_finer_than_sheet,
        ErrorKind::no_whole_cell, ErrorKind::no_frames, ErrorKind::not_found, ErrorKind::is_folder,
        ErrorKind::not_readable, ErrorKind::not_an_image, ErrorKind::damaged, ErrorKind::cut_short,
        ErrorKind::strip_too_large, ErrorKind::over_memory_limit, ErrorKind::out_of_memory, ErrorKind::write_failed};

// A failure the user can fix, of one kind, with its figures.
class InputError : public std::runtime_error {
public:
    // `detail` (English, with figures) is also what(); without one, what()
    // names no more than an input error.
    explicit InputError(ErrorKind kind, std::string detail = {});
    ErrorKind kind() const { return kind_; }
    const std::string& detail() const { return detail_; }

private:
    ErrorKind kind_;
    std::string detail_;
};

// `bytes` as whole MiB, rounded up, and `limit` rounded down: the figures an
// over-memory message names, so that a need just over the limit never reads
// as equal to it.
inline qint64 mib_needed(qint64 bytes)
{
    return (bytes + (qint64{1} << 20) - 1) >> 20;
}
inline qint64 mib_allowed(qint64 limit)
{
    return limit >> 20;
}

// Any other failure of the core (unreadable file, allocation refused).
// The description names what went wrong, with the path where there is one.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const std::string& description, ErrorKind kind = ErrorKind::other)
        : std::runtime_error(description), kind_(kind)
    { }
    ErrorKind kind() const { return kind_; }

private:
    ErrorKind kind_;
};

} // namespace sprite
