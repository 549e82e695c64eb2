// Progress and the stop request of one conversion, shared with the thread that watches it.

#include "conversion_monitor.h"

#include <algorithm>

namespace sprite {

void ConversionMonitor::checkpoint(ConversionStage stage, qint64 done, qint64 total)
{
    if (stop_requested())
        throw ConversionCancelled();
    report(stage, done, total);
}

void ConversionMonitor::report(ConversionStage stage, qint64 done, qint64 total)
{
    stage_.store(static_cast<int>(stage), std::memory_order_relaxed);
    const qint64 part = total > 0 ? std::clamp<qint64>(done * 1000 / total, 0, 1000) : 0;
    permille_.store(static_cast<int>(part), std::memory_order_relaxed);
    if (listener_)
        listener_(stage, static_cast<int>(part));
}

} // namespace sprite
