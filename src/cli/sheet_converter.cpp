// sprite-strip's work on one sheet: convert, encode, write, and say why a sheet failed.

#include "sheet_converter.h"

#include "codecs/apng_encoder.h"
#include "codecs/gif_encoder.h"
#include "codecs/image_file_writer.h"
#include "codecs/sheet_reader.h"
#include "conversion/grid_detection.h"
#include "export/frame_data.h"
#include "export/strip_naming.h"
#include "image/core_errors.h"
#include "image/image_view.h"
#include "image/strip_rows.h"

#include <QDir>
#include <QFileInfo>

#include <map>

namespace sprite {
namespace {

bool same_file(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// Where a path leads once links are resolved, for files that do not exist
// yet too: their folder resolved, then their name.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + u'/' + info.fileName();
}

QString output_path(const QString& sheet, const CliOptions& options)
{
    return options.output.isEmpty() ? default_strip_path(sheet) : options.output;
}

// A file a sheet's conversion writes, and what it is.
struct Output {
    QString kind;
    QString path;
};

// Every file a sheet's conversion writes: the strip, then what the options add.
std::vector<Output> outputs_of(const QString& sheet, const CliOptions& options)
{
    const QString strip = output_path(sheet, options);
    std::vector<Output> files{{QStringLiteral("strip"), strip}};
    if (options.json)
        files.push_back({QStringLiteral("frame data"), with_suffix(strip, QStringLiteral(".json"))});
    const auto animation = [&](const QString& asked, const char* suffix, const char* kind) {
        if (!asked.isEmpty())
            files.push_back(
                {QLatin1String(kind), asked == QLatin1String("-") ? with_suffix(sheet, QLatin1String(suffix)) : asked});
    };
    animation(options.apng, "_anim.png", "animated PNG");
    animation(options.gif, "_anim.gif", "GIF");
    return files;
}

// The frames the options ask for, and what the line says of the grid: the
// counts given, detected ("auto"), or as many frames of --frame-size as fit.
struct CutFrames {
    FrameList frames;
    StripOrigin origin;
    QString remark;
};

CutFrames cut_frames(const QString& sheet, const CliOptions& options)
{
    CutFrames cut;
    if (!options.rows_auto && !options.cols_auto && !options.frame_size) {
        cut.frames = SpriteLogic::prepare_frames(sheet, options.rows, options.cols, options.process, &cut.origin);
        return cut;
    }
    QImage image = read_sheet(sheet);
    int rows = options.rows;
    int cols = options.cols;
    QString remark;
    if (options.frame_size) {
        const QSize frame = *options.frame_size;
        rows = image.height() / frame.height();
        cols = image.width() / frame.width();
        if (rows == 0 || cols == 0)
            throw ConversionError(QStringLiteral("the frame size %1x%2 is larger than the sheet (%3x%4)")
                                      .arg(frame.width())
                                      .arg(frame.height())
                                      .arg(image.width())
                                      .arg(image.height())
                                      .toStdString());
        QStringList dropped;
        if (const int right = image.width() - cols * frame.width())
            dropped << QStringLiteral("%1 px dropped at the right").arg(right);
        if (const int bottom = image.height() - rows * frame.height())
            dropped << QStringLiteral("%1 px at the bottom").arg(bottom);
        if (!dropped.isEmpty())
            remark = QStringLiteral(" (%1)").arg(dropped.join(QStringLiteral(", ")));
        // Cut from the frames' own area, so each is exactly the size given.
        image = view_of(image, QRect(0, 0, cols * frame.width(), rows * frame.height()));
    } else {
        const std::optional<GridCount> grid = detect_grid(image);
        if (!grid)
            throw ConversionError("no regular grid found; give the rows and columns (-r, -c)");
        rows = options.rows_auto ? grid->rows : rows;
        cols = options.cols_auto ? grid->cols : cols;
    }
    cut.frames = SpriteLogic::prepare_frames(image, rows, cols, options.process, &cut.origin);
    cut.remark = remark;
    return cut;
}

// A GIF holds frames of at most 65,535 pixels a side: refused from the
// sheet's header, before anything is decoded (a trim only makes frames smaller).
void refuse_a_gif_too_large(const QString& sheet, const CliOptions& options)
{
    // A trim may bring the frames within a GIF's bounds: then the encoder judges.
    if (options.gif.isEmpty() || (options.process.trim_padding && !options.process.resize_target))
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
    GifEncoder::check_frame_size(frame);
}

} // namespace

QString detect_line(const QString& sheet, bool* found)
{
    const QImage image = read_sheet(sheet);
    const std::optional<GridCount> grid = detect_grid(image);
    *found = grid.has_value();
    if (!grid)
        return QStringLiteral("%1: no regular grid found").arg(sheet);
    return QStringLiteral("%1: %2 rows x %3 columns, frames %4x%5 px")
        .arg(sheet)
        .arg(grid->rows)
        .arg(grid->cols)
        .arg(image.width() / grid->cols)
        .arg(image.height() / grid->rows);
}

QString find_output_clash(const CliOptions& options)
{
    std::map<QString, QString> sheet_at;
    for (const QString& sheet : options.sheets)
        sheet_at.emplace(resolved(sheet), sheet);
    std::map<QString, QString> written_by;
    for (const QString& sheet : options.sheets) {
        std::map<QString, QString> own; // one sheet's outputs, each its own file
        for (const auto& [kind, output] : outputs_of(sheet, options)) {
            const QString at = resolved(output);
            if (const auto twice = own.find(at); twice != own.end())
                return QStringLiteral("the %1 and the %2 of %3 would both be %4")
                    .arg(twice->second, kind, sheet, output);
            own.emplace(at, kind);
            if (const auto other = written_by.find(at); other != written_by.end() && other->second != sheet)
                return QStringLiteral("%1 and %2 would both write %3").arg(other->second, sheet, output);
            written_by.emplace(at, sheet);
            if (const auto input = sheet_at.find(at); input != sheet_at.end() && input->second != sheet)
                return QStringLiteral("the %1 of %2 would replace %3, a sheet of this run")
                    .arg(kind, sheet, input->second);
        }
    }
    return {};
}

QString convert_sheet(const QString& sheet, const CliOptions& options, int encoder_threads)
{
    const QString output = output_path(sheet, options);
    // Before any work: no output of a sheet may replace the sheet itself.
    for (const auto& [kind, path] : outputs_of(sheet, options))
        if (same_file(sheet, path))
            throw ConversionError(QStringLiteral("%1: refusing to overwrite the sheet itself").arg(path).toStdString(),
                ErrorKind::write_failed);

    refuse_a_gif_too_large(sheet, options);
    CutFrames cut = cut_frames(sheet, options);
    FrameList& frames = cut.frames;
    const int count = static_cast<int>(frames.size());
    const QSize frame = frames.front().size();
    // A PNG strip is encoded straight from the frames, often views of the
    // decoded sheet: the strip itself is never assembled.
    // A name whose extension names no format we write gets a PNG file.
    const QByteArray format = writable_format(output).value_or("png");
    const QByteArray file = format == "png" ? encode_png(StripRows(frames), output, encoder_threads)
                                            : encode_image(SpriteLogic::lay_out_strip(frames), format, output);
    // The animation and the frame data come from the same frames.
    const QString animation
        = options.apng == QLatin1String("-") ? with_suffix(sheet, QStringLiteral("_anim.png")) : options.apng;
    QByteArray animation_file;
    if (!animation.isEmpty())
        animation_file = ApngEncoder(encoder_threads).encode(frames, options.timing);
    const QString gif_path
        = options.gif == QLatin1String("-") ? with_suffix(sheet, QStringLiteral("_anim.gif")) : options.gif;
    QByteArray gif_file;
    if (!gif_path.isEmpty())
        gif_file = GifEncoder::encode(frames, options.timing, options.dither);
    frames.clear(); // the sheet's memory goes before the files are written
    write_file_atomically(file, output);
    QString written = output;
    // After a good strip, a failure names the file that failed.
    const auto write_also = [&](const QByteArray& bytes, const QString& path) {
        try {
            write_file_atomically(bytes, path);
        } catch (const ConversionError& e) {
            // Say what did land, so nobody takes the run for a total loss.
            throw ConversionError(
                QStringLiteral("%1 (written: %2)").arg(QString::fromUtf8(e.what()), written).toStdString(), e.kind());
        }
        written += QStringLiteral(", ") + path;
    };
    if (options.json) {
        const QString data_path = with_suffix(output, QStringLiteral(".json"));
        const QString image = QFileInfo(data_path).absoluteDir().relativeFilePath(QFileInfo(output).absoluteFilePath());
        const std::string text = FrameData::of(cut.origin, file_stem(sheet), image, options.timing).json();
        write_also(QByteArray::fromStdString(text), data_path);
    }
    if (!animation.isEmpty())
        write_also(animation_file, animation);
    if (!gif_path.isEmpty())
        write_also(gif_file, gif_path);
    return QStringLiteral("%1: %2 frames, %3x%4 px -> %5%6")
        .arg(sheet, QString::number(count), QString::number(qint64{frame.width()} * count),
            QString::number(frame.height()), written, cut.remark);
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
            text = QString::fromStdString(input->detail());
            break;
        case ErrorKind::other: // the interface's own words
        case ErrorKind::not_found:
        case ErrorKind::is_folder:
        case ErrorKind::not_readable:
        case ErrorKind::not_an_image:
        case ErrorKind::damaged:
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
            text = reason;
            break;
        case ErrorKind::other: // the core's description says it best
        case ErrorKind::grid_not_positive:
        case ErrorKind::resize_not_positive:
        case ErrorKind::grid_finer_than_sheet:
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
