// sprite-strip's work on one sheet: convert, encode, write, and say why a sheet failed.

#include "sheet_converter.h"

#include "codecs/image_file_writer.h"
#include "codecs/sheet_reader.h"
#include "conversion/grid_detection.h"
#include "conversion/grid_layout.h"
#include "export/export_plan.h"
#include "export/strip_naming.h"
#include "export/texture_limit.h"
#include "image/core_errors.h"
#include "image/image_view.h"

#include <QDir>
#include <QFileInfo>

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

// A grid as --detect states it: counts and frame size, and the offset and
// spacing (both numbers) when either is not 0.
QString grid_words(const GridCount& grid, QSize sheet)
{
    const QSize frame = cell_size(grid, sheet);
    QString words = QStringLiteral("%1 rows x %2 columns, frames %3x%4 px")
                        .arg(grid.rows)
                        .arg(grid.cols)
                        .arg(frame.width())
                        .arg(frame.height());
    if (!grid.offset.isNull())
        words += QStringLiteral(", offset %1,%2 px").arg(grid.offset.x()).arg(grid.offset.y());
    if (!grid.spacing.isNull())
        words += QStringLiteral(", spacing %1,%2 px").arg(grid.spacing.width()).arg(grid.spacing.height());
    return words;
}

QString confidence_words(double confidence)
{
    return QStringLiteral("confidence %1").arg(confidence, 0, 'f', 2);
}

// Why no grid is given, and what would have been guessed.
QString doubt_words(const GridFinding& finding, QSize sheet)
{
    QString why;
    switch (finding.doubt) {
    case GridDoubt::none:
    case GridDoubt::no_grid:
        why = QStringLiteral("no cuts part the frames and nothing repeats at a regular pitch");
        break;
    case GridDoubt::finer:
        why = QStringLiteral("half the pitch fits as well");
        break;
    case GridDoubt::coarser:
        why = QStringLiteral("twice the pitch fits as well");
        break;
    case GridDoubt::pitch:
        why = QStringLiteral("a pitch a pixel or two off fits as well");
        if (const QSize apart = finding.figures_pitch; !apart.isNull()) {
            QStringList axes;
            if (apart.width() > 0)
                axes << QStringLiteral("%1 px across").arg(apart.width());
            if (apart.height() > 0)
                axes << QStringLiteral("%1 px down").arg(apart.height());
            why = QStringLiteral("the figures repeat every %1, which rows and columns cannot place on this sheet "
                                 "(--frame-size with --offset and --spacing can)")
                      .arg(axes.join(QStringLiteral(" and ")));
        }
        break;
    case GridDoubt::placement:
        why = QStringLiteral("the cells shifted a pixel or two fit as well");
        break;
    case GridDoubt::empty_end:
        why = QStringLiteral("the last cells are empty: the frames end before the sheet does (see --frame-size)");
        break;
    }
    if (finding.guess)
        why += QStringLiteral(" (best guess %1, %2)")
                   .arg(grid_words(*finding.guess, sheet), confidence_words(finding.confidence));
    return why;
}

// Every file a sheet's conversion writes: the strip, then what the options add.
// Every file a sheet's conversion writes: the strip, then what the options
// add. With `row` (from 1), those of that row's strip alone.
ExportPlan plan_of(const QString& sheet, const CliOptions& options, int row = 0)
{
    const QString named = of_row(sheet, row); // what default names follow
    const QString strip = options.output.isEmpty() ? default_output_path(output_kind(OutputId::strip), named)
                                                   : of_row(options.output, row);
    std::vector<PlannedOutput> files{{OutputId::strip, strip}};
    for (const auto& [kind, asked] : options.outputs)
        files.push_back({kind,
            asked == QLatin1String("-") ? default_output_path(output_kind(kind), named, strip) : of_row(asked, row)});
    return ExportPlan(sheet, std::move(files));
}

