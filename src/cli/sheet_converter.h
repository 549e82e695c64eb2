#pragma once

#include "cli_options.h"

#include "image/core_errors.h"

#include <QString>
#include <QStringList>

#include <exception>

namespace sprite {

// Before anything is converted: a text naming two sheets whose strips would
// land on one file, or a strip that would replace another sheet of the same
// run (links resolved); empty when every output is its own.
QString find_output_clash(const CliOptions& options);

// Converts one sheet as the options say and writes its strip, encoding a PNG
// on `encoder_threads` threads (0: every core).
// Returns the report line; throws on failure (InputError, ConversionError).
// `warnings`, when given, receives what the read found amiss but could go on with.
QString convert_sheet(
    const QString& sheet, const CliOptions& options, int encoder_threads = 0, QStringList* warnings = nullptr);

// The line --detect prints for one sheet: its detected grid, or that none
// was found (`found` false). Throws when the sheet cannot be read.
QString detect_line(const QString& sheet, bool* found);

// The command line's words for a failure of `kind`, one for every kind:
// its own for a few, else what the core `said` (English, with its figures),
// without the name of the `sheet` the line already gives.
QString failure_words(ErrorKind kind, const QString& said, const QString& sheet);

// Why `sheet` failed, in English words a user understands. `details` are the
// image library's own warnings from that conversion, folded in at the end.
QString describe_failure(const std::exception& failure, const QString& sheet, const QStringList& details = {});

} // namespace sprite
