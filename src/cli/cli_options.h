#pragma once

#include "export/output_kind.h"
#include "export/sheet_job.h"
#include "image/frame_timing.h"
#include "image/strip_layout.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace sprite {

struct CliOptions {
    QStringList sheets;
    int rows = GridRequest::kDefaultRows;
    int cols = GridRequest::kDefaultCols;
    bool rows_auto = false; // "-r auto": the count grid detection finds
    bool cols_auto = false;
    std::optional<QSize> frame_size; // the counts from the sheet's size instead
    bool detect_only = false; // print each sheet's grid, convert nothing
    // The files asked for beside the strip, in the table's order: each kind
    // with its PATH, "-" for its default name (always, for a switch).
    std::vector<std::pair<OutputId, QString>> outputs;
    // The PATH or "-" asked for `kind`; empty when it was not asked for.
    QString output_for(OutputId kind) const;
    bool dither = false; // the GIF's colours diffused (Floyd–Steinberg) when they do not fit
    bool row_tags = false; // "--tags rows": a frame tag a row of the sheet in the frame data
    bool split_rows = false; // "--split rows": a strip a row, NAME_row1_strip.png, …
    StripLayoutOptions layout; // --max-width, --padding, --extrude
    FrameTiming timing; // the animation's speed and looping, the frame data's durations
    ProcessOptions process; // transparency, trim and resize
    QString output; // empty: beside each sheet
    int jobs = 1;
    bool quiet = false;
    qint64 memory_limit_mib = SpriteLogic::kDefaultMemoryLimitMib; // the most one conversion may plan to hold
};

// What the command line asks for: a run, or text to print and an exit code
// (help, version, usage errors).
struct CliExit {
    QString text;
    int code = 0;
};

using CliRequest = std::variant<CliOptions, CliExit>;

// Why frames `frame` wide do not fit a row of `layout.max_width`.
QString narrower_than_a_frame(const StripLayoutOptions& layout, QSize frame);

// `arguments` includes the program name, as QCoreApplication gives it.
CliRequest parse_cli(const QStringList& arguments, int default_jobs);

} // namespace sprite
