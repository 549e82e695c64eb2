#include "sheet_converter.h"

#include "conversion/conversion_errors.h"
#include "conversion/image_file_writer.h"
#include "conversion/strip_naming.h"

#include <QFileInfo>

namespace sprite {
namespace {

bool same_file(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString convert_sheet(const QString& sheet, const CliOptions& options)
{
    const QString output = options.output.isEmpty() ? default_strip_path(sheet) : options.output;
    if (same_file(sheet, output))
        throw ConversionError(QStringLiteral("%1: refusing to overwrite the sheet itself").arg(output).toStdString());

    ProcessResult result = SpriteLogic::process_image(
        sheet, options.rows, options.cols, options.resize, options.trim, options.transparency);
    // The frames are not needed for the file; free them before encoding.
    result.frames.clear();
    result.frames.shrink_to_fit();
    write_image_atomically(result.strip_img, output);
    return QStringLiteral("%1: %2 frames, %3x%4 px -> %5")
        .arg(sheet, QString::number(result.count), QString::number(result.strip_img.width()),
            QString::number(result.strip_img.height()), output);
}

} // namespace sprite
