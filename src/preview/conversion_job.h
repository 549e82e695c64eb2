#pragma once

#include "conversion/conversion_monitor.h"
#include "conversion/sprite_logic.h"

#include <QObject>

#include <exception>
#include <functional>
#include <optional>
#include <thread>

namespace sprite {

// How a conversion ended: with a result, a failure, or stopped on request.
struct JobOutcome {
    std::optional<ProcessResult> result;
    std::exception_ptr failure;
    bool cancelled = false;

    // Runs `work` here, catching whatever ends it.
    static JobOutcome of(const std::function<ProcessResult(ConversionMonitor&)>& work, ConversionMonitor& monitor);
};

// One conversion on a thread of its own, so the windows keep answering. The
// work must own everything it reads (copies, shared images): it may outlive
// the state of the window that started it by the time it takes to reach a
// stop. `done` runs on the GUI thread after the work ended, unless the job
// was destroyed first; then the job deletes itself.
class ConversionJob : public QObject {
public:
    using Work = std::function<ProcessResult(ConversionMonitor&)>;
    using Done = std::function<void(JobOutcome)>;

    ConversionJob(QObject* owner, Work work, Done done);
    // Asks the work to stop and waits for it; `done` does not run.
    ~ConversionJob() override;

    // The work stops at its next frame; `done` is told it was cancelled.
    void cancel() { monitor_.request_stop(); }
    bool cancelling() const { return monitor_.stop_requested(); }
    const ConversionMonitor& monitor() const { return monitor_; }

private:
    void finish();

    ConversionMonitor monitor_;
    Done done_;
    JobOutcome outcome_; // written by the thread before it posts finish()
    std::thread thread_;
};

} // namespace sprite
