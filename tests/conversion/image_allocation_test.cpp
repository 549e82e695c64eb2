#include "conversion/image_allocation.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sprite {
namespace {

// The pages are mapped in beside a writer, as while a sheet decodes: the
// writer's pixels must all survive, whichever of the two reaches a page first.
TEST(PopulateInBackground, LeavesTheWritersPixelsAlone)
{
    QImage image = allocate_image(QSize(1024, 4096), QImage::Format_ARGB32); // 16 MiB
    ASSERT_FALSE(image.isNull());
    uchar* const bits = image.bits();
    {
        const std::jthread populate = populate_in_background(image);
        for (int y = 0; y < image.height(); ++y)
            std::memset(bits + y * image.bytesPerLine(), y % 251 + 1, static_cast<size_t>(image.bytesPerLine()));
    }
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        ASSERT_EQ(line[0], y % 251 + 1) << "row " << y;
        ASSERT_EQ(line[image.bytesPerLine() - 1], y % 251 + 1) << "row " << y;
    }
}

TEST(PopulateInBackground, NoThreadForSmallOrNullImages)
{
    EXPECT_FALSE(populate_in_background(QImage(64, 64, QImage::Format_ARGB32)).joinable());
    EXPECT_FALSE(populate_in_background(QImage()).joinable());
}

} // namespace
} // namespace sprite
