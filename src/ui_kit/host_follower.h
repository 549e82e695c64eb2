#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace sprite {

// Calls `follow` whenever `host` is resized, for as long as `owner` lives:
// what floats over another widget (a notice, a progress bar) keeps its place.
class HostFollower : public QObject {
public:
    HostFollower(QWidget& host, QObject& owner, std::function<void()> follow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* host_;
    std::function<void()> follow_;
};

} // namespace sprite
