#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace sprite {

// Thrown by work that was asked to stop: not a failure, nothing is reported;
// everything it held is given back on the way out.
class JobCancelled : public std::runtime_error {
public:
    JobCancelled() : std::runtime_error("cancelled") { }
};

// Watches one piece of work from another thread: the stage it is at (a label
// of the work's own), how far through it, and a stop request that the work
// honours at its next checkpoint.
class JobMonitor {
public:
    // Told of every report, on the work's thread.
    using Listener = std::function<void(const char* stage, int permille)>;

    explicit JobMonitor(Listener listener = {}) : listener_(std::move(listener)) { }

    void request_stop() { stop_ = true; }
    bool stop_requested() const { return stop_.load(std::memory_order_relaxed); }

    // The last stage reported; null before the first report.
    const char* stage() const { return stage_.load(std::memory_order_relaxed); }
    // The part of the current stage done, 0 to 1000.
    int permille() const { return permille_.load(std::memory_order_relaxed); }

    // Called by the work: `done` of `total` of `stage` are done. Stage labels
    // are string literals: they are kept, not copied.
    void report(const char* stage, qint64 done, qint64 total);
    // report, then throws JobCancelled once a stop has been requested.
    void checkpoint(const char* stage, qint64 done, qint64 total);

private:
    const Listener listener_;
    std::atomic<bool> stop_{false};
    std::atomic<const char*> stage_{nullptr};
    std::atomic<int> permille_{0};
};

// checkpoint on work that may have no monitor.
inline void checkpoint(JobMonitor* monitor, const char* stage, qint64 done, qint64 total)
{
    if (monitor)
        monitor->checkpoint(stage, done, total);
}

} // namespace sprite
