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
#include <memory>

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
    write_files_atomically({{path, bytes}});
}

void write_files_atomically(const std::vector<FileBytes>& files)
{
    // Encoded in memory first, so every byte that reaches the disk goes in one
    // checked write: a final buffered write that fails (a full disk) is not
    // reported by the commit alone, which would then replace the old file
    // with a truncated one. A file not committed is discarded with its QSaveFile.
    // The new file takes the old one's name by a rename, which would replace a
    // read-only file behind the user's back; its mode bits count even for root.
    for (const FileBytes& file : files) {
        const QFileInfo existing(file.path);
        if (existing.exists() && !existing.isDir()
            && (!existing.isWritable() || !(existing.permissions() & QFileDevice::WriteOwner)))
            fail(file.path, QStringLiteral("the file is read-only"));
    }
    std::vector<std::unique_ptr<QSaveFile>> staged;
    for (const auto& [path, bytes] : files) {
        auto& file = *staged.emplace_back(std::make_unique<QSaveFile>(path));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            fail(path, file.errorString());
        errno = 0;
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            // The system's reason ("No space left on device"); Qt's own text here is "Unknown error".
            const QString reason = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file.errorString();
            fail(path, reason);
        }
    }
    QStringList written;
    for (size_t i = 0; i < staged.size(); ++i) {
        if (!staged[i]->commit()) {
            const QString& path = files[i].path;
            const QString reason = staged[i]->errorString();
            if (written.isEmpty())
                fail(path, reason);
            // Say what did land, so nobody takes the run for a total loss.
            fail(path, QStringLiteral("%1 (written: %2)").arg(reason, written.join(QStringLiteral(", "))));
        }
        written << files[i].path;
    }
}

} // namespace sprite