// The plans of a sheet: one, or one a row with --split rows (as many rows as
// -r gives; detected counts are known only once the sheet is read).
std::vector<ExportPlan> plans_of(const QString& sheet, const CliOptions& options, int rows)
{
    std::vector<ExportPlan> plans;
    if (!options.split_rows) {
        plans.push_back(plan_of(sheet, options));
        return plans;
    }
    for (int row = 1; row <= rows; ++row)
        plans.push_back(plan_of(sheet, options, row));
    return plans;
}

// The frames the options ask for, and what the line says of the grid: the
// counts given, detected ("auto"), or as many frames of --frame-size as fit.
struct CutFrames {
    FrameList frames;
    StripOrigin origin;
    QString remark;
};

CutFrames cut_frames(const QString& sheet, const CliOptions& options, const ExportPlan& plan)
{
    CutFrames cut;
    if (!options.rows_auto && !options.cols_auto && !options.frame_size) {
        cut.frames = SpriteLogic::prepare_frames(sheet, options.rows, options.cols, options.process, &cut.origin);
        return cut;
    }
    if (options.rows_auto || options.cols_auto)
        check_detection_memory(sheet);
    SheetNotes notes;
    QImage image = read_sheet(sheet, nullptr, &notes);
    int rows = options.rows;
    int cols = options.cols;
    ProcessOptions placed = options.process;
    QString remark;
    if (options.frame_size) {
        const QSize frame = *options.frame_size;
        const GridLayout grid
            = GridLayout::fitting(image.size(), frame, options.process.offset, options.process.spacing);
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
            remark = QStringLiteral(" (%1)").arg(dropped);
        image = view_of(image, used);
    } else {
        const GridFinding finding = find_grid(image);
        const std::optional<GridCount>& grid = finding.grid;
        if (!grid)
            throw ConversionError(QStringLiteral("no regular grid found: %1; give the rows and columns (-r, -c)")
                                      .arg(doubt_words(finding, image.size()))
                                      .toStdString());
        rows = options.rows_auto ? grid->rows : rows;
        cols = options.cols_auto ? grid->cols : cols;
        // Where detection placed the cells, unless the command line says.
        if (options.process.offset.isNull() && options.process.spacing.isNull()) {
            placed.offset = grid->offset;
            placed.spacing = grid->spacing;
            // Frames that end before the sheet does: their area alone, along
            // each axis detection counted.
            const QSize area = frames_area(*grid, image.size());
            if (area != image.size()) {
                const QSize used(options.cols_auto ? area.width() : image.width(),
                    options.rows_auto ? area.height() : image.height());
                remark = QStringLiteral(" (empty: %1)").arg(dropped_words(image.size(), used));
                image = view_of(image, QRect(QPoint(0, 0), used));
            }
        }
        // The counts known at last: the frames, the strip and the files.
        if (rows <= image.height() && cols <= image.width()) {
            const QSize frame
                = options.process.resize_target.value_or(QSize(image.width() / cols, image.height() / rows));
            SpriteLogic::check_memory(
                SpriteLogic::planned_bytes(image.size(), std::max(1, image.depth() / 8), rows, cols, placed)
                + plan.working_bytes(qint64{rows} * cols, frame));
        }
    }
    cut.frames = SpriteLogic::prepare_frames(image, rows, cols, placed, &cut.origin);
    cut.origin.set_notes(std::move(notes));
    cut.remark = remark;
    return cut;
}

// Frames too large for an output (a GIF's 65,535 pixels a side) are refused
// from the sheet's header, before anything is decoded.
void refuse_frames_too_large(const QString& sheet, const CliOptions& options, const ExportPlan& plan)
{
    // A trim may bring the frames within bounds: then the encoder judges.
    if (options.process.trim_padding && !options.process.resize_target)
        return;
    QSize frame;
    if (options.process.resize_target) {
        frame = *options.process.resize_target;
    } else if (options.frame_size) {
        frame = *options.frame_size;
    } else {
        int bytes_per_pixel = 4;
        const QSize size = declared_sheet_size(sheet, &bytes_per_pixel);
        if (!size.isValid() || options.rows_auto || options.cols_auto)
            return; // known only after decoding: the encoder refuses it then
        frame = QSize(size.width() / options.cols, size.height() / options.rows);
    }
    plan.check_frame_size(frame);
}

