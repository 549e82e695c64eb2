/*
 * Shows a strip scaled to the display's width and maps pointer positions back to its full-size
 * pixels. show_strip sets the scale and full size, which strip_pixel uses for mouse events and
 * paintEvent uses to place the marks. Marks arrive in strip pixels and are scaled at each paint,
 * while the tint is drawn as it is.
 */
#include "strip_display.h"

#include "checkerboard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace sprite {

StripDisplay::Fit StripDisplay::fit_to_width(QSize strip)
{
    if (strip.width() <= kFitWidth)
        return {strip, 1.0};
    // A 3040 × 3 strip gets the factor 0.25: the width becomes 760, and the height 0.75 truncates
    // to 0 and is raised to 1.
    const double fit_scale = static_cast<double>(kFitWidth) / strip.width();
    const int w = static_cast<int>(strip.width() * fit_scale);
    const int h = static_cast<int>(strip.height() * fit_scale);
    return {QSize(std::max(w, 1), std::max(h, 1)), fit_scale};
}

StripDisplay::StripDisplay(QWidget* parent) : QLabel(parent)
{
    setMouseTracking(true); // motion without a button held, for the eyedropper's hover
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A thin band of the display's own background around the image.
    setContentsMargins(kBorder, kBorder, kBorder, kBorder);
}

void StripDisplay::show_strip(const QImage& strip)
{
    const Fit fit = fit_to_width(strip.size());
    setPixmap(QPixmap::fromImage(render_over_checkerboard(strip, fit.size)));
    // With a border on both sides, contentsRect() is exactly the fitted image: 760 wide inside a
    // widget of 764.
    setFixedSize(fit.size + QSize(2 * kBorder, 2 * kBorder));
    // Factor and full size must change together, since strip_pixel divides by one and checks
    // bounds with the other. Marks and tint stay until they are set again.
    fit_scale_ = fit.fit_scale;
    strip_size_ = strip.size();
}

std::optional<QPoint> StripDisplay::strip_pixel(QPoint position) const
{
    const QPoint pixel(static_cast<int>(position.x() / fit_scale_), static_cast<int>(position.y() / fit_scale_));
    // Tested before truncation, which would take -0.5 to 0.
    if (position.x() < 0 || position.y() < 0 || !QRect(QPoint(0, 0), strip_size_).contains(pixel))
        return std::nullopt;
    return pixel;
}

void StripDisplay::set_marks(std::vector<QRect> boxes)
{
    marks_ = std::move(boxes);
    update();
}

void StripDisplay::set_tint(QImage tint)
{
    tint_ = std::move(tint);
    update();
}

void StripDisplay::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    if (marks_.empty() && tint_.isNull())
        return;
    QPainter painter(this);
    // From here on, coordinates count from the image's corner, inside the border.
    painter.translate(contentsRect().topLeft());
    if (!tint_.isNull())
        painter.drawImage(0, 0, tint_);
    painter.setPen(QPen(palette().color(QPalette::Link), 1));
    for (const QRect& box : marks_) {
        const QRectF shown(
            box.x() * fit_scale_, box.y() * fit_scale_, box.width() * fit_scale_, box.height() * fit_scale_);
        // A 1-pixel pen covers one pixel more than the rectangle's size, so a box shown 20 wide is
        // drawn as 19 to stay within its own pixels.
        painter.drawRect(shown.adjusted(0, 0, -1, -1));
    }
}

namespace {

// The event's position in whole pixels from the image's top-left corner.
QPoint whole_pixels(const QLabel& label, const QMouseEvent* event)
{
    const QPoint corner = label.contentsRect().topLeft();
    // Floor, not a plain cast, keeps positions just outside negative: -0.5 becomes -1, which
    // strip_pixel rejects.
    return QPoint(static_cast<int>(std::floor(event->position().x())) - corner.x(),
        static_cast<int>(std::floor(event->position().y())) - corner.y());
}

} // namespace

void StripDisplay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        if (const std::optional<QPoint> pixel = strip_pixel(whole_pixels(*this, event)))
            Q_EMIT clicked(*pixel);
    QLabel::mousePressEvent(event);
}

void StripDisplay::leaveEvent(QEvent* event)
{
    // Sent only when the pointer leaves the whole widget; moving from the image onto the border
    // sends neither this nor hovered.
    Q_EMIT left();
    QLabel::leaveEvent(event);
}

void StripDisplay::mouseMoveEvent(QMouseEvent* event)
{
    if (const std::optional<QPoint> pixel = strip_pixel(whole_pixels(*this, event)))
        Q_EMIT hovered(*pixel);
    QLabel::mouseMoveEvent(event);
}

} // namespace sprite
