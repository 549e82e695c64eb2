#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace sprite {

// The steps of one conversion, in the order they run.
enum class ConversionStage { reading, cutting, transparency, trimming, resizing, strip };

// Thrown by a conversion that was asked to stop: not a failure, nothing is
// reported; everything it held is given back on the way out.
class ConversionCancelled : public std::runtime_error {
public:
    ConversionCancelled() : std::runtime_error("cancelled") { }
};

// Watches one conversion from another thread: which stage it is at and how
// far through it, and a stop request that the conversion honours at the next
// frame (or, while reading, the next block of the file).
class ConversionMonitor {
public:
    // Told of every report, on the conversion's thread.
    using Listener = std::function<void(ConversionStage stage, int permille)>;

    explicit ConversionMonitor(Listener listener = {}) : listener_(std::move(listener)) { }

    void request_stop() { stop_ = true; }
    bool stop_requested() const { return stop_.load(std::memory_order_relaxed); }

    ConversionStage stage() const { return static_cast<ConversionStage>(stage_.load(std::memory_order_relaxed)); }
    // The part of the current stage done, 0 to 1000.
    int permille() const { return permille_.load(std::memory_order_relaxed); }

    // Called by the conversion: `done` of `total` of `stage` are done.
    void report(ConversionStage stage, qint64 done, qint64 total);
    // report, then throws ConversionCancelled once a stop has been requested.
    void checkpoint(ConversionStage stage, qint64 done, qint64 total);

private:
    const Listener listener_;
    std::atomic<bool> stop_{false};
    std::atomic<int> stage_{static_cast<int>(ConversionStage::reading)};
    std::atomic<int> permille_{0};
};

// checkpoint on a conversion that may have no monitor.
inline void checkpoint(ConversionMonitor* monitor, ConversionStage stage, qint64 done, qint64 total)
{
    if (monitor)
        monitor->checkpoint(stage, done, total);
}

} // namespace sprite
