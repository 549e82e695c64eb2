/*
 * Hands out sheet indices from one atomic counter to the calling thread and its helpers, and
 * returns when all sheets are done.
 */
#include "sheet_pool.h"

#include "stoppable_thread.h"

#include <algorithm>
#include <atomic>
#include <system_error>

namespace sprite {

SheetPool::SheetPool(qsizetype sheets, int jobs, int cores)
    : sheets_(sheets), workers_(std::clamp<qsizetype>(sheets, 1, std::max(jobs, 1))), cores_(std::max(cores, 1))
{ }

int SheetPool::encoder_threads(qsizetype sheet) const
{
    // With 8 cores, 4 workers and 10 sheets, sheet 0 gets 8 / 4 = 2 threads and sheet 8 gets 8 / 2
    // = 4.
    const qsizetype in_work = std::max<qsizetype>(1, std::min(workers_, sheets_ - sheet));
    return static_cast<int>(std::max<qsizetype>(1, cores_ / in_work));
}

void SheetPool::run(const std::function<void(qsizetype, int)>& work) const
{
    std::atomic<qsizetype> next{0};
    const auto take_sheets = [&] {
        for (qsizetype i = next++; i < sheets_; i = next++)
            work(i, encoder_threads(i));
    };
    // Declared after next, so the helpers are joined before the counter they share goes.
    ThreadGroup helpers;
    try {
        for (qsizetype i = 1; i < workers_; ++i)
            helpers.start(take_sheets);
    } catch (const std::system_error&) {
        // no more threads to be had: those running, this one included, take all sheets
    }
    take_sheets();
}

} // namespace sprite