// Refuses, before anything is decoded, a conversion whose sheet, frames,
// strip and files would need more memory than the limit. Counts found only
// by detection are checked as soon as they are known (check_found_grid).
void check_memory_before_decoding(const QString& sheet, const CliOptions& options, const ExportPlan& plan)
{
    if (options.rows_auto || options.cols_auto)
        return;
    int bytes_per_pixel = 4;
    const QSize size = declared_sheet_size(sheet, &bytes_per_pixel);
    if (!size.isValid())
        return;
    int rows = options.rows;
    int cols = options.cols;
    if (options.frame_size) {
        const GridLayout grid
            = GridLayout::fitting(size, *options.frame_size, options.process.offset, options.process.spacing);
        rows = grid.rows;
        cols = grid.cols;
    }
    if (rows < 1 || cols < 1 || rows > size.height() || cols > size.width())
        return; // refused for its grid in a moment
    const QSize frame = options.process.resize_target.value_or(QSize(size.width() / cols, size.height() / rows));
    SpriteLogic::check_memory(SpriteLogic::planned_bytes(size, bytes_per_pixel, rows, cols, options.process)
        + plan.working_bytes(qint64{rows} * cols, frame));
}

} // namespace

QString detect_line(const QString& sheet, bool* found)
{
    check_detection_memory(sheet);
    const QImage image = read_sheet(sheet);
    const GridFinding finding = find_grid(image);
    *found = finding.grid.has_value();
    if (!finding.grid)
        return QStringLiteral("%1: no regular grid found: %2").arg(sheet, doubt_words(finding, image.size()));
    return QStringLiteral("%1: %2, %3")
        .arg(sheet, grid_words(*finding.grid, image.size()), confidence_words(finding.confidence));
}

QString find_output_clash(const CliOptions& options)
{
    std::vector<ExportPlan> plans;
    const int rows = options.rows_auto || options.frame_size ? 1 : options.rows;
    for (const QString& sheet : options.sheets)
        for (ExportPlan& plan : plans_of(sheet, options, rows))
            plans.push_back(std::move(plan));
    return find_output_clash(plans);
}

QString convert_sheet(const QString& sheet, const CliOptions& options, int encoder_threads, QStringList* warnings)
{
    const ExportPlan plan = plan_of(sheet, options);
    // Before any work: no output of a sheet may replace the sheet itself.
    plan.refuse_replacing_the_sheet();
    refuse_frames_too_large(sheet, options, plan);
    check_memory_before_decoding(sheet, options, plan);
    CutFrames cut = cut_frames(sheet, options, plan);
    if (warnings)
        *warnings = cut.origin.notes().warnings;
    const int count = static_cast<int>(cut.frames.size());
    const QSize frame = cut.frames.front().size();
    if (!StripLayout::fits(frame, options.layout))
        throw ConversionError(narrower_than_a_frame(options.layout, frame).toStdString());
    // A strip a row is as wide as the sheet's rows are long.
    const int cols = cut.origin.columns();
    const StripLayout layout(frame, options.split_rows ? std::min(cols, count) : count, options.layout);
    if (const QString wide = wide_strip_warning(layout.width(), QStringLiteral("try --max-width"));
        warnings && !wide.isEmpty())
        *warnings << wide;
    // A name whose extension names no format we write gets a PNG file.
    const auto source_of
        = [&](const FrameList& frames, const StripOrigin& origin, const QString& named, const ExportPlan& of) {
              return ExportSource{.frames = frames,
                  .origin = origin,
                  .sheet = named,
                  .timing = options.timing,
                  .strip_format = writable_format(of.strip_path()).value_or("png"),
                  .dither = options.dither,
                  .encoder_threads = encoder_threads,
                  .row_tags = options.row_tags && !options.split_rows, // a row's own strip is one row
                  .layout = options.layout};
          };
    QString written;
    if (!options.split_rows) {
        const std::vector<QByteArray> files = plan.encode(source_of(cut.frames, cut.origin, sheet, plan));
        cut.frames.clear(); // the sheet's memory goes before the files are written
        written = plan.write(files);
    } else {
        // A strip a row, each with its own files; the trim box is the whole
        // sheet's, so the rows stay aligned with each other.
        const std::vector<ExportPlan> rows = plans_of(sheet, options, (count + cols - 1) / cols);
        for (size_t r = 0; r < rows.size(); ++r) {
            rows[r].refuse_replacing_the_sheet();
            const QString row_written = rows[r].write(rows[r].encode(source_of(row_of(cut.frames, cols, int(r)),
                cut.origin.row(static_cast<int>(r)), of_row(sheet, static_cast<int>(r) + 1), rows[r])));
            written += (written.isEmpty() ? QString() : QStringLiteral(", ")) + row_written;
        }
    }
    if (options.split_rows)
        return QStringLiteral("%1: %2 frames, %3 strips of %4x%5 px -> %6%7")
            .arg(sheet, QString::number(count), QString::number((count + cols - 1) / cols),
                QString::number(layout.width()), QString::number(layout.height()), written, cut.remark);
    return QStringLiteral("%1: %2 frames, %3x%4 px -> %5%6")
        .arg(sheet, QString::number(count), QString::number(layout.width()), QString::number(layout.height()), written,
            cut.remark);
}

