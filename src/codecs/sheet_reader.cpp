#include "sheet_reader.h"

#include "byte_order.h"
#include "cut_short_check.h"
#include "image/core_errors.h"
#include "image/image_allocation.h"
#include "jobs/job_monitor.h"
#include "png_decoder.h"
#include "reading_stage.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <limits>
#include <optional>

namespace sprite {
namespace {

// Qt refuses images over 256 MB by default; a 16384 x 16384 RGBA sheet
// needs 1 GiB. The limit follows the conversions' memory limit: some readers
// decode more than their header declares (a GIF's whole screen around a small
// first image), and only Qt's own limit stops them before they allocate.
std::atomic<int> g_decode_limit_megabytes{4096};

// Whether the file stores a greyscale image below 8 bits per sample, or in a
// BMP colour table that is exactly the grey ramp (two entries: black, white).
// Such sheets are greyscale, not palette images: black is empty for the trim
// and the frames are resized as greys.
bool stored_as_grey_levels(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(14 + 124 + 4 * 256);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return head.size() >= 26 && head.mid(12, 4) == "IHDR" && head[25] == 0 && quint8(head[24]) < 8;
    if (!head.startsWith("BM") || head.size() < 54)
        return false;
    const quint32 header_size = little_endian(head, 14, 4);
    const quint32 bits = little_endian(head, 28, 2);
    if (header_size < 40 || bits > 8)
        return false;
    quint32 colours = little_endian(head, 46, 4);
    if (colours == 0 || colours > (1u << bits))
        colours = 1u << bits;
    const qsizetype table = 14 + header_size;
    if (head.size() < table + 4 * qsizetype(colours))
        return false;
    for (quint32 i = 0; i < colours; ++i) {
        const int level = colours == 2 ? int(i) * 255 : int(i);
        for (int channel = 0; channel < 3; ++channel)
            if (quint8(head[table + 4 * i + channel]) != level)
                return false;
    }
    return true;
}

// Qt reads such sheets as palette images: two levels as Mono (white at
// index 0), more as Indexed8 over the ramp. Two levels keep their palette,
// with black moved to index 0 so that the index still decides and the frames
// keep being resized by nearest neighbour; more levels become Grayscale8.
// Transparent greys (a tRNS entry) stay as Qt reads them.
void read_grey_levels_as_grey(QImage& sheet, const QString& path)
{
    const bool mono = sheet.format() == QImage::Format_Mono;
    if ((!mono && sheet.format() != QImage::Format_Indexed8) || sheet.hasAlphaChannel() || !stored_as_grey_levels(path))
        return;
    if (!mono) {
        sheet = sheet.convertToFormat(QImage::Format_Grayscale8);
        return;
    }
    if (sheet.colorTable() != QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)})
        return;
    // Flipping every bit and swapping the two entries keeps each pixel's colour.
    for (int y = 0; y < sheet.height(); ++y) {
        uchar* line = sheet.scanLine(y);
        for (qsizetype i = 0; i < sheet.bytesPerLine(); ++i)
            line[i] = static_cast<uchar>(~line[i]);
    }
    sheet.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
}

// Why a sheet could not be read, in words a user knows, before any decoding.
void check_readable(const QString& path)
{
    const QFileInfo info(path);
    const auto fail = [&](const char* reason, ErrorKind kind) {
        throw ConversionError(QStringLiteral("%1: %2").arg(path, QLatin1String(reason)).toStdString(), kind);
    };
    if (!info.exists())
        fail("no such file", ErrorKind::not_found);
    if (info.isDir())
        fail("this is a folder, not an image file", ErrorKind::is_folder);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail("the file cannot be opened for reading", ErrorKind::not_readable);
}

// The pixel format the file's header announces. Qt's JPEG reader leaves it
// unset for some damaged headers; a value outside the enumeration, which
// would index past Qt's own tables, counts as none.
QImage::Format declared_format(QImageReader& reader)
{
    const int raw = static_cast<int>(reader.imageFormat());
    return raw > QImage::Format_Invalid && raw < QImage::NImageFormats ? static_cast<QImage::Format>(raw)
                                                                       : QImage::Format_Invalid;
}

// The size the reader will decode. A top-down BMP declares a negative
// height, which Qt reports as is and then decodes at its magnitude.
QSize decoded_size(QImageReader& reader)
{
    const QSize size = reader.size();
    if (size.width() > 0 && size.height() < 0)
        return QSize(size.width(),
            size.height() == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -size.height());
    return size;
}

