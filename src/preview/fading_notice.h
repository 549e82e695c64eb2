#pragma once

#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

class QGraphicsOpacityEffect;

namespace sprite {

// A short line that floats over the top of a host widget, stays a moment and
// fades: news that needs no answer ("Saved walk_anim.png, 1.2 MB").
class FadingNotice : public QLabel {
public:
    static constexpr int kShownMs = 2500;
    static constexpr int kFadeMs = 800;

    explicit FadingNotice(QWidget& host);

    // Shows `text` afresh, fully opaque, however far an earlier one had faded.
    void show_notice(const QString& text);

private:
    void dock();

    QPointer<QWidget> host_;
    QGraphicsOpacityEffect* opacity_;
    QPropertyAnimation fade_;
    QTimer hold_;
};

} // namespace sprite
