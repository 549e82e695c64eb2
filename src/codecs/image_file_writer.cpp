// Strip files: the format a name asks for, encoding, and writing that replaces a file only whole.

#include "image_file_writer.h"

#include "image/core_errors.h"
#include "image/strip_rows.h"
#include "png_encoder.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace sprite {
namespace {

[[noreturn]] void fail(const QString& path, const QString& reason, ErrorKind kind = ErrorKind::write_failed)
{
    throw ConversionError(QStringLiteral("%1: %2").arg(path, reason).toStdString(), kind);
}

} // namespace

std::optional<QByteArray> writable_format(const QString& path)
{
    const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
    if (suffix.isEmpty() || !QImageWriter::supportedImageFormats().contains(suffix))
        return std::nullopt;
    return suffix;
}

QByteArray encode_png(const StripRows& rows, const QString& path, int threads, const PngChunkList& colour)
{
    try {
        return PngEncoder(threads).encode(rows, colour);
    } catch (const ConversionError& e) {
        fail(path, QString::fromUtf8(e.what()), e.kind());
    }
}

QByteArray encode_image(const QImage& image, const QByteArray& format, const QString& path, const PngChunkList& colour)
{
    if (format == "png")
        return encode_png(StripRows(image), path, 0, colour);
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, format);
    if (!writer.write(image))
        fail(path, writer.errorString());
    return encoded.data();
}

void write_image_atomically(
    const QImage& image, const QString& path, const QByteArray& format, const PngChunkList& colour)
{
    write_file_atomically(encode_image(image, format, path, colour), path);
}

void write_file_atomically(const QByteArray& bytes, const QString& path)
{
    // Encoded in memory first, so every byte that reaches the disk goes in one
    // checked write: a final buffered write that fails (a full disk) is not
    // reported by the commit alone, which would then replace the old file
    // with a truncated one.

    // The new file takes the old one's name by a rename, which would replace a
    // read-only file behind the user's back; its mode bits count even for root.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isDir()
        && (!existing.isWritable() || !(existing.permissions() & QFileDevice::WriteOwner)))
        fail(path, QStringLiteral("the file is read-only"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(path, file.errorString());
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // The system's reason ("No space left on device"); Qt's own text here is "Unknown error".
        const QString reason = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
        file.cancelWriting();
        fail(path, reason);
    }
    if (!file.commit())
        fail(path, file.errorString());
}

} // namespace sprite
