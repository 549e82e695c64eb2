#include "image_allocation.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <system_error>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace sprite {
namespace {

constexpr qsizetype kHugePage = qsizetype{2} << 20;
constexpr qsizetype kLargeBlock = qsizetype{4} << 20;

qsizetype bytes_per_line(int width, QImage::Format format)
{
    // Qt's own stride: whole 32-bit words per scanline.
    const qsizetype bits = qsizetype{width} * QImage::toPixelFormat(format).bitsPerPixel();
    return ((bits + 31) >> 5) << 2;
}

// A block of at least `bytes`, freed with std::free.
uchar* allocate_block(qsizetype bytes)
{
    const qsizetype rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    auto* block = static_cast<uchar*>(std::aligned_alloc(kHugePage, static_cast<size_t>(rounded)));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (block)
        madvise(block, static_cast<size_t>(rounded), MADV_HUGEPAGE);
#endif
    return block;
}

} // namespace

QImage allocate_image(QSize size, QImage::Format format)
{
    if (size.isEmpty())
        return QImage(size, format);
    const qsizetype stride = bytes_per_line(size.width(), format);
    const qsizetype bytes = stride * size.height();
    if (bytes < kLargeBlock)
        return QImage(size, format);
    uchar* block = allocate_block(bytes);
    if (!block)
        return {};
    return QImage(block, size.width(), size.height(), stride, format, std::free, block);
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
    uchar* raw = allocate_block(frame_bytes * count);
    if (!raw)
        return {};
    // Every frame holds a share of the block; the last one out frees it.
    const auto block = std::shared_ptr<uchar>(raw, std::free);
    for (int i = 0; i < count; ++i)
        frames.emplace_back(
            raw + i * frame_bytes, size.width(), size.height(), stride, format,
            [](void* held) { delete static_cast<std::shared_ptr<uchar>*>(held); }, new std::shared_ptr<uchar>(block));
    return frames;
}

std::jthread populate_in_background(const QImage& image)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    const qsizetype page = sysconf(_SC_PAGESIZE);
    const auto address = reinterpret_cast<quintptr>(image.constBits());
    const quintptr first = (address + page - 1) / page * page;
    const quintptr end = address + static_cast<quintptr>(image.sizeInBytes());
    if (image.sizeInBytes() < kLargeBlock || page <= 0 || first >= end)
        return {};
    // A madvise on memory freed meanwhile (a reader that replaced the image)
    // fails or maps in someone else's pages unchanged; either is harmless.
    const auto populate = [first, end](const std::stop_token& stop) {
        for (quintptr at = first; at < end && !stop.stop_requested(); at += kHugePage) {
            const auto length = static_cast<size_t>(std::min<quintptr>(kHugePage, end - at));
            if (madvise(reinterpret_cast<void*>(at), length, MADV_POPULATE_WRITE) != 0)
                return;
        }
    };
    try {
        return std::jthread(populate);
    } catch (const std::system_error&) {
        return {}; // no thread to be had: the pages come in as they are touched
    }
#else
    Q_UNUSED(image);
    return {};
#endif
}

} // namespace sprite
