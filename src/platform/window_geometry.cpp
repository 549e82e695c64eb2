#include "window_geometry.h"

#include <algorithm>
#include <optional>

#include <QGuiApplication>
#include <QLayout>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace sprite {

namespace {

// The screen a window at `placed` goes on: the one it overlaps most, else
// (a monitor since unplugged) the primary one.
const QScreen* screen_for(const QRect& placed)
{
    const QScreen* best = QGuiApplication::primaryScreen();
    qint64 most = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->availableGeometry().intersected(placed);
        const qint64 area = qint64{common.width()} * common.height();
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    return best;
}

} // namespace

bool apply_geometry_text(QWidget& window, const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,5})x(\\d{1,5})(?:\\+(-?\\d{1,6})\\+(-?\\d{1,6}))?$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    if (w < 1 || h < 1)
        return false;
    // The minimum the window's rows need, known once its layout has run.
    if (window.layout())
        window.layout()->activate();
    const std::optional<QPoint> position
        = m.hasCaptured(3) ? std::optional(QPoint(m.captured(3).toInt(), m.captured(4).toInt())) : std::nullopt;
    const QScreen* screen = screen_for(QRect(position.value_or(QPoint()), QSize(w, h)));
    if (!screen) {
        window.resize(w, h);
        return true;
    }
    // No larger than the screen's free area, with room for the title bar and
    // the frame the window system adds.
    const QRect area = screen->availableGeometry();
    const int border = 2;
    const QSize frame(2 * border, title_bar_height(window) + 2 * border);
    const QSize size = QSize(std::min(w, area.width() - frame.width()), std::min(h, area.height() - frame.height()))
                           .expandedTo(window.minimumSize());
    window.resize(size);
    if (!position)
        return true;
    window.move(*position);
    keep_on_screen(window);
    return true;
}

void keep_on_screen(QWidget& window)
{
    const QScreen* screen = screen_for(QRect(window.pos(), window.size()));
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int border = 2;
    const QSize outer = window.size() + QSize(2 * border, title_bar_height(window) + 2 * border);
    const QPoint at(std::clamp(window.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
        std::clamp(window.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    if (at != window.pos())
        window.move(at);
}

QString geometry_text(const QWidget& window)
{
    return QStringLiteral("%1x%2+%3+%4").arg(window.width()).arg(window.height()).arg(window.x()).arg(window.y());
}

QPoint cascaded_position(QPoint wanted, const QList<QPoint>& taken, int step)
{
    QPoint at = wanted;
    step = std::max(step, 1); // the corners taken are finitely many: this ends
    while (taken.contains(at))
        at += QPoint(step, step);
    return at;
}

int title_bar_height(const QWidget& window)
{
    const int frame = window.geometry().top() - window.frameGeometry().top();
    return frame > 0 ? frame : window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

} // namespace sprite