QString describe_failure(const std::exception& failure, const QString& sheet, const QStringList& details)
{
    QString text = QString::fromUtf8(failure.what());
    if (const auto* input = dynamic_cast<const InputError*>(&failure)) {
        switch (input->kind()) {
        case ErrorKind::grid_not_positive:
            text = QStringLiteral("rows and columns must be 1 or more");
            break;
        case ErrorKind::resize_not_positive:
            text = QStringLiteral("the resize size must be 1 x 1 or more");
            break;
        case ErrorKind::grid_finer_than_sheet:
            text = QStringLiteral("the grid is finer than the sheet: it has more rows or columns than pixels");
            break;
        case ErrorKind::no_frames:
            text = QStringLiteral("no frames could be cut");
            break;
        case ErrorKind::over_memory_limit:
            text = QString::fromStdString(input->detail()) + QStringLiteral(" (see --memory-limit)");
            break;
        case ErrorKind::strip_too_large:
        case ErrorKind::no_whole_cell:
            text = QString::fromStdString(input->detail());
            break;
        case ErrorKind::other: // the core's own words
        case ErrorKind::not_found:
        case ErrorKind::is_folder:
        case ErrorKind::not_readable:
        case ErrorKind::not_an_image:
        case ErrorKind::damaged:
        case ErrorKind::cut_short:
        case ErrorKind::out_of_memory:
        case ErrorKind::write_failed:
            break;
        }
    } else if (const auto* conversion = dynamic_cast<const ConversionError*>(&failure)) {
        // The core's description is "path: reason"; the sheet is named already.
        const QString named = sheet + QStringLiteral(": ");
        const QString reason = text.startsWith(named) ? text.mid(named.size()) : text;
        switch (conversion->kind()) {
        case ErrorKind::not_an_image:
            text = QStringLiteral("not an image in a format this tool reads");
            break;
        case ErrorKind::damaged:
            text = QStringLiteral("the image is damaged or cut short, or not an image (%1)").arg(reason);
            break;
        case ErrorKind::not_found:
        case ErrorKind::is_folder:
        case ErrorKind::not_readable:
        case ErrorKind::strip_too_large:
        case ErrorKind::cut_short:
            text = reason;
            break;
        case ErrorKind::other: // the core's description says it best
        case ErrorKind::grid_not_positive:
        case ErrorKind::resize_not_positive:
        case ErrorKind::grid_finer_than_sheet:
        case ErrorKind::no_whole_cell:
        case ErrorKind::no_frames:
        case ErrorKind::over_memory_limit:
        case ErrorKind::out_of_memory:
        case ErrorKind::write_failed:
            break;
        }
    }
    if (!details.isEmpty())
        text += QStringLiteral(" [%1]").arg(details.join(QStringLiteral("; ")));
    return text;
}

} // namespace sprite
