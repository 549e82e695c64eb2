/*
 * Makes image files and images for tests, and hands files to Python for a second opinion. The PNG
 * path runs from rows of samples through bit packing and deflating to png_file, which wraps each
 * part in a chunk with its checksum. The BMP path shares the bit packing but lays out its own
 * little-endian headers. A sheet that cannot be saved throws, while trouble with the Python run
 * comes back as a line of text in the result.
 */
#include "support/test_images.h"

#include <QFile>
#include <QProcess>

#include <QtEndian>

#include <stdexcept>

#include <zlib.h>

namespace sprite::test {

QString SheetFolder::write(const QString& name, const QImage& image) const
{
    const QString file = dir_.filePath(name);
    // QImage picks the file format from the name's suffix, so a name without a known one ends in
    // the throw below.
    if (!image.save(file))
        throw std::runtime_error("could not write test sheet " + file.toStdString());
    return file;
}

QImage filled(QSize size, QColor colour, QImage::Format format)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

QImage indexed(QSize size, const QList<QRgb>& table, std::initializer_list<int> indices)
{
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable(table);
    // Pixels beyond the given indices stay at entry 0. In an image 4 wide, the sixth index (i = 5)
    // lands at x 1, y 1.
    image.fill(0);
    int i = 0;
    for (int index : indices) {
        image.setPixel(i % size.width(), i / size.width(), index);
        ++i;
    }
    return image;
}

namespace {

// One row of samples packed most significant bits first.
QByteArray packed_row(int bit_depth, const std::vector<int>& row)
{
    const int width = static_cast<int>(row.size());
    // Rounded up to whole bytes: 5 samples of 2 bits are 10 bits and take 2 bytes.
    QByteArray packed((width * bit_depth + 7) / 8, '\0');
    for (int x = 0; x < width; ++x) {
        // Works for depths 1, 2, 4 and 8. At 2 bits, sample 1 is shifted by 8 - 2 - 2 = 4. Samples
        // are not masked, so one too large for the depth would spill into its neighbours.
        const int shift = 8 - bit_depth - (x * bit_depth) % 8;
        packed[x * bit_depth / 8] = static_cast<char>(packed[x * bit_depth / 8] | row[static_cast<size_t>(x)] << shift);
    }
    return packed;
}

// Lowest byte first: 40 in 4 bytes is 28 00 00 00 in hex. `size` may be at most 4, the width of
// the value.
QByteArray little_endian(quint32 value, int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}

} // namespace

QByteArray zlib_of(const QByteArray& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.constData()),
        static_cast<uLong>(raw.size()), 6);
    // compress2 takes the room available in `size` and leaves the length used there, so the spare
    // bytes are cut off.
    out.resize(static_cast<qsizetype>(size));
    return out;
}

QByteArray png_chunk(const char* kind, const QByteArray& data)
{
    // The checksum covers the kind and the data but not the length, and the length counts the data
    // alone. An empty IEND thus has length 0 and a checksum over its four letters.
    const QByteArray body = QByteArray(kind, 4) + data;
    QByteArray length(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), length.data());
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(crc32(
                              0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()))),
        crc.data());
    return length + body + crc;
}

QByteArray png_file(
    quint32 width, quint32 height, int bit_depth, int colour_type, const QByteArray& idat, const QByteArray& palette)
{
    // The last three bytes stay zero: deflate, the standard filter method and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = static_cast<char>(bit_depth);
    header[9] = static_cast<char>(colour_type);
    QByteArray file = QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header);
    if (!palette.isEmpty())
        file += png_chunk("PLTE", palette);
    return file + png_chunk("IDAT", idat) + png_chunk("IEND", {});
}

QByteArray packed_png(
    int bit_depth, int colour_type, const std::vector<std::vector<int>>& samples, const QByteArray& palette)
{
    // The first row sets the width, so there must be at least one row and all must be equally
    // long.
    const int width = static_cast<int>(samples.front().size());
    QByteArray scanlines;
    for (const std::vector<int>& row : samples)
        scanlines += '\0' + packed_row(bit_depth, row); // filter type None
    QByteArray idat(static_cast<int>(compressBound(static_cast<uLong>(scanlines.size()))), '\0');
    uLongf size = static_cast<uLongf>(idat.size());
    compress(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(scanlines.constData()),
        static_cast<uLong>(scanlines.size()));
    idat.resize(static_cast<qsizetype>(size));
    return png_file(
        static_cast<quint32>(width), static_cast<quint32>(samples.size()), bit_depth, colour_type, idat, palette);
}

QByteArray packed_bmp(int bit_depth, const std::vector<std::vector<int>>& samples, const QList<QRgb>& palette)
{
    const int width = static_cast<int>(samples.front().size());
    const int height = static_cast<int>(samples.size());
    QByteArray pixels;
    for (auto row = samples.rbegin(); row != samples.rend(); ++row) { // bottom-up
        QByteArray packed = packed_row(bit_depth, *row);
        // BMP rows end on a multiple of 4 bytes. A row of 5 gets 3 more; the outer % 4 keeps a row
        // of 8 from getting 4.
        packed.append((4 - packed.size() % 4) % 4, '\0');
        pixels += packed;
    }
    QByteArray table;
    for (const QRgb colour : palette)
        for (const int channel : {qBlue(colour), qGreen(colour), qRed(colour), 0})
            table += static_cast<char>(channel);
    // Where the pixels start: after the file header, the info header and the table. Two colours
    // give 14 + 40 + 8 = 62.
    const quint32 offset = 14 + 40 + static_cast<quint32>(table.size());
    QByteArray info = little_endian(40, 4) + little_endian(static_cast<quint32>(width), 4)
        + little_endian(static_cast<quint32>(height), 4) + little_endian(1, 2) + little_endian(quint32(bit_depth), 2)
        + little_endian(0, 4) + little_endian(static_cast<quint32>(pixels.size()), 4) + little_endian(2835, 4)
        + little_endian(2835, 4) + little_endian(static_cast<quint32>(palette.size()), 4) + little_endian(0, 4);
    return "BM" + little_endian(offset + static_cast<quint32>(pixels.size()), 4) + little_endian(0, 4)
        + little_endian(offset, 4) + info + table + pixels;
}

QByteArrayList run_python_on(const std::vector<QByteArray>& files, const QString& script)
{
    QTemporaryDir dir;
    QStringList paths;
    for (size_t i = 0; i < files.size(); ++i) {
        paths << dir.filePath(QStringLiteral("file%1.png").arg(i));
        // Closed at the end of each pass, so the bytes are on disk before Python starts.
        QFile out(paths.back());
        if (!out.open(QIODevice::WriteOnly) || out.write(files[i]) != files[i].size())
            return {"cannot write"};
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + paths);
    // Also false when Python could not be started at all.
    if (!python.waitForFinished(60000))
        return {"python did not finish"};
    QByteArrayList lines = python.readAllStandardOutput().trimmed().split('\n');
    // Errors are added as one entry, with their line breaks kept.
    if (const QByteArray errors = python.readAllStandardError(); !errors.isEmpty())
        lines << errors;
    return lines;
}

} // namespace sprite::test
