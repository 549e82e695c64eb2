#include "image/fitted_copy.h"

#include <gtest/gtest.h>

namespace sprite {
namespace {

// Blocks average in premultiplied terms: a transparent pixel's hidden colour
// never tints its neighbours, whatever the source's format.
TEST(FittedCopy, BlocksAverageByAlpha)
{
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage image(4, 2, QImage::Format_ARGB32);
        // Left block: red and blue, opaque. Right block: two red pixels and
        // two transparent ones that hide green.
        image.setPixel(0, 0, qRgba(255, 0, 0, 255));
        image.setPixel(1, 0, qRgba(0, 0, 255, 255));
        image.setPixel(0, 1, qRgba(255, 0, 0, 255));
        image.setPixel(1, 1, qRgba(0, 0, 255, 255));
        image.setPixel(2, 0, qRgba(255, 0, 0, 255));
        image.setPixel(3, 0, qRgba(0, 255, 0, 0));
        image.setPixel(2, 1, qRgba(255, 0, 0, 255));
        image.setPixel(3, 1, qRgba(0, 255, 0, 0));
        const QImage fitted = fitted_copy(image.convertToFormat(format), 2);
        ASSERT_EQ(fitted.size(), QSize(2, 1)) << format;
        EXPECT_EQ(fitted.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_EQ(fitted.pixelColor(0, 0), QColor(128, 0, 128, 255)) << format;
        const QColor half = fitted.pixelColor(1, 0); // unpremultiplied
        EXPECT_EQ(half.alpha(), 128) << format;
        EXPECT_EQ(half.green(), 0) << format;
        EXPECT_GE(half.red(), 254) << format;
    }
}

TEST(FittedCopy, KeepsTheAspectAndLeavesSmallImagesAlone)
{
    // Sides are rounded down, as Qt's own scaling does.
    struct Case {
        QSize image;
        QSize fitted;
    };
    for (const Case& c : {Case{{8192, 8192}, {1024, 1024}}, Case{{3000, 1000}, {1024, 341}}, Case{{64, 512}, {64, 512}},
             Case{{1025, 7}, {1024, 6}}}) {
        QImage image(c.image, QImage::Format_RGB32);
        image.fill(qRgb(10, 200, 30));
        const QImage fitted = fitted_copy(image, 1024);
        EXPECT_EQ(fitted.size(), c.fitted) << c.image.width() << "x" << c.image.height();
        EXPECT_EQ(fitted.pixel(fitted.width() / 2, fitted.height() / 2), qRgb(10, 200, 30));
    }
    // Other formats are read too.
    QImage indexed(2048, 16, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3)});
    indexed.fill(0);
    EXPECT_EQ(fitted_copy(indexed, 1024).pixel(5, 3), qRgb(1, 2, 3));
}

} // namespace
} // namespace sprite
