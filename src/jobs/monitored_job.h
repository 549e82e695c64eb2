#pragma once

#include "job_monitor.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace sprite {

// Work on a thread of its own, watched from the GUI thread: its stage and
// progress, and a way to stop it. Destroying the job never waits: the work
// is told to stop and ends on its own, and what it made is dropped.
class MonitoredJob : public QObject {
public:
    ~MonitoredJob() override;

    // The work stops at its next checkpoint; its end is told it was cancelled.
    void cancel() { shared_->monitor.request_stop(); }
    const JobMonitor& monitor() const { return shared_->monitor; }
    // `ended` runs on the GUI thread once the work has returned, whether or
    // not the job is still there: for what must be held until then.
    void on_work_ended(std::function<void()> ended);

protected:
    // What the job and its thread share; the thread may outlive the job.
    struct Shared {
        JobMonitor monitor;
        std::mutex lock;
        MonitoredJob* job = nullptr; // cleared when the job goes; under `lock`
        bool work_ended = false; // under `lock`
        std::function<void()> ended; // under `lock`
    };

    explicit MonitoredJob(QObject* owner);

    // Called on the thread once the work returned, with `lock` held:
    // `deliver` runs on the GUI thread unless the job goes first.
    static void work_returned(Shared& shared, std::function<void(MonitoredJob&)> deliver);

    const std::shared_ptr<Shared> shared_;
};

} // namespace sprite
