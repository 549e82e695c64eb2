/*
 * Floats a message over its host in a repeatable cycle: the hold timer runs out and starts the
 * opacity fade, whose end hides the label.
 */
#include "fading_notice.h"

#include "ui_kit/host_follower.h"

#include <QGraphicsOpacityEffect>

namespace sprite {

FadingNotice::FadingNotice(QWidget& host) : QLabel(&host), host_(&host), opacity_(new QGraphicsOpacityEffect(this))
{
    setObjectName(QStringLiteral("lbl_notice"));
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    setMargin(6);
    setGraphicsEffect(opacity_);
    fade_.setTargetObject(opacity_);
    fade_.setPropertyName("opacity");
    fade_.setDuration(kFadeMs);
    fade_.setStartValue(1.0);
    fade_.setEndValue(0.0);
    connect(&fade_, &QPropertyAnimation::finished, this, &QWidget::hide);
    hold_.setSingleShot(true);
    hold_.setInterval(kShownMs);
    connect(&hold_, &QTimer::timeout, this, [this] { fade_.start(); });
    new HostFollower(host, *this, [this] { dock(); });
    hide();
}

void FadingNotice::show_notice(const QString& text)
{
    // A fade still running would go on dimming the new text and then hide it.
    fade_.stop();
    opacity_->setOpacity(1.0);
    setText(text);
    dock();
    show();
    hold_.start();
}

void FadingNotice::dock()
{
    constexpr int kInset = 10;
    // Long text is capped at the host's width less both insets: a 300 px host leaves at most 280.
    const QSize size = sizeHint().boundedTo(QSize(host_->width() - 2 * kInset, sizeHint().height()));
    setGeometry((host_->width() - size.width()) / 2, kInset, std::max(1, size.width()), size.height());
    raise();
}

} // namespace sprite
