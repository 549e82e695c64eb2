#pragma once

#include "job_threads.h"
#include "monitored_job.h"

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sprite {

// How background work ended: with a result, a failure, or stopped on request.
template <typename Result> struct Outcome {
    std::optional<Result> result;
    std::exception_ptr failure;
    bool cancelled = false;

    // Runs `work` here, catching whatever ends it.
    static Outcome of(const std::function<Result(JobMonitor&)>& work, JobMonitor& monitor)
    {
        Outcome outcome;
        try {
            outcome.result = work(monitor);
        } catch (const JobCancelled&) {
            outcome.cancelled = true;
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        return outcome;
    }
};

// Work on a thread of its own, so the windows keep answering. The work must
// own everything it reads (copies, shared images): it may outlive the window
// that started it. `done` runs on the GUI thread after the work ended, unless
// the job was destroyed first; then the job deletes itself. Destroying a job
// returns at once: its work stops at its next checkpoint, and what it holds
// is released when it returns.
template <typename Result> class BackgroundJob : public MonitoredJob {
public:
    using Work = std::function<Result(JobMonitor&)>;
    using Done = std::function<void(Outcome<Result>)>;

    // Throws std::system_error when no thread can be started.
    BackgroundJob(QObject* owner, Work work, Done done) : MonitoredJob(owner), done_(std::move(done))
    {
        JobThreads::start([shared = shared_, work = std::move(work)]() mutable {
            auto outcome = std::make_shared<Outcome<Result>>(Outcome<Result>::of(work, shared->monitor));
            work = nullptr; // what the work read goes as soon as it is done
            const std::lock_guard lock(shared->lock);
            work_returned(*shared,
                [outcome](MonitoredJob& job) { static_cast<BackgroundJob&>(job).finish(std::move(*outcome)); });
        });
    }

private:
    void finish(Outcome<Result> outcome)
    {
        // A cancel pressed after the work's last step still means no result,
        // and a failure meanwhile is not reported.
        if (shared_->monitor.stop_requested())
            outcome = {.cancelled = true};
        deleteLater();
        if (done_)
            done_(std::move(outcome));
    }

    Done done_;
};

} // namespace sprite
