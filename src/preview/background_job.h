#pragma once

#include "conversion/sprite_logic.h"
#include "monitored_job.h"

#include <QMetaObject>

#include <exception>
#include <functional>
#include <optional>
#include <thread>

namespace sprite {

// How background work ended: with a result, a failure, or stopped on request.
template <typename Result> struct Outcome {
    std::optional<Result> result;
    std::exception_ptr failure;
    bool cancelled = false;

    // Runs `work` here, catching whatever ends it.
    static Outcome of(const std::function<Result(ConversionMonitor&)>& work, ConversionMonitor& monitor)
    {
        Outcome outcome;
        try {
            outcome.result = work(monitor);
        } catch (const ConversionCancelled&) {
            outcome.cancelled = true;
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    }
};

// Work on a thread of its own, so the windows keep answering. The work must
// own everything it reads (copies, shared images): it may outlive the state
// of the window that started it by the time it takes to reach a stop.
// `done` runs on the GUI thread after the work ended, unless the job was
// destroyed first; then the job deletes itself.
template <typename Result> class BackgroundJob : public MonitoredJob {
public:
    using Work = std::function<Result(ConversionMonitor&)>;
    using Done = std::function<void(Outcome<Result>)>;

    BackgroundJob(QObject* owner, Work work, Done done) : MonitoredJob(owner), done_(std::move(done))
    {
        thread_ = std::thread([this, work = std::move(work)] {
            outcome_ = Outcome<Result>::of(work, monitor_);
            // Dropped with the job if it is destroyed before the event loop gets here.
            QMetaObject::invokeMethod(
                this, [this] { finish(); }, Qt::QueuedConnection);
        });
    }

    // Asks the work to stop and waits for it; `done` does not run.
    ~BackgroundJob() override
    {
        monitor_.request_stop();
        if (thread_.joinable())
            thread_.join();
    }

private:
    void finish()
    {
        thread_.join();
        Outcome<Result> outcome = std::move(outcome_);
        // A cancel pressed after the work's last step still means no result,
        // and a failure meanwhile is not reported.
        if (monitor_.stop_requested())
            outcome = {.cancelled = true};
        deleteLater();
        if (done_)
            done_(std::move(outcome));
    }

    Done done_;
    Outcome<Result> outcome_; // written by the thread before it posts finish()
    std::thread thread_;
};

using JobOutcome = Outcome<ProcessResult>;
using ConversionJob = BackgroundJob<ProcessResult>;

} // namespace sprite
