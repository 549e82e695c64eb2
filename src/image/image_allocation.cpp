// Image memory in huge pages, with a thread that maps it in while a decoder fills it.

#include "image_allocation.h"

#include "spare_block.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace sprite {
namespace {

constexpr qsizetype kLargeBlock = qsizetype{4} << 20;

using Block = std::shared_ptr<uchar>;

std::atomic<bool> g_huge_pages{true};
thread_local bool t_huge_pages = false;

qsizetype bytes_per_line(int width, QImage::Format format)
{
    // Qt's own stride: whole 32-bit words per scanline.
    const qsizetype bits = qsizetype{width} * QImage::toPixelFormat(format).bitsPerPixel();
    return ((bits + 31) >> 5) << 2;
}

qsizetype rounded_to_huge_pages(qsizetype bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

// A block of at least `bytes`, huge-page aligned when large; null when it
// cannot be had.
Block allocate_block(qsizetype bytes)
{
    if (bytes < kLargeBlock) {
        auto* raw = static_cast<uchar*>(std::malloc(static_cast<size_t>(bytes)));
        return raw ? Block(raw, [](uchar* p) { std::free(p); }) : Block();
    }
    const qsizetype rounded = rounded_to_huge_pages(bytes);
    uchar* raw = SpareBlock::take(rounded);
    if (!raw)
        return {};
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (t_huge_pages || g_huge_pages.load(std::memory_order_relaxed))
        madvise(raw, static_cast<size_t>(rounded), MADV_HUGEPAGE);
#endif
    return Block(raw, [rounded](uchar* p) { SpareBlock::give_back(p, rounded); });
}

// An image over part of a block; each image keeps the block alive.
QImage image_in(const Block& block, qsizetype offset, QSize size, qsizetype stride, QImage::Format format)
{
    return QImage(
        block.get() + offset, size.width(), size.height(), stride, format,
        [](void* held) { delete static_cast<Block*>(held); }, new Block(block));
}

// Maps in the block's pages in huge-page steps until done or asked to stop.
// The thread holds the block, so it never works on memory given back.
StoppableThread map_in_background(Block block, qsizetype bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const auto map_in = [block = std::move(block), bytes](const StoppableThread::StopFlag& stop) {
        for (qsizetype at = 0; at < bytes && !stop; at += kHugePage) {
            const auto length = static_cast<size_t>(std::min(kHugePage, bytes - at));
            if (madvise(block.get() + at, length, MADV_POPULATE_WRITE) != 0)
                return; // an older kernel: the pages come in as they are touched
        }
    };
    try {
        return StoppableThread(map_in);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) { }
#else
    Q_UNUSED(block);
    Q_UNUSED(bytes);
#endif
    return {};
}

ImageBeingMapped allocate(QSize size, QImage::Format format, bool map_in, qsizetype room = 0)
{
    if (size.isEmpty())
        return {QImage(size, format), {}};
    const qsizetype stride = bytes_per_line(size.width(), format);
    const qsizetype bytes = std::max(stride * size.height(), room);
    if (bytes < kLargeBlock && room == 0)
        return {QImage(size, format), {}};
    Block block = allocate_block(bytes);
    if (!block)
        return {};
    QImage image = image_in(block, 0, size, stride, format);
    if (!map_in || bytes < kLargeBlock)
        return {std::move(image), {}};
    return {std::move(image), map_in_background(std::move(block), rounded_to_huge_pages(bytes))};
}

} // namespace

void set_huge_pages(bool wanted)
{
    g_huge_pages = wanted;
}

HugePagesOnThisThread::HugePagesOnThisThread() : before_(t_huge_pages)
{
    t_huge_pages = true;
}

HugePagesOnThisThread::~HugePagesOnThisThread()
{
    t_huge_pages = before_;
}

QImage allocate_image(QSize size, QImage::Format format)
{
    return allocate(size, format, false).image;
}

void prepare_spare_image(QSize size, QImage::Format format)
{
    const qsizetype bytes = bytes_per_line(size.width(), format) * size.height();
    if (bytes >= kLargeBlock)
        SpareBlock::prepare(rounded_to_huge_pages(bytes));
}

ImageBeingMapped allocate_image_mapped_in(QSize size, QImage::Format format, qsizetype room)
{
    return allocate(size, format, true, room);
}

FrameList allocate_frames(int count, QSize size, QImage::Format format)
{
    const qsizetype stride = bytes_per_line(size.width(), format);
    const qsizetype frame_bytes = stride * size.height();
    FrameList frames;
    frames.reserve(static_cast<size_t>(count));
    if (frame_bytes * count < kLargeBlock || size.isEmpty()) {
        for (int i = 0; i < count; ++i) {
            frames.emplace_back(size, format);
            if (frames.back().isNull() && !size.isEmpty())
                return {};
        }
        return frames;
    }
    const Block block = allocate_block(frame_bytes * count);
    if (!block)
        return {};
    for (int i = 0; i < count; ++i)
        frames.push_back(image_in(block, i * frame_bytes, size, stride, format));
    return frames;
}

} // namespace sprite
