#pragma once

#include "conversion/conversion_monitor.h"

#include <QObject>

namespace sprite {

// Work on a thread of its own, watched from the GUI thread: its stage and
// progress, and a way to stop it.
class MonitoredJob : public QObject {
public:
    // The work stops at its next frame; its end is told it was cancelled.
    void cancel() { monitor_.request_stop(); }
    const ConversionMonitor& monitor() const { return monitor_; }

protected:
    explicit MonitoredJob(QObject* owner) : QObject(owner) { }

    ConversionMonitor monitor_;
};

} // namespace sprite
