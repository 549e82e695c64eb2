#include "conversion/nearest_resize.h"
#include "conversion/sprite_logic.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

namespace sprite {
namespace {

// A small image whose every pixel differs, in `format`.
QImage distinct(QSize size, QImage::Format format)
{
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgba(40 * x + 7, 60 * y + 3, 11 * (x + y), 255 - 30 * x));
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono)
        return image.convertToFormat(format, Qt::ThresholdDither);
    return image.convertToFormat(format);
}

// Whole scales repeat every pixel exactly; other scales take the pixel under
// each target pixel's centre. Every layout of pixels keeps its format.
TEST(NearestResize, TakesThePixelUnderEachCentre)
{
    const QImage::Format formats[]
        = {QImage::Format_ARGB32, QImage::Format_RGB888, QImage::Format_Grayscale8, QImage::Format_Grayscale16,
            QImage::Format_RGBA64, QImage::Format_RGBA32FPx4, QImage::Format_Indexed8, QImage::Format_Mono};
    const struct {
        QSize from;
        QSize to;
        std::vector<int> xs; // the source column of each target column
        std::vector<int> ys;
    } cases[] = {
        {{3, 2}, {6, 4}, {0, 0, 1, 1, 2, 2}, {0, 0, 1, 1}},
        {{2, 2}, {6, 6}, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}},
        {{5, 3}, {3, 3}, {0, 2, 4}, {0, 1, 2}},
        {{3, 2}, {5, 1}, {0, 0, 1, 2, 2}, {1}},
    };
    for (const QImage::Format format : formats)
        for (const auto& c : cases) {
            const QImage from = distinct(c.from, format);
            const QImage to = nearest_resized(from, c.to);
            ASSERT_EQ(to.size(), c.to);
            EXPECT_EQ(to.format(), format);
            const int bytes = from.depth() / 8; // whole bytes a pixel; 0 for 1-bit
            for (int y = 0; y < c.to.height(); ++y)
                for (int x = 0; x < c.to.width(); ++x) {
                    const int sx = c.xs[size_t(x)];
                    const int sy = c.ys[size_t(y)];
                    ASSERT_EQ(to.pixelColor(x, y), from.pixelColor(sx, sy))
                        << "format " << format << ", " << c.to.width() << "x" << c.to.height() << " at " << x << ","
                        << y;
                    // Exactly the source's bytes, floating-point samples included.
                    ASSERT_EQ(
                        std::memcmp(to.constScanLine(y) + x * bytes, from.constScanLine(sy) + sx * bytes, bytes), 0)
                        << "format " << format;
                }
        }
}

// The conversion resizes with the filter asked for: nearest keeps a pixel-art
// frame's colours, where Lanczos blends them.
TEST(NearestResize, TheConversionUsesTheFilterAskedFor)
{
    QImage sheet(4, 2, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    sheet.setPixel(0, 0, qRgb(0, 0, 0));
    sheet.setPixel(2, 1, qRgb(255, 0, 0));
    ProcessOptions options{.resize_target = QSize(6, 6)};
    options.resize_filter = ResizeFilter::nearest;
    const ProcessResult nearest = SpriteLogic::process_sheet(sheet, 1, 2, options);
    ASSERT_EQ(nearest.strip_img.size(), QSize(12, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(nearest.strip_img.pixel(x, y), sheet.pixel((x / 6) * 2 + (x % 6) / 3, y / 3)) << x << "," << y;
    options.resize_filter = ResizeFilter::lanczos;
    const ProcessResult lanczos = SpriteLogic::process_sheet(sheet, 1, 2, options);
    EXPECT_NE(lanczos.strip_img, nearest.strip_img);
}

} // namespace
} // namespace sprite
