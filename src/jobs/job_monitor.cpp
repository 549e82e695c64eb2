// Progress and the stop request of one piece of work, shared with the thread that watches it.

#include "job_monitor.h"

#include <algorithm>

namespace sprite {

void JobMonitor::checkpoint(const char* stage, qint64 done, qint64 total)
{
    if (stop_requested())
        throw JobCancelled();
    report(stage, done, total);
}

void JobMonitor::report(const char* stage, qint64 done, qint64 total)
{
    stage_.store(stage, std::memory_order_relaxed);
    const qint64 part = total > 0 ? std::clamp<qint64>(done * 1000 / total, 0, 1000) : 0;
    permille_.store(static_cast<int>(part), std::memory_order_relaxed);
    if (listener_)
        listener_(stage, static_cast<int>(part));
}

} // namespace sprite
