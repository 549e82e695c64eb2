#include "window_geometry.h"

#include <QRegularExpression>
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
    if (m.hasCaptured(3))
        window.move(m.captured(3).toInt(), m.captured(4).toInt());
    return true;
}

} // namespace sprite
