// The conversion on sheets made in memory, independent of any decoder: every
// QImage format, sides 0-64, grids 1-70, every mode. With nothing but the
// cut asked for, the strip must show each frame's pixels exactly.

#include "conversion_choices.h"
#include "pixel_checks.h"

#include "conversion/grid_detection.h"
#include "conversion/grid_layout.h"
#include "conversion/sprite_logic.h"
#include "image/core_errors.h"

#include <cstdlib>
#include <cstring>

using namespace sprite;

namespace {

// Formats in which every bit pattern is a pixel Qt may hold. The others
// (premultiplied colours above their alpha, padding bits that must be set)
// get their pixels converted from 16-bit RGBA, as a decoder would make them.
bool takes_any_bits(QImage::Format format)
{
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
    case QImage::Format_Indexed8:
    case QImage::Format_ARGB32:
    case QImage::Format_RGB16:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBA8888:
    case QImage::Format_Alpha8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA16FPx4: // NaNs and infinities too, as a damaged file could hold
    case QImage::Format_RGBA32FPx4:
        return true;
    default:
        return false;
    }
}

void fill(QImage& image, const QByteArray& pattern)
{
    qsizetype at = 0;
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i, ++at)
            line[i] = static_cast<uchar>(pattern[at % pattern.size()]);
    }
}

QImage synthesize(fuzz::FuzzInput& input)
{
    const auto format = static_cast<QImage::Format>(input.in_range(1, QImage::NImageFormats - 1));
    const int width = input.in_range(0, 64);
    const int height = input.in_range(0, 64);
    QList<QRgb> table;
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono || format == QImage::Format_MonoLSB) {
        table.resize(format == QImage::Format_Indexed8 ? input.in_range(1, 256) : 2);
        for (QRgb& entry : table) {
            const int red = input.byte();
            const int green = input.byte();
            const int blue = input.byte();
            entry = qRgba(red, green, blue, input.byte());
        }
    }
    QByteArray pattern = input.rest();
    if (pattern.isEmpty())
        pattern = QByteArray(1, '\x5a');

    QImage sheet(width, height, takes_any_bits(format) ? format : QImage::Format_RGBA64);
    if (sheet.isNull())
        return sheet;
    fill(sheet, pattern);
    if (!takes_any_bits(format))
        return sheet.convertToFormat(format);
    if (!table.isEmpty())
        sheet.setColorTable(table);
    if (format == QImage::Format_Indexed8) {
        for (int y = 0; y < height; ++y) { // indices past the table are not pixels Qt can hold
            uchar* line = sheet.scanLine(y);
            for (int x = 0; x < width; ++x)
                line[x] = static_cast<uchar>(line[x] % table.size());
        }
    }
    return sheet;
}

// Whether the strip shows frame after frame of `sheet` as 8-bit RGBA.
bool strip_shows_sheet(const QImage& strip, const QImage& sheet, int rows, int cols)
{
    const QImage expected = sheet.convertToFormat(QImage::Format_ARGB32);
    const bool loosely = fuzz::rounds_by_path(sheet.format());
    const int fw = sheet.width() / cols;
    const int fh = sheet.height() / rows;
    for (int i = 0; i < rows * cols; ++i) {
        for (int y = 0; y < fh; ++y) {
            const auto* shown = reinterpret_cast<const QRgb*>(strip.constScanLine(y)) + i * fw;
            const auto* wanted
                = reinterpret_cast<const QRgb*>(expected.constScanLine((i / cols) * fh + y)) + (i % cols) * fw;
            for (int x = 0; x < fw; ++x)
                if (!fuzz::same_pixel(shown[x], wanted[x], loosely))
                    return false;
        }
    }
    return true;
}

// Whether, trimmed or not, each frame's corners and centre trace back to the
// sheet pixels they show.
bool origin_shows_strip(const ProcessResult& result, const QImage& sheet)
{
    const QImage expected = sheet.convertToFormat(QImage::Format_ARGB32);
    const bool loosely = fuzz::rounds_by_path(sheet.format());
    const QSize frame = result.frames.front().size();
    for (int i = 0; i < result.count; ++i)
        for (const QPoint in_frame : {QPoint(0, 0), QPoint(frame.width() - 1, frame.height() - 1),
                 QPoint(frame.width() / 2, frame.height() / 2)}) {
            const QPoint at(i * frame.width() + in_frame.x(), in_frame.y());
            const std::optional<QPoint> source = result.origin.sheet_pixel(at);
            if (!source || !expected.rect().contains(*source)
                || !fuzz::same_pixel(result.strip_img.pixel(at), expected.pixel(*source), loosely))
                return false;
        }
    return !result.origin.sheet_pixel(QPoint(result.strip_img.width(), 0))
        && !result.origin.sheet_pixel(QPoint(0, result.strip_img.height()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silence_qt_messages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const fuzz::ConversionChoices c(input, 70, 24);
    const QImage sheet = synthesize(input);

    try {
        const ProcessResult result = SpriteLogic::process_sheet(sheet, c.rows, c.cols, c.options);
        const std::optional<QSize>& resize = c.options.resize_target;
        const bool transparent = c.options.transparency_settings.mode != TransparencyMode::none;
        const int fw = sheet.width() / c.cols;
        const int fh = sheet.height() / c.rows;
        FUZZ_CHECK(fw > 0 && fh > 0);
        FUZZ_CHECK(result.strip_img.format() == QImage::Format_ARGB32);
        FUZZ_CHECK(result.count == c.rows * c.cols && result.frames.size() == static_cast<size_t>(result.count));
        const QSize frame = result.frames.front().size();
        FUZZ_CHECK(result.strip_img.size() == QSize(frame.width() * result.count, frame.height()));
        FUZZ_CHECK(frame.width() <= fw || resize);
        if (resize)
            FUZZ_CHECK(frame == *resize);
        if (!c.options.trim_padding && !resize && !transparent)
            FUZZ_CHECK(strip_shows_sheet(result.strip_img, sheet, c.rows, c.cols));
        if (!resize && !transparent)
            FUZZ_CHECK(origin_shows_strip(result, sheet));
    } catch (const InputError& e) {
        FUZZ_CHECK(e.kind() == ErrorKind::grid_finer_than_sheet);
    } catch (const ConversionError&) { }
    // Whatever detection answers is a grid the cut takes: whole cells within the sheet.
    if (const std::optional<GridCount> grid = detect_grid(sheet)) {
        const GridLayout layout{grid->rows, grid->cols, grid->offset, grid->spacing};
        const QSize cell = layout.cell(sheet.size());
        FUZZ_CHECK(grid->rows >= 1 && grid->cols >= 1 && !cell.isEmpty());
        FUZZ_CHECK(sheet.rect().contains(layout.cell_rect(grid->rows * grid->cols - 1, cell)));
    }
    return 0;
}
