/*
 * Paints a slider's value above its handle, after the base class has drawn the slider, in height
 * that both size hints reserve.
 */
#include "value_slider.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace sprite {

ValueSlider::ValueSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) { }

int ValueSlider::value_height() const
{
    return fontMetrics().height() + 2;
}

// Room for the value above the groove, and as much below so the groove stays centred.
QSize ValueSlider::sizeHint() const
{
    return QSlider::sizeHint() + QSize(0, 2 * value_height());
}

QSize ValueSlider::minimumSizeHint() const
{
    return QSlider::minimumSizeHint() + QSize(0, 2 * value_height());
}

void ValueSlider::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    QStyleOptionSlider option;
    initStyleOption(&option);
    // The style knows where it drew the handle, so the text follows it under any style.
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    const QString text = QString::number(value());
    const int width = fontMetrics().horizontalAdvance(text);
    QRect area(handle.center().x() - width / 2, handle.top() - value_height(), width, value_height());
    // Keeps the number inside the widget at both ends: 24 wide in 200, its left edge stops at 176.
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
    area.moveLeft(std::clamp(area.left(), 0, std::max(0, this->width() - width)));
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, Qt::AlignCenter, text);
}

} // namespace sprite
