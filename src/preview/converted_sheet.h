#pragma once

#include "conversion/sprite_logic.h"
#include "jobs/background_job.h"

#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace sprite {

// How a sheet was converted, as the main window's inputs read at the press;
// a preview window converts again with them when its transparency changes.
// The trim flag is not among them: each re-conversion reads the main
// window's flag as it is then (PreviewHost::trim_padding).
struct ConversionParameters {
    QString original_path; // as the user gave it
    int rows = 1;
    int cols = 1;
    std::optional<QSize> resize_target;
    ResizeFilter resize_filter = ResizeFilter::lanczos;
    // Where the cells lie (GridLayout): a margin before the first, a gap between.
    QPoint offset;
    QSize spacing{0, 0};
};

// Runs one conversion of `parameters` with `options`: from `sheet` when it
// is not null (a sheet decoded before), else from the file. Windows call it
// on a job's thread; tests stand in slow ones.
using SheetConverter = std::function<ProcessResult(
    const ConversionParameters& parameters, const ProcessOptions& options, const QImage& sheet, JobMonitor&)>;

// The core's conversion, as above.
ProcessResult convert_sheet(
    const ConversionParameters& parameters, const ProcessOptions& options, const QImage& sheet, JobMonitor& monitor);

// A conversion on a thread of its own, and how it ended.
using ConversionJob = BackgroundJob<ProcessResult>;
using JobOutcome = Outcome<ProcessResult>;

// A conversion's result together with the parameters that made it.
struct ConvertedSheet {
    ProcessResult result;
    ConversionParameters parameters;
};

} // namespace sprite
