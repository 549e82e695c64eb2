#pragma once

#include "codecs/reading_stage.h"
#include "jobs/job_monitor.h"
#include "jobs/job_threads.h"
#include "preview/converted_sheet.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace sprite::test {

// What a slow conversion saw, read by the test on the GUI thread.
struct SlowRuns {
    std::atomic<int> started{0};
    std::atomic<int> stopped{0}; // ended by a stop request
    // While set, the conversion neither moves on nor looks for a stop: what
    // does not wait for it returns while it still runs.
    std::atomic<bool> held{false};
};

// A conversion of `steps` reading steps of 10 ms each, stopping when asked,
// then the core's own conversion.
inline SheetConverter slow_converter(SlowRuns& runs, int steps = 500)
{
    return [&runs, steps](const ConversionParameters& parameters, const ProcessOptions& options, const QImage& sheet,
               JobMonitor& monitor) {
        ++runs.started;
        try {
            for (int i = 0; i < steps; ++i) {
                while (runs.held)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                monitor.checkpoint(kReadingStage, i, steps);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        } catch (const JobCancelled&) {
            ++runs.stopped;
            throw;
        }
        return convert_sheet(parameters, options, sheet, monitor);
    };
}

} // namespace sprite::test
