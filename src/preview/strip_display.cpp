#include "strip_display.h"

#include "checkerboard.h"

#include <QPixmap>

#include <algorithm>

namespace sprite {

StripDisplay::Fit StripDisplay::fit_to_width(QSize strip)
{
    if (strip.width() <= kFitWidth)
        return {strip, 1.0};
    const double fit_scale = static_cast<double>(kFitWidth) / strip.width();
    const int w = static_cast<int>(strip.width() * fit_scale);
    const int h = static_cast<int>(strip.height() * fit_scale);
    return {QSize(std::max(w, 1), std::max(h, 1)), fit_scale};
}

StripDisplay::StripDisplay(QWidget* parent) : QLabel(parent) { }

void StripDisplay::show_strip(const QImage& strip)
{
    const Fit fit = fit_to_width(strip.size());
    setPixmap(QPixmap::fromImage(render_over_checkerboard(strip, fit.size)));
    fit_scale_ = fit.fit_scale;
}

} // namespace sprite
