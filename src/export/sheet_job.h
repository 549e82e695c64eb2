#pragma once

#include "conversion/grid_detection.h"
#include "conversion/sprite_logic.h"
#include "export_plan.h"
#include "image/core_errors.h"
#include "image/frame_timing.h"
#include "image/strip_layout.h"
#include "output_kind.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace sprite {

// What the grid of a sheet is asked to be: counts, counts detection finds
// (auto), or as many frames of a size as fit.
struct GridRequest {
    // The counts both front ends offer first.
    static constexpr int kDefaultRows = 4;
    static constexpr int kDefaultCols = 4;

    int rows = 1;
    int cols = 1;
    bool rows_auto = false;
    bool cols_auto = false;
    std::optional<QSize> frame_size;
};

// A file a job writes: at `path`, or where empty at its kind's default
// name (the strip's beside the sheet, the others' beside the strip).
struct OutputRequest {
    OutputId kind;
    QString path;
};

// Frames already cut from the sheet (a preview's), written as they are.
struct CutSheet {
    FrameList frames;
    StripOrigin origin;
};

// One sheet's conversion and the files it writes, as the command line and
// Save as… both ask for it.
struct SheetJob {
    QString sheet; // its path as given: it names the default files and the frame data's animation
    std::optional<CutSheet> cut; // given: these frames, and the sheet is not read
    GridRequest grid;
    ProcessOptions process;
    std::vector<OutputRequest> outputs; // the strip (if written) first, then the output table's order
    QByteArray strip_format; // empty: by the strip's name, PNG where no format of that name is written
    StripLayoutOptions layout;
    FrameTiming timing;
    bool split_rows = false; // a strip a row of the sheet, each with its own files ("_rowN")
    bool row_tags = false; // the frame data tags each row (not with split_rows)
    bool dither = false;
    int encoder_threads = 0; // 0: every core
};

// What a job did.
struct SheetJobReport {
    int frames = 0;
    int strips = 1;
    QSize strip_size; // of each strip (a row's, with split_rows)
    std::vector<ExportPlan> plans; // what was written, strip by strip
    QString written; // the paths written, joined by ", "
    QString remark; // what the cut left of the sheet, as " (…)"; empty when all
    QStringList warnings; // what reading the sheet found amiss but could go on with
};

// Detection found no grid it is sure of.
class NoSureGrid : public ConversionError {
public:
    NoSureGrid(GridFinding finding, QSize sheet);
    const GridFinding& finding() const { return finding_; }
    QSize sheet() const { return sheet_; }

private:
    GridFinding finding_;
    QSize sheet_;
};

// The strip's most width is narrower than a frame with its extrusion.
class NarrowerThanAFrame : public ConversionError {
public:
    NarrowerThanAFrame(const StripLayoutOptions& layout, QSize frame);
    const StripLayoutOptions& layout() const { return layout_; }
    QSize frame() const { return frame_; }

private:
    StripLayoutOptions layout_;
    QSize frame_;
};

// The most memory one job may plan to hold, in bytes; a job that would need
// more is refused before it decodes (InputError, over_memory_limit).
void set_job_memory_limit(qint64 bytes);

// Refuses (InputError, over_memory_limit) from the header of the file at
// `path` a detection that would need more memory than the limit, before
// anything is decoded. Nothing when the header cannot be read.
void check_detection_memory(const QString& path);

// A sheet's grid as detection finds it, with the sheet's size; the memory
// detection needs is checked before the sheet at `path` is decoded.
struct SheetGrid {
    GridFinding finding;
    QSize sheet;
};
SheetGrid detect_sheet_grid(const QString& path);

// The format a strip named `path` is written in, by its extension; none
// where no format of that name is written.
std::optional<QByteArray> image_format_of(const QString& path);

// The files of a job: one plan, or with split_rows a plan for each of `rows`
// rows (row 1 first).
std::vector<ExportPlan> plans_of(const SheetJob& job, int rows);

// Checks (outputs replacing the sheet, frame sizes the outputs cannot hold,
// memory) before anything is decoded, reads and cuts the sheet (or takes
// the frames given), lays the strips out, encodes and writes them. Throws
// on failure (InputError, ConversionError and the kinds above), leaving no
// file it was writing half written. With `monitor`, it stops at its
// checkpoints (JobCancelled) until the files are encoded: then it writes
// them all.
SheetJobReport run_sheet_job(const SheetJob& job, JobMonitor* monitor = nullptr);

} // namespace sprite
