/*
 * Checks how a pool hands out numbered sheets to its jobs and how many encoder threads it grants
 * each one.
 */
#include "jobs/sheet_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace sprite {
namespace {

TEST(SheetPool, EverySheetOnceWhateverTheJobs)
{
    for (const int jobs : {1, 2, 3, 8}) {
        std::mutex lock;
        std::vector<int> visits(7, 0);
        std::set<std::thread::id> threads;
        // The callback may run on several threads at once, so the lock guards both the counts and
        // the set of thread ids.
        SheetPool(7, jobs, 2).run([&](qsizetype i, int) {
            const std::lock_guard hold(lock);
            ++visits[static_cast<size_t>(i)];
            threads.insert(std::this_thread::get_id());
        });
        EXPECT_EQ(visits, std::vector<int>(7, 1)) << jobs;
        EXPECT_LE(threads.size(), static_cast<size_t>(std::min(jobs, 7))) << jobs;
    }
}

TEST(SheetPool, TheLastSheetsShareTheCores)
{
    struct Case {
        qsizetype sheets;
        int jobs;
        int cores;
        std::vector<int> threads; // per sheet, in order
    };
    // The expected values equal cores divided by the smaller of jobs and sheets left, at least 1:
    // for 5 sheets, 4 jobs and 8 cores, sheet 3 has 2 left and gets 4.
    const Case cases[] = {
        {4, 2, 2, {1, 1, 1, 2}}, {3, 1, 4, {4, 4, 4}}, {5, 4, 8, {2, 2, 2, 4, 8}}, {2, 8, 2, {1, 2}},
        {1, 2, 0, {1}}, // no cores reported: still one
    };
    for (const Case& c : cases) {
        const SheetPool pool(c.sheets, c.jobs, c.cores);
        for (qsizetype i = 0; i < c.sheets; ++i)
            EXPECT_EQ(pool.encoder_threads(i), c.threads[static_cast<size_t>(i)])
                << c.sheets << " sheets, " << c.jobs << " jobs, sheet " << i;
    }
}

} // namespace
} // namespace sprite