// The sheet's file as the decoder reads it: each read tells the monitor how
// far it is, and after a stop request a read fails, which ends the decoding
// without unwinding through the decoder's C code.
class WatchedFile : public QFile {
public:
    WatchedFile(const QString& path, JobMonitor* monitor) : QFile(path), monitor_(monitor) { }

protected:
    qint64 readData(char* data, qint64 max_size) override
    {
        if (!monitor_)
            return QFile::readData(data, max_size);
        if (monitor_->stop_requested())
            return -1;
        const qint64 got = QFile::readData(data, max_size);
        monitor_->report(kReadingStage, pos() + std::max<qint64>(got, 0), size());
        return got;
    }

private:
    JobMonitor* monitor_;
};

// Every PNG through our own decoder: its faults are named with the path.
std::optional<QImage> read_png(const QString& path, JobMonitor* monitor, SheetNotes* notes, const RowsDecoded& rows)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.peek(8) != QByteArray("\x89PNG\r\n\x1a\n", 8))
        return {};
    try {
        PngDecoder::Notes found;
        QImage image = PngDecoder::decode(file, qint64{g_decode_limit_megabytes.load()} << 20, monitor, &found, rows);
        if (notes) {
            notes->warnings = found.warnings;
            if (found.animated)
                notes->warnings << QStringLiteral("an animated PNG: its default image is converted, not the animation");
            notes->colour = std::move(found.colour);
        }
        return image;
    } catch (const ConversionError& e) {
        throw ConversionError(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what())).toStdString(), e.kind());
    }
}

} // namespace

QSize declared_sheet_size(const QString& path, int* bytes_per_pixel)
{
    QImageReader reader(path);
    const QSize size = decoded_size(reader);
    const QImage::Format format = declared_format(reader);
    *bytes_per_pixel
        = format == QImage::Format_Invalid ? 4 : std::max(1, QImage::toPixelFormat(format).bitsPerPixel() / 8);
    return size;
}

void set_decode_limit(qint64 bytes)
{
    const qint64 megabytes = std::clamp<qint64>((bytes + (1 << 20) - 1) >> 20, 1, 4096); // 0 would lift it
    g_decode_limit_megabytes = static_cast<int>(megabytes);
    QImageReader::setAllocationLimit(static_cast<int>(megabytes));
}

QImage read_sheet(const QString& path, JobMonitor* monitor, SheetNotes* notes, const RowsDecoded& rows)
{
    check_readable(path);
    if (notes)
        *notes = {};
    if (std::optional<QImage> sheet = read_png(path, monitor, notes, rows))
        return std::move(*sheet);
    static const bool limit_set = (QImageReader::setAllocationLimit(g_decode_limit_megabytes.load()), true);
    Q_UNUSED(limit_set);
    WatchedFile file(path, monitor); // outlives the reader that reads it
    QImageReader reader(path);
    // The format is found as for the path (its suffix, then its content);
    // then the decoder reads through the watched file.
    const QByteArray file_format = reader.format();
    if (QFile whole(path); whole.open(QIODevice::ReadOnly) && is_cut_short(whole, file_format))
        throw ConversionError(
            QStringLiteral("%1: the file is cut short: it ends before its image does").arg(path).toStdString(),
            ErrorKind::cut_short);
    if (monitor && !file_format.isEmpty() && file.open(QIODevice::ReadOnly)) {
        reader.setDevice(&file);
        reader.setFormat(file_format);
    }
    // Decoding into a buffer of ours lets a large sheet sit on huge pages,
    // mapped in by a second thread as the decoder goes; the reader replaces
    // the buffer if the size or format turns out otherwise.
    ImageBeingMapped sheet;
    const QSize size = decoded_size(reader);
    const QImage::Format format = declared_format(reader);
    if (size.isValid() && format != QImage::Format_Invalid) {
        const qint64 bytes = qint64{size.width()} * size.height() * QImage::toPixelFormat(format).bitsPerPixel() / 8;
        if (bytes <= qint64{g_decode_limit_megabytes.load()} << 20)
            sheet = allocate_image_mapped_in(size, format);
    }
    const bool read = reader.read(&sheet.image);
    sheet.mapping = {}; // stopped and joined before the sheet is used
    if (monitor && monitor->stop_requested())
        throw JobCancelled();
    if (!read) {
        const bool unknown = reader.error() == QImageReader::UnsupportedFormatError;
        throw ConversionError(QStringLiteral("%1: %2").arg(path, reader.errorString()).toStdString(),
            unknown ? ErrorKind::not_an_image : ErrorKind::damaged);
    }
    read_grey_levels_as_grey(sheet.image, path);
    return std::move(sheet.image);
}

} // namespace sprite
