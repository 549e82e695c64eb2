// A background job's link to its thread, cut when the job goes.

#include "monitored_job.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace sprite {

MonitoredJob::MonitoredJob(QObject* owner) : QObject(owner), shared_(std::make_shared<Shared>())
{
    shared_->job = this;
}

MonitoredJob::~MonitoredJob()
{
    shared_->monitor.request_stop();
    const std::lock_guard lock(shared_->lock);
    shared_->job = nullptr;
}

void MonitoredJob::on_work_ended(std::function<void()> ended)
{
    std::unique_lock lock(shared_->lock);
    if (!shared_->work_ended) {
        shared_->ended = std::move(ended);
        return;
    }
    lock.unlock();
    ended();
}

void MonitoredJob::work_returned(Shared& shared, std::function<void(MonitoredJob&)> deliver)
{
    shared.work_ended = true;
    if (shared.ended && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(shared.ended), Qt::QueuedConnection);
    shared.ended = nullptr;
    // Posted while the job cannot be mid-destruction (its destructor takes
    // the lock); a job destroyed before the event loop gets there drops it.
    if (MonitoredJob* const job = shared.job)
        QMetaObject::invokeMethod(
            job, [job, deliver = std::move(deliver)] { deliver(*job); }, Qt::QueuedConnection);
}

} // namespace sprite
