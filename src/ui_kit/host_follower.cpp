/*
 * Runs a callback on a host widget's resizes through an event filter, which is a child of the
 * owner and so goes with it.
 */
#include "host_follower.h"

#include <QEvent>
#include <QWidget>

namespace sprite {

HostFollower::HostFollower(QWidget& host, QObject& owner, std::function<void()> follow)
    : QObject(&owner), host_(&host), follow_(std::move(follow))
{
    host.installEventFilter(this);
}

bool HostFollower::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize)
        follow_();
    // The event is passed on, not consumed, so the host still handles its own resize.
    return QObject::eventFilter(watched, event);
}

} // namespace sprite
