#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <QByteArray>

#include <initializer_list>
#include <vector>

namespace sprite::test {

// A temporary folder for sheets written by a test; removed with it.
class SheetFolder {
public:
    QString write(const QString& name, const QImage& image) const;
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

QImage filled(QSize size, QColor colour, QImage::Format format = QImage::Format_ARGB32);

// An 8-bit palette image whose pixels are the given indices, row by row.
QImage indexed(QSize size, const QList<QRgb>& table, std::initializer_list<int> indices = {});

// `raw` deflated as a zlib stream.
QByteArray zlib_of(const QByteArray& raw);

// One PNG chunk: length, kind, data and CRC.
QByteArray png_chunk(const char* kind, const QByteArray& data);

// A PNG file written byte by byte, for colour types and bit depths that Qt
// does not write. `idat` is the zlib stream of the filtered scanlines;
// `palette` holds RGB triples for colour type 3.
QByteArray png_file(quint32 width, quint32 height, int bit_depth, int colour_type, const QByteArray& idat,
    const QByteArray& palette = {});

// A PNG of one sample per pixel (greyscale or palette index) at `bit_depth`,
// rows of `samples` top to bottom.
QByteArray packed_png(
    int bit_depth, int colour_type, const std::vector<std::vector<int>>& samples, const QByteArray& palette = {});

// A BMP of one palette index per pixel at `bit_depth` (1, 4 or 8), rows of
// `samples` top to bottom, with `palette` as RGB triples.
QByteArray packed_bmp(int bit_depth, const std::vector<std::vector<int>>& samples, const QList<QRgb>& palette);

// Runs `script` in one run of the system's Python (with Pillow), the files
// written to a folder of their own and their paths in sys.argv[1:]: the lines
// it printed, then anything it said on stderr.
QByteArrayList run_python_on(const std::vector<QByteArray>& files, const QString& script);

} // namespace sprite::test
