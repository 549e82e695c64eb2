#include "sheet_reader.h"

#include "conversion_errors.h"
#include "image_allocation.h"

#include <QImageReader>

namespace sprite {
namespace {

// Qt refuses images over 256 MB by default; a 16384 x 16384 RGBA sheet
// needs 1 GiB.
constexpr int kDecodeLimitMegabytes = 4096;

} // namespace

QImage read_sheet(const QString& path)
{
    static const bool limit_raised = (QImageReader::setAllocationLimit(kDecodeLimitMegabytes), true);
    Q_UNUSED(limit_raised);
    QImageReader reader(path);
    // Decoding into a buffer of ours lets a large sheet sit on huge pages;
    // the reader replaces it if the size or format turns out otherwise.
    QImage sheet;
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (size.isValid() && format != QImage::Format_Invalid) {
        const qint64 bytes = qint64{size.width()} * size.height() * QImage::toPixelFormat(format).bitsPerPixel() / 8;
        if (bytes <= qint64{kDecodeLimitMegabytes} << 20)
            sheet = allocate_image(size, format);
    }
    if (!reader.read(&sheet))
        throw ConversionError(QStringLiteral("%1: %2").arg(path, reader.errorString()).toStdString());
    return sheet;
}

} // namespace sprite
