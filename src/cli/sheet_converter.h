#pragma once

#include "cli_options.h"

#include <QString>

namespace sprite {

// Converts one sheet as the options say and writes its strip.
// Returns the report line; throws on failure (InputError, ConversionError).
QString convert_sheet(const QString& sheet, const CliOptions& options);

} // namespace sprite
