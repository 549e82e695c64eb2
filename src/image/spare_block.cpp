// The last large block given back, kept for the next that it fits.

#include "spare_block.h"

#include "jobs/stoppable_thread.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#elif defined(_MSC_VER)
#include <malloc.h>
#endif

namespace sprite {
namespace {

constexpr qsizetype kSmallPage = 4096; // the smallest page there is

uchar* fresh(qsizetype bytes)
{
#if defined(_MSC_VER)
    // MSVC's C library has no aligned_alloc; its own pair frees by its own call.
    return static_cast<uchar*>(_aligned_malloc(static_cast<size_t>(bytes), kHugePage));
#else
    return static_cast<uchar*>(std::aligned_alloc(kHugePage, static_cast<size_t>(bytes)));
#endif
}

void free_block(uchar* block)
{
#if defined(_MSC_VER)
    _aligned_free(block);
#else
    std::free(block);
#endif
}

struct Kept {
    std::mutex lock;
    uchar* block = nullptr;
    qsizetype bytes = 0;
    std::atomic<int> keepers{0};
    // Making a spare ready; joined before the spare is looked at.
    std::mutex making_lock;
    StoppableThread making;
    qsizetype making_bytes = 0;

    ~Kept()
    {
        making = {};
        if (block)
            free_block(block);
    }
};

Kept& kept()
{
    static Kept spare;
    return spare;
}

// Stops a spare being made, which keeps what it has mapped in so far.
void stop_making()
{
    StoppableThread making;
    {
        std::lock_guard guard(kept().making_lock);
        making = std::move(kept().making);
        kept().making_bytes = 0;
    }
}

} // namespace

uchar* SpareBlock::take(qsizetype bytes)
{
    stop_making();
    Kept& spare = kept();
    {
        std::lock_guard guard(spare.lock);
        uchar* block = std::exchange(spare.block, nullptr);
        const qsizetype size = std::exchange(spare.bytes, 0);
        if (block && size >= bytes && size <= 2 * bytes)
            return block;
        if (block)
            free_block(block);
    }
    return fresh(bytes);
}

void SpareBlock::give_back(uchar* block, qsizetype bytes)
{
    Kept& spare = kept();
    if (spare.keepers.load() > 0) {
        std::lock_guard guard(spare.lock);
        std::swap(spare.block, block);
        spare.bytes = bytes;
    }
    if (block)
        free_block(block);
}

SpareBlock::Keeper::Keeper()
{
    ++kept().keepers;
}

SpareBlock::Keeper::~Keeper()
{
    if (--kept().keepers == 0)
        release();
}

void SpareBlock::release()
{
    stop_making();
    std::lock_guard guard(kept().lock);
    if (uchar* block = std::exchange(kept().block, nullptr))
        free_block(block);
    kept().bytes = 0;
}

void SpareBlock::prepare(qsizetype bytes)
{
    Kept& spare = kept();
    if (spare.keepers.load() == 0)
        return;
    {
        std::lock_guard guard(spare.lock);
        if (spare.block && spare.bytes >= bytes && spare.bytes <= 2 * bytes)
            return;
    }
    std::lock_guard guard(spare.making_lock);
    if (spare.making.joinable() && spare.making_bytes == bytes)
        return;
    const auto make = [bytes](const StoppableThread::StopFlag& stop) {
        uchar* block = fresh(bytes);
        if (!block)
            return;
        for (qsizetype at = 0; at < bytes && !stop; at += kHugePage) {
            const qsizetype chunk = std::min(kHugePage, bytes - at);
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
            madvise(block + at, static_cast<size_t>(chunk), MADV_POPULATE_WRITE);
#endif
            // A write to each page as well: under some hypervisors a page
            // the kernel has mapped in still faults at its first write.
            for (qsizetype page = 0; page < chunk; page += kSmallPage)
                static_cast<volatile uchar*>(block)[at + page] = 0;
        }
        SpareBlock::give_back(block, bytes);
    };
    try {
        spare.making = StoppableThread(make);
        spare.making_bytes = bytes;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) { }
}

} // namespace sprite
