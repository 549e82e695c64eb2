// The progress bar of a conversion running in the background.

#include "job_progress_bar.h"

#include <QCoreApplication>

#include "ui_kit/host_follower.h"

#include "conversion/conversion_stage.h"
#include "jobs/monitored_job.h"

#include <algorithm>

namespace sprite {

JobProgressBar::JobProgressBar(QWidget* parent) : QProgressBar(parent)
{
    setObjectName(QStringLiteral("job_progress"));
    // The range matches the monitor's permille, so 420 reads as 42 %.
    setRange(0, 1000);
    setTextVisible(true);
    hide();
    delay_.setSingleShot(true);
    delay_.setInterval(kShowDelayMs);
    // Updating first puts current values in the bar before it appears; a job that ended during the
    // delay leaves job_ null, and the bar stays hidden.
    connect(&delay_, &QTimer::timeout, this, [this] {
        update_from_job();
        if (job_)
            show();
    });
    poll_.setInterval(50);
    connect(&poll_, &QTimer::timeout, this, [this] { update_from_job(); });
}

void JobProgressBar::float_over_bottom_of(QWidget& host)
{
    setParent(&host);
    host_ = &host;
    new HostFollower(host, *this, [this] { dock(); });
    dock();
}

void JobProgressBar::dock()
{
    constexpr int kInset = 10;
    // A host 300 px wide gives a bar of 280; the floor of 1 keeps the width positive on a very
    // narrow host.
    const int height = sizeHint().height();
    setGeometry(kInset, host_->height() - height - kInset, std::max(1, host_->width() - 2 * kInset), height);
    raise();
}

QString JobProgressBar::stage_text(const char* stage)
{
    if (!stage)
        return {};
    // Reading is the one stage long enough on a large sheet to need saying twice.
    if (QLatin1String(stage) == QLatin1String(conversion_stage::reading))
        return QCoreApplication::translate("JobProgressBar", "読み込み / reading");
    return QString::fromLatin1(stage);
}

void JobProgressBar::follow(const MonitoredJob* job)
{
    // job_ is a QPointer, so it turns null when the job is destroyed; the next poll sees that and
    // ends the display.
    job_ = job;
    // Hidden even when another job was showing, so the new one waits out the full delay too.
    hide();
    if (!job) {
        update_from_job();
        return;
    }
    delay_.start();
    poll_.start();
}

void JobProgressBar::update_from_job()
{
    // Stopping delay_ as well cancels a pending appearance.
    if (!job_) {
        delay_.stop();
        poll_.stop();
        hide();
        return;
    }
    const JobMonitor& monitor = job_->monitor();
    setValue(monitor.permille());
    setFormat(stage_text(monitor.stage()) + QStringLiteral(" %p%"));
}

} // namespace sprite
