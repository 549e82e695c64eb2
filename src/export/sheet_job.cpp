// One sheet's conversion and files: plan, check, cut, lay out, encode, write.

#include "sheet_job.h"

#include "codecs/image_file_writer.h"
#include "codecs/sheet_reader.h"
#include "conversion/conversion_stage.h"
#include "conversion/grid_layout.h"
#include "image/image_view.h"
#include "strip_naming.h"

#include <algorithm>

namespace sprite {
namespace {

// What cutting a sheet of `sheet` down to `used` from its corner drops;
// empty when nothing.
QString dropped_words(QSize sheet, QSize used)
{
    QStringList dropped;
    if (const int right = sheet.width() - used.width())
        dropped << QStringLiteral("%1 px dropped at the right").arg(right);
    if (const int bottom = sheet.height() - used.height())
        dropped << QStringLiteral("%1 px at the bottom").arg(bottom);
    return dropped.join(QStringLiteral(", "));
}

// The files of row `row` (from 1; 0: the whole sheet's).
ExportPlan plan_of(const SheetJob& job, int row)
{
    const QString named = of_row(job.sheet, row); // what default names follow
    const auto path_of = [&](const OutputRequest& asked, const QString& strip) {
        return asked.path.isEmpty() ? default_output_path(output_kind(asked.kind), named, strip)
                                    : of_row(asked.path, row);
    };
    QString strip; // the companions' default names follow the strip's
    for (const OutputRequest& asked : job.outputs)
        if (asked.kind == OutputId::strip)
            strip = path_of(asked, QString());
    std::vector<PlannedOutput> files;
    for (const OutputRequest& asked : job.outputs)
        files.push_back({asked.kind, asked.kind == OutputId::strip ? strip : path_of(asked, strip)});
    return ExportPlan(job.sheet, std::move(files));
}

bool detects(const GridRequest& grid)
{
    return grid.rows_auto || grid.cols_auto;
}

// The frames the job asks for, and what the report says of the cut: the
// counts given, detected, or as many frames of a size as fit.
CutSheet cut_sheet(const SheetJob& job, const ExportPlan& plan, QString* remark)
{
    const GridRequest& asked = job.grid;
    CutSheet cut;
    if (!detects(asked) && !asked.frame_size) {
        cut.frames = SpriteLogic::prepare_frames(job.sheet, asked.rows, asked.cols, job.process, &cut.origin);
        return cut;
    }
    if (detects(asked))
        check_detection_memory(job.sheet);
    SheetNotes notes;
    QImage image = read_sheet(job.sheet, nullptr, &notes);
    int rows = asked.rows;
    int cols = asked.cols;
    ProcessOptions placed = job.process;
    if (asked.frame_size) {
        const QSize frame = *asked.frame_size;
        const GridLayout grid = GridLayout::fitting(image.size(), frame, job.process.offset, job.process.spacing);
        rows = grid.rows;
        cols = grid.cols;
        if (rows == 0 || cols == 0)
            throw ConversionError(QStringLiteral("the frame size %1x%2 is larger than the sheet (%3x%4)%5")
                                      .arg(frame.width())
                                      .arg(frame.height())
                                      .arg(image.width())
                                      .arg(image.height())
                                      .arg(grid.offset.isNull() && grid.spacing.isNull()
                                              ? QString()
                                              : QStringLiteral(" after its offset and spacing"))
                                      .toStdString());
        // The frames' own area: each frame exactly the size given.
        const QRect used(QPoint(0, 0), grid.cell_rect(rows * cols - 1, frame).bottomRight());
        if (const QString dropped = dropped_words(image.size(), used.size()); !dropped.isEmpty())
            *remark = QStringLiteral(" (%1)").arg(dropped);
        image = view_of(image, used);
    } else {
        const GridFinding finding = find_grid(image);
        const std::optional<GridCount>& grid = finding.grid;
        if (!grid)
            throw NoSureGrid(finding, image.size());
        rows = asked.rows_auto ? grid->rows : rows;
        cols = asked.cols_auto ? grid->cols : cols;
        // Where detection placed the cells, unless the job says.
        if (job.process.offset.isNull() && job.process.spacing.isNull()) {
            placed.offset = grid->offset;
            placed.spacing = grid->spacing;
            // Frames that end before the sheet does: their area alone, along
            // each axis detection counted.
            const QSize area = frames_area(*grid, image.size());
            if (area != image.size()) {
                const QSize used(
                    asked.cols_auto ? area.width() : image.width(), asked.rows_auto ? area.height() : image.height());
                *remark = QStringLiteral(" (empty: %1)").arg(dropped_words(image.size(), used));
                image = view_of(image, QRect(QPoint(0, 0), used));
            }
        }
        // The counts known at last: the frames, the strip and the files.
        if (rows <= image.height() && cols <= image.width()) {
            const QSize frame = job.process.resize_target.value_or(QSize(image.width() / cols, image.height() / rows));
            SpriteLogic::check_memory(
                SpriteLogic::planned_bytes(image.size(), std::max(1, image.depth() / 8), rows, cols, placed)
                + plan.working_bytes(qint64{rows} * cols, frame));
        }
    }
    cut.frames = SpriteLogic::prepare_frames(image, rows, cols, placed, &cut.origin);
    cut.origin.set_notes(std::move(notes));
    return cut;
}

// Frames too large for an output (a GIF's 65,535 pixels a side) are refused
// from the sheet's header, before anything is decoded.
void refuse_frames_too_large(const SheetJob& job, const ExportPlan& plan)
{
    // A trim may bring the frames within bounds: then the cut frames are judged.
    if (job.process.trim_padding && !job.process.resize_target)
        return;
    QSize frame;
    if (job.process.resize_target) {
        frame = *job.process.resize_target;
    } else if (job.grid.frame_size) {
        frame = *job.grid.frame_size;
    } else {
        int bytes_per_pixel = 4;
        const QSize size = declared_sheet_size(job.sheet, &bytes_per_pixel);
        if (!size.isValid() || detects(job.grid) || job.grid.rows < 1 || job.grid.cols < 1)
            return; // known only after decoding
        frame = QSize(size.width() / job.grid.cols, size.height() / job.grid.rows);
    }
    plan.check_frame_size(frame);
}

// Refuses, before anything is decoded, a conversion whose sheet, frames,
// strip and files would need more memory than the limit. Counts found only
// by detection are checked as soon as they are known.
void check_memory_before_decoding(const SheetJob& job, const ExportPlan& plan)
{
    if (detects(job.grid))
        return;
    int bytes_per_pixel = 4;
    const QSize size = declared_sheet_size(job.sheet, &bytes_per_pixel);
    if (!size.isValid())
        return;
    int rows = job.grid.rows;
    int cols = job.grid.cols;
    if (job.grid.frame_size) {
        const GridLayout grid
            = GridLayout::fitting(size, *job.grid.frame_size, job.process.offset, job.process.spacing);
        rows = grid.rows;
        cols = grid.cols;
    }
    if (rows < 1 || cols < 1 || rows > size.height() || cols > size.width())
        return; // refused for its grid in a moment
    const QSize frame = job.process.resize_target.value_or(QSize(size.width() / cols, size.height() / rows));
    SpriteLogic::check_memory(SpriteLogic::planned_bytes(size, bytes_per_pixel, rows, cols, job.process)
        + plan.working_bytes(qint64{rows} * cols, frame));
}

} // namespace

NoSureGrid::NoSureGrid(GridFinding finding, QSize sheet)
    : ConversionError("no regular grid found"), finding_(std::move(finding)), sheet_(sheet)
{ }

NarrowerThanAFrame::NarrowerThanAFrame(const StripLayoutOptions& layout, QSize frame)
    : ConversionError("the strip's most width is narrower than one frame"), layout_(layout), frame_(frame)
{ }

void set_job_memory_limit(qint64 bytes)
{
    SpriteLogic::set_memory_limit(bytes);
}

void check_detection_memory(const QString& path)
{
    int bytes_per_pixel = 4;
    const QSize size = declared_sheet_size(path, &bytes_per_pixel);
    if (size.isValid())
        SpriteLogic::check_memory(qint64{size.width()} * size.height() * bytes_per_pixel + detection_bytes(size));
}

SheetGrid detect_sheet_grid(const QString& path)
{
    check_detection_memory(path);
    const QImage image = read_sheet(path);
    return {find_grid(image), image.size()};
}

std::optional<QByteArray> image_format_of(const QString& path)
{
    return writable_format(path);
}

std::vector<ExportPlan> plans_of(const SheetJob& job, int rows)
{
    std::vector<ExportPlan> plans;
    if (!job.split_rows) {
        plans.push_back(plan_of(job, 0));
        return plans;
    }
    for (int row = 1; row <= rows; ++row)
        plans.push_back(plan_of(job, row));
    return plans;
}

SheetJobReport run_sheet_job(const SheetJob& job, JobMonitor* monitor)
{
    SheetJobReport report;
    const ExportPlan whole = plan_of(job, 0);
    // Before any work: no output of a sheet may replace the sheet itself.
    whole.refuse_replacing_the_sheet();
    CutSheet cut;
    if (job.cut) {
        cut = *job.cut;
    } else {
        refuse_frames_too_large(job, whole);
        check_memory_before_decoding(job, whole);
        cut = cut_sheet(job, whole, &report.remark);
    }
    if (cut.frames.empty())
        throw InputError(ErrorKind::no_frames);
    report.warnings = cut.origin.notes().warnings;
    report.frames = static_cast<int>(cut.frames.size());
    const QSize frame = cut.frames.front().size();
    if (!StripLayout::fits(frame, job.layout))
        throw NarrowerThanAFrame(job.layout, frame);
    // A strip a row is as wide as the sheet's rows are long.
    const int cols = std::max(1, cut.origin.columns());
    const int rows = (report.frames + cols - 1) / cols;
    const StripLayout layout(frame, job.split_rows ? std::min(cols, report.frames) : report.frames, job.layout);
    report.strip_size = QSize(layout.width(), layout.height());
    report.plans = plans_of(job, rows);
    report.strips = static_cast<int>(report.plans.size());
    const auto source_of
        = [&](const FrameList& frames, const StripOrigin& origin, const QString& named, const ExportPlan& plan) {
              return ExportSource{.frames = frames,
                  .origin = origin,
                  .sheet = named,
                  .timing = job.timing,
                  .strip_format
                  = job.strip_format.isEmpty() ? writable_format(plan.strip_path()).value_or("png") : job.strip_format,
                  .dither = job.dither,
                  .encoder_threads = job.encoder_threads,
                  .row_tags = job.row_tags && !job.split_rows, // a row's own strip is one row
                  .layout = job.layout,
                  .monitor = monitor};
          };
    for (const ExportPlan& plan : report.plans) {
        plan.refuse_replacing_the_sheet(); // a row's own names too, before any is encoded
        plan.check_frame_size(frame);
    }
    if (!job.split_rows) {
        const std::vector<QByteArray> files = whole.encode(source_of(cut.frames, cut.origin, job.sheet, whole));
        checkpoint(monitor, conversion_stage::encoding, 1, 1); // the last moment to stop: nothing is written yet
        cut = {}; // the sheet's memory goes before the files are written
        report.written = whole.write(files);
        return report;
    }
    // A strip a row, each with its own files; the trim box is the whole
    // sheet's, so the rows stay aligned with each other. All are encoded
    // before any is written, and the rows' files are written as one set, so
    // that a stop or a failed write leaves none.
    std::vector<FileBytes> set;
    QStringList written;
    for (int r = 0; r < rows; ++r) {
        const ExportPlan& plan = report.plans[static_cast<size_t>(r)];
        const std::vector<QByteArray> files
            = plan.encode(source_of(row_of(cut.frames, cols, r), cut.origin.row(r), of_row(job.sheet, r + 1), plan));
        for (size_t i = 0; i < files.size(); ++i) {
            set.push_back({plan.outputs()[i].path, files[i]});
            written << plan.outputs()[i].path;
        }
    }
    checkpoint(monitor, conversion_stage::encoding, 1, 1);
    write_files_atomically(set);
    report.written = written.join(QStringLiteral(", "));
    return report;
}

} // namespace sprite
