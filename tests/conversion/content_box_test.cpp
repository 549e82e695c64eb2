#include "support/test_images.h"

#include "conversion/content_box.h"

#include <gtest/gtest.h>

namespace sprite {
namespace {

// A 6 x 5 image of one format whose only content is the pixel written at
// (2, 1) and (4, 3); the rest holds a value that is empty for the format.
struct BoxCase {
    const char* name;
    QImage image;
    std::optional<QRect> box;
};

QImage two_pixels(QImage::Format format, QRgb background, QRgb content)
{
    QImage image = test::filled({6, 5}, QColor::fromRgba(background), format);
    image.setPixel(2, 1, content);
    image.setPixel(4, 3, content);
    return image;
}

TEST(ContentBox, DependsOnTheFormat)
{
    const QRect two(2, 1, 3, 3);
    const QList<QRgb> opaque_table = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
    const QList<QRgb> alpha_table = {qRgba(0, 0, 0, 0), qRgb(0, 0, 0), qRgba(255, 255, 255, 0)};
    QImage mono(6, 5, QImage::Format_Mono);
    mono.setColorTable(opaque_table);
    mono.fill(0);
    mono.setPixel(2, 1, 1);
    mono.setPixel(4, 3, 1);

    const BoxCase cases[] = {
        // With alpha, alpha alone decides: black opaque is content, white transparent is not.
        {"argb32", two_pixels(QImage::Format_ARGB32, qRgba(255, 255, 255, 0), qRgba(0, 0, 0, 255)), two},
        {"argb32 faint", two_pixels(QImage::Format_ARGB32, qRgba(255, 255, 255, 0), qRgba(0, 0, 0, 1)), two},
        {"rgba8888", two_pixels(QImage::Format_RGBA8888, qRgba(9, 9, 9, 0), qRgba(0, 0, 0, 255)), two},
        {"rgba64", two_pixels(QImage::Format_RGBA64, qRgba(255, 0, 0, 0), qRgba(0, 0, 0, 255)), two},
        // Without alpha, any non-zero channel counts; only pure black is empty.
        {"rgb32", two_pixels(QImage::Format_RGB32, qRgb(0, 0, 0), qRgb(0, 0, 1)), two},
        {"rgb32 white background", two_pixels(QImage::Format_RGB32, qRgb(255, 255, 255), qRgb(0, 0, 0)),
            QRect(0, 0, 6, 5)},
        {"rgb888", two_pixels(QImage::Format_RGB888, qRgb(0, 0, 0), qRgb(1, 0, 0)), two},
        {"grayscale8", two_pixels(QImage::Format_Grayscale8, qRgb(0, 0, 0), qRgb(60, 60, 60)), two},
        {"grayscale16", two_pixels(QImage::Format_Grayscale16, qRgb(0, 0, 0), qRgb(60, 60, 60)), two},
        {"rgb16", two_pixels(QImage::Format_RGB16, qRgb(0, 0, 0), qRgb(255, 0, 0)), two},
        // Palette without alpha: the index decides, not its colour.
        {"palette by index", test::indexed({6, 5}, opaque_table, {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}), QRect(2, 0, 3, 2)},
        // Palette with alpha: the entry's alpha decides.
        {"palette with alpha", test::indexed({6, 5}, alpha_table, {2, 2, 1, 2, 2, 2, 2, 2, 0, 1}), QRect(2, 0, 2, 2)},
        {"mono", mono, two},
        {"nothing", two_pixels(QImage::Format_ARGB32, qRgba(255, 255, 255, 0), qRgba(0, 0, 0, 0)), std::nullopt},
        {"corners",
            [] {
                QImage image = test::filled({6, 5}, QColor(0, 0, 0, 0));
                image.setPixel(0, 0, qRgb(1, 1, 1));
                image.setPixel(5, 4, qRgb(1, 1, 1));
                return image;
            }(),
            QRect(0, 0, 6, 5)},
    };
    for (const BoxCase& c : cases) {
        const std::optional<QRect> box = content_box(c.image);
        EXPECT_EQ(box.has_value(), c.box.has_value()) << c.name;
        if (box && c.box) {
            EXPECT_EQ(*box, *c.box) << c.name;
        }
    }
}

} // namespace
} // namespace sprite
