// A conversion on a thread of its own, reporting back on the GUI thread.

#include "conversion_job.h"

#include <QMetaObject>

namespace sprite {

JobOutcome JobOutcome::of(const std::function<ProcessResult(ConversionMonitor&)>& work, ConversionMonitor& monitor)
{
    JobOutcome outcome;
    try {
        outcome.result = work(monitor);
    } catch (const ConversionCancelled&) {
        outcome.cancelled = true;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    return outcome;
}

ConversionJob::ConversionJob(QObject* owner, Work work, Done done) : QObject(owner), done_(std::move(done))
{
    thread_ = std::thread([this, work = std::move(work)] {
        outcome_ = JobOutcome::of(work, monitor_);
        // Dropped with the job if it is destroyed before the event loop gets here.
        QMetaObject::invokeMethod(
            this, [this] { finish(); }, Qt::QueuedConnection);
    });
}

ConversionJob::~ConversionJob()
{
    monitor_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

void ConversionJob::finish()
{
    thread_.join();
    JobOutcome outcome = std::move(outcome_);
    // A cancel pressed after the work's last step still means no result.
    if (monitor_.stop_requested() && outcome.result)
        outcome = {.cancelled = true};
    deleteLater();
    if (done_)
        done_(std::move(outcome));
}

} // namespace sprite
