// sprite-strip's work on one sheet: convert, encode, write, and say why a sheet failed.

#include "sheet_converter.h"

#include "export/sheet_job.h"
#include "export/texture_limit.h"
#include "image/core_errors.h"

namespace sprite {
namespace {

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
    // There is no default case: a doubt without a case of its own would leave the reason empty. A
    // finding marked none shares the words of no_grid, so a missing grid is still explained.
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
        // An axis whose pitch is 0 is left out, and with both at 0 the plain words above stand. A
        // pitch of 48 by 0 reads "repeat every 48 px across", one of 48 by 40 "repeat every 48 px
        // across and 40 px down".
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
    // The guess follows whichever reason was chosen, as in "half the pitch fits as well (best
    // guess 2 rows x 4 columns, frames 32x32 px, confidence 0.41)".
    if (finding.guess)
        why += QStringLiteral(" (best guess %1, %2)")
                   .arg(grid_words(*finding.guess, sheet), confidence_words(finding.confidence));
    return why;
}

// The job the options ask of one sheet.
SheetJob job_of(const QString& sheet, const CliOptions& options, int encoder_threads = 0)
{
    // The clash check and the conversion both build their jobs here, so an option that changes
    // where files go reaches both. The check leaves encoder_threads at its default, as it encodes
    // nothing.
    SheetJob job{.sheet = sheet,
        .grid = {.rows = options.rows,
            .cols = options.cols,
            .rows_auto = options.rows_auto,
            .cols_auto = options.cols_auto,
            .frame_size = options.frame_size},
        .process = options.process,
        .layout = options.layout,
        .timing = options.timing,
        .split_rows = options.split_rows,
        .row_tags = options.row_tags,
        .dither = options.dither,
        .encoder_threads = encoder_threads};
    job.outputs.push_back({OutputId::strip, options.output});
    // The "-" that asks for a default name becomes an empty path, the same form the strip's path
    // has when no output was given.
    for (const auto& [kind, asked] : options.outputs)
        job.outputs.push_back({kind, asked == QLatin1String("-") ? QString() : asked});
    return job;
}

} // namespace

// The flag is set before either return, but stays untouched when reading the sheet throws, so the
// caller has to give it a starting value.
QString detect_line(const QString& sheet, bool* found)
{
    const SheetGrid detected = detect_sheet_grid(sheet);
    const GridFinding& finding = detected.finding;
    *found = finding.grid.has_value();
    if (!finding.grid)
        return QStringLiteral("%1: no regular grid found: %2").arg(sheet, doubt_words(finding, detected.sheet));
    return QStringLiteral("%1: %2, %3")
        .arg(sheet, grid_words(*finding.grid, detected.sheet), confidence_words(finding.confidence));
}

// Builds the plans of every sheet into one list before comparing, since a clash can lie between
// any two sheets of the run and not just within one.
QString find_output_clash(const CliOptions& options)
{
    std::vector<ExportPlan> plans;
    // With automatic rows or a frame size the row count depends on the sheet, which has not been
    // read yet, so the plans are made for one row. With "-r 4" and no frame size they are made for
    // 4.
    const int rows = options.rows_auto || options.frame_size ? 1 : options.rows;
    for (const QString& sheet : options.sheets)
        for (ExportPlan& plan : plans_of(job_of(sheet, options), rows))
            plans.push_back(std::move(plan));
    // This is not recursion: the argument is a list of plans, which selects the overload that
    // compares them.
    return find_output_clash(plans);
}

// The job runs first and may throw, in which case the warnings list is left as it was. On success
// its old content is replaced, not added to.
QString convert_sheet(const QString& sheet, const CliOptions& options, int encoder_threads, QStringList* warnings)
{
    const SheetJobReport report = run_sheet_job(job_of(sheet, options, encoder_threads));
    if (warnings) {
        *warnings = report.warnings;
        // The job does not know the command line's options, so the hint to use --max-width is
        // passed in from here. An empty answer means that the width needs no warning.
        if (const QString wide = wide_strip_warning(report.strip_size.width(), QStringLiteral("try --max-width"));
            !wide.isEmpty())
            *warnings << wide;
    }
    const QString size = QStringLiteral("%1x%2 px").arg(report.strip_size.width()).arg(report.strip_size.height());
    // All values go into a single arg call, which takes strings only, hence the numbers made into
    // strings. Chained calls would search text already inserted, so a "%2" in a sheet's name would
    // be taken for a placeholder. The remark follows the written files with no space added between
    // them.
    if (options.split_rows)
        return QStringLiteral("%1: %2 frames, %3 strips of %4 -> %5%6")
            .arg(sheet, QString::number(report.frames), QString::number(report.strips), size, report.written,
                report.remark);
    return QStringLiteral("%1: %2 frames, %3 -> %4%5")
        .arg(sheet, QString::number(report.frames), size, report.written, report.remark);
}

