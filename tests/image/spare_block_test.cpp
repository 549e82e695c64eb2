#include "image/image_allocation.h"
#include "image/spare_block.h"

#include <gtest/gtest.h>

#include <cstring>

namespace sprite {
namespace {

const QSize kLarge(1024, 4096); // 16 MiB of ARGB32: a large block

// Writes every row and reads it back: the memory is the image's alone.
void expect_writable(QImage& image, int seed)
{
    for (int y = 0; y < image.height(); ++y)
        std::memset(image.scanLine(y), (y + seed) % 251, static_cast<size_t>(image.bytesPerLine()));
    for (int y = 0; y < image.height(); y += 97)
        ASSERT_EQ(image.constScanLine(y)[image.bytesPerLine() - 1], (y + seed) % 251) << "row " << y;
}

// While a keeper lives, a large image given back lends its memory to the
// next one of its size, as a preview's strips follow one another.
TEST(SpareBlock, TheNextLargeImageReusesTheLastOnesMemoryWhileKept)
{
    const SpareBlock::Keeper keeper;
    QImage first = allocate_image(kLarge, QImage::Format_ARGB32);
    ASSERT_FALSE(first.isNull());
    expect_writable(first, 1);
    const uchar* const memory = first.constBits();
    first = QImage();
    QImage second = allocate_image(kLarge, QImage::Format_ARGB32);
    EXPECT_EQ(second.constBits(), memory);
    expect_writable(second, 2);
}

// A spare made ready in the background is taken whole or in part by the
// next allocation, which stops the making; a keeper going stops it too.
TEST(SpareBlock, ASpareMadeReadyIsTakenOrFreedWhileBeingMade)
{
    {
        const SpareBlock::Keeper keeper;
        prepare_spare_image(kLarge, QImage::Format_ARGB32);
        QImage taken = allocate_image(kLarge, QImage::Format_ARGB32);
        ASSERT_FALSE(taken.isNull());
        expect_writable(taken, 4);
        prepare_spare_image(kLarge, QImage::Format_ARGB32);
    }
    // Without a keeper nothing is made ready.
    prepare_spare_image(kLarge, QImage::Format_ARGB32);
    QImage plain = allocate_image(kLarge, QImage::Format_ARGB32);
    expect_writable(plain, 5);
}

} // namespace
} // namespace sprite
