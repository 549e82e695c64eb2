#include "window_geometry.h"

#include <algorithm>

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace sprite {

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
    window.resize(w, h);
    if (!m.hasCaptured(3))
        return true;
    const QPoint position(m.captured(3).toInt(), m.captured(4).toInt());
    const QRect placed(position, QSize(w, h));
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(placed)) {
            window.move(position);
            break;
        }
    return true;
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
