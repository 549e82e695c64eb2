// The core's conversion as the windows run it.

#include "converted_sheet.h"

namespace sprite {

// The cell layout and resize filter in `parameters` replace those in `options`, whose other fields
// pass through as given.
ProcessResult convert_sheet(
    const ConversionParameters& parameters, const ProcessOptions& options, const QImage& sheet, JobMonitor& monitor)
{
    ProcessOptions placed = options;
    placed.offset = parameters.offset;
    placed.spacing = parameters.spacing;
    placed.resize_filter = parameters.resize_filter;
    // A null sheet means nothing is decoded yet, so the conversion starts from original_path.
    if (!sheet.isNull())
        return SpriteLogic::process_sheet(sheet, parameters.rows, parameters.cols, placed, &monitor);
    return SpriteLogic::process_image(parameters.original_path, parameters.rows, parameters.cols, placed, &monitor);
}

} // namespace sprite