QString failure_words(ErrorKind kind, const QString& said, const QString& sheet)
{
    // The core's description is "path: reason" where it names the sheet;
    // the line names the sheet already.
    const QString named = sheet + QStringLiteral(": ");
    // For the sheet "a.png", "a.png: file is empty" becomes "file is empty". Text that does not
    // begin with exactly this name and colon is kept whole.
    const QString reason = said.startsWith(named) ? said.mid(named.size()) : said;
    // Every kind is listed and there is no default, so a compiler that checks switches over enums
    // can point out a new kind here. Those that break share the fallback after the switch.
    switch (kind) {
    case ErrorKind::grid_not_positive:
        return QStringLiteral("rows and columns must be 1 or more");
    case ErrorKind::resize_not_positive:
        return QStringLiteral("the resize size must be 1 x 1 or more");
    case ErrorKind::grid_finer_than_sheet:
        return QStringLiteral("the grid is finer than the sheet: it has more rows or columns than pixels");
    case ErrorKind::no_frames:
        return reason.isEmpty() ? QStringLiteral("no frames could be cut") : reason;
    // The reason keeps the core's figures; only the option that raises the limit is added, as the
    // core's words serve other callers too.
    case ErrorKind::over_memory_limit:
        return reason + QStringLiteral(" (see --memory-limit)");
    case ErrorKind::not_an_image:
        return QStringLiteral("not an image in a format this tool reads");
    case ErrorKind::damaged:
        return QStringLiteral("the image is damaged or cut short, or not an image (%1)").arg(reason);
    case ErrorKind::no_whole_cell:
    case ErrorKind::strip_too_large:
    case ErrorKind::not_found:
    case ErrorKind::is_folder:
    case ErrorKind::not_readable:
    case ErrorKind::cut_short:
        return reason;
    case ErrorKind::other: // the core's own words say it best
    case ErrorKind::out_of_memory:
    case ErrorKind::write_failed:
        break;
    }
    // Guards against a line that ends after its colon when the failure brought no description.
    return reason.isEmpty() ? QStringLiteral("input error") : reason;
}

QString describe_failure(const std::exception& failure, const QString& sheet, const QStringList& details)
{
    // The text of what() is the answer for exception types not handled below, and also the
    // description passed on for a ConversionError. An InputError's words come from its detail
    // instead.
    QString text = QString::fromUtf8(failure.what());
    // The first matching type wins. The two failures that carry their own data, a doubtful grid
    // and a frame wider than the row, are tried before the general ones, which have only a kind
    // and a text.
    if (const auto* no_grid = dynamic_cast<const NoSureGrid*>(&failure)) {
        text = QStringLiteral("no regular grid found: %1; give the rows and columns (-r, -c)")
                   .arg(doubt_words(no_grid->finding(), no_grid->sheet()));
    } else if (const auto* narrow = dynamic_cast<const NarrowerThanAFrame*>(&failure)) {
        text = narrower_than_a_frame(narrow->layout(), narrow->frame());
    } else if (const auto* input = dynamic_cast<const InputError*>(&failure)) {
        text = failure_words(input->kind(), QString::fromStdString(input->detail()), sheet);
    } else if (const auto* conversion = dynamic_cast<const ConversionError*>(&failure)) {
        text = failure_words(conversion->kind(), text, sheet);
    }
    // Two messages are appended as " [first; second]", whichever branch chose the text.
    if (!details.isEmpty())
        text += QStringLiteral(" [%1]").arg(details.join(QStringLiteral("; ")));
    return text;
}

} // namespace sprite
