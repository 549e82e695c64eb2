#pragma once

#include <QtGlobal>

namespace sprite {

inline constexpr qsizetype kHugePage = qsizetype{2} << 20;

// Large blocks of memory for images, aligned to huge pages, and the last one
// given back kept for the next it fits, where the process asks for that. On
// some machines touching fresh memory costs a fault a page, several times
// the work done in it; a process that converts the same sheet again and
// again (the desktop program's preview) reuses one strip's memory instead.
// Every call may come from any thread.
class SpareBlock {
public:
    // A block of `bytes` (a whole number of huge pages): the spare when it
    // fits without wasting as much again, else fresh memory. Null when none
    // can be had. A spare that does not fit is freed first, so a fresh block
    // never lies beside it.
    static uchar* take(qsizetype bytes);
    // A block from take() given back: kept as the spare (replacing the one
    // kept) while spares are kept, else freed.
    static void give_back(uchar* block, qsizetype bytes);

    // Blocks given back are kept while a keeper lives (a preview of a
    // sheet); the last keeper to go frees the spare.
    class Keeper {
    public:
        Keeper();
        ~Keeper();
        Keeper(const Keeper&) = delete;
        Keeper& operator=(const Keeper&) = delete;
    };
    // Frees the spare, and stops one being made ready.
    static void release();
    // Where spares are kept and none of `bytes` is: makes one ready in the
    // background, its pages mapped in, so that the next block of that size
    // costs no fresh memory.
    static void prepare(qsizetype bytes);
};

} // namespace sprite
