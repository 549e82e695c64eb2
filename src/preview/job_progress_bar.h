#pragma once

#include "jobs/job_monitor.h"

#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace sprite {

class MonitoredJob;

// A running conversion's stage and the part of it done. It appears only for
// a job still running after kShowDelayMs, so quick conversions do not flicker.
class JobProgressBar : public QProgressBar {
public:
    static constexpr int kShowDelayMs = 150;

    explicit JobProgressBar(QWidget* parent = nullptr);

    // Floats over the bottom of `host` instead of taking a row of a layout,
    // so that its coming and going moves nothing.
    void float_over_bottom_of(QWidget& host);

    // Follows `job` until it ends or follow is called again; none hides the bar.
    void follow(const MonitoredJob* job);

    // What the bar says for each stage.
    static QString stage_text(const char* stage);

private:
    void update_from_job();
    void dock();

    QPointer<const MonitoredJob> job_;
    QPointer<QWidget> host_;
    QTimer delay_;
    QTimer poll_;
};

} // namespace sprite
