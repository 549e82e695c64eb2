#pragma once

#include "conversion/conversion_monitor.h"
#include "preview/converted_sheet.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace sprite::test {

// What a slow conversion saw, read by the test on the GUI thread.
struct SlowRuns {
    std::atomic<int> started{0};
    std::atomic<int> stopped{0}; // ended by a stop request
};

// A conversion of `steps` reading steps of 10 ms each, stopping when asked,
// then the core's own conversion.
inline SheetConverter slow_converter(SlowRuns& runs, int steps = 500)
{
    return [&runs, steps](const ConversionParameters& parameters, const ProcessOptions& options, const QImage& sheet,
               ConversionMonitor& monitor) {
        ++runs.started;
        try {
            for (int i = 0; i < steps; ++i) {
                monitor.checkpoint(ConversionStage::reading, i, steps);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        } catch (const ConversionCancelled&) {
            ++runs.stopped;
            throw;
        }
        return convert_sheet(parameters, options, sheet, monitor);
    };
}

} // namespace sprite::test
