/*
 * Encodes an image straight into a QSaveFile, so the bytes reach the target only at commit. The
 * open, encode and commit steps all report failure through one throwing helper.
 */
#include "image_file_writer.h"

#include "conversion_errors.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace sprite {
namespace {

QByteArray format_for(const QString& path)
{
    // "Walk.PNG" gives "png"; a path without a suffix gives an empty one, which falls back to png.
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    return QImageWriter::supportedImageFormats().contains(suffix) ? suffix : QByteArray("png");
}

[[noreturn]] void fail(const QString& path, const QString& reason)
{
    throw ConversionError(QStringLiteral("%1: %2").arg(path, reason).toStdString(), ErrorKind::write_failed);
}

} // namespace

void write_image_atomically(const QImage& image, const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(path, file.errorString());
    QImageWriter writer(&file, format_for(path));
    if (!writer.write(image)) {
        file.cancelWriting();
        fail(path, writer.errorString());
    }
    if (!file.commit())
        fail(path, file.errorString());
}

} // namespace sprite
