/*
 * Checks that a large image's memory is brought in ahead of use, and that this leaves alone pixels
 * written meanwhile. One test joins the mapping and then asks the kernel which pages are resident;
 * the other writes while the mapping may still be running and reads the rows back once it is
 * dropped.
 */
#include "image/image_allocation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace sprite {
namespace {

bool kernel_maps_in_on_request()
{
#if defined(MADV_POPULATE_WRITE)
    // Tried on a throwaway page because the headers may define the request while the running
    // kernel refuses it.
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* probe = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED)
        return false;
    const bool done = madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    munmap(probe, page);
    return done;
#else
    return false;
#endif
}

// Pages of the image not yet in memory.
size_t pages_missing(const QImage& image)
{
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const auto bytes = static_cast<size_t>(image.sizeInBytes());
    // Rounded up so that a partly used last page counts: 5000 bytes in 4096-byte pages need 2
    // entries.
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    // A failed query counts every page as missing, so the test fails instead of passing unchecked.
    if (mincore(const_cast<uchar*>(image.constBits()), bytes, resident.data()) != 0)
        return resident.size();
    size_t missing = 0;
    // Only the lowest bit tells residency; mincore reserves the others.
    for (const unsigned char flags : resident)
        missing += (flags & 1) == 0;
    return missing;
}

TEST(AllocateImageMappedIn, LargeImagesAreMappedInBeforeAnyWrite)
{
    if (!kernel_maps_in_on_request())
        GTEST_SKIP() << "this kernel maps pages in only when they are touched";
    struct Case {
        QSize size;
        bool mapped;
    };
    for (const Case& c : {Case{{0, 0}, false}, Case{{64, 64}, false}, Case{{1024, 4096}, true}}) {
        ImageBeingMapped made = allocate_image_mapped_in(c.size, QImage::Format_ARGB32);
        ASSERT_EQ(made.image.size(), c.size);
        EXPECT_EQ(made.mapping.joinable(), c.mapped) << c.size.width() << "x" << c.size.height();
        if (!c.mapped)
            continue;
        made.mapping.join();
        EXPECT_EQ(pages_missing(made.image), 0u);
    }
}

// The pages are mapped in beside a writer, as while a sheet decodes: the
// writer's pixels must all survive, whichever of the two reaches a page first.
TEST(AllocateImageMappedIn, LeavesTheWritersPixelsAlone)
{
    ImageBeingMapped made = allocate_image_mapped_in(QSize(1024, 4096), QImage::Format_ARGB32); // 16 MiB
    ASSERT_FALSE(made.image.isNull());
    uchar* const bits = made.image.bits();
    const qsizetype stride = made.image.bytesPerLine();
    // Values run from 1 to 251, never the 0 of a fresh page, so a lost write shows.
    for (int y = 0; y < made.image.height(); ++y)
        std::memset(bits + y * stride, y % 251 + 1, static_cast<size_t>(stride));
    made.mapping = {};
    for (int y = 0; y < made.image.height(); ++y) {
        const uchar* line = made.image.constScanLine(y);
        ASSERT_EQ(line[0], y % 251 + 1) << "row " << y;
        ASSERT_EQ(line[stride - 1], y % 251 + 1) << "row " << y;
    }
}

} // namespace
} // namespace sprite
