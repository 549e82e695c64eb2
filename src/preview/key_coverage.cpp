// Counting what a key would remove, and the tint that shows it on the strip.

#include "key_coverage.h"

#include "checkerboard.h"
#include "conversion/conversion_stage.h"
#include "jobs/job_monitor.h"

namespace sprite {
namespace {

// ITU-R 601-2 luma, rounded to the nearest, as the transparency modes take it.
int luma(QRgb p)
{
    return (19595 * qRed(p) + 38470 * qGreen(p) + 7471 * qBlue(p) + 32768) >> 16;
}

// A stripe of the tint: red, strong on every other band of the diagonal.
QRgb stripe(int x, int y)
{
    return ((x + y) / 3) % 2 ? qPremultiply(qRgba(230, 20, 20, 200)) : qPremultiply(qRgba(230, 20, 20, 110));
}

} // namespace

QRgb key_stripe_over(QRgb pixel, int x, int y)
{
    const QRgb s = stripe(x, y);
    const int rest = 255 - qAlpha(s);
    const auto mix = [rest](int top, int below) { return top + (below * rest + 127) / 255; };
    return qRgb(mix(qRed(s), qRed(pixel)), mix(qGreen(s), qGreen(pixel)), mix(qBlue(s), qBlue(pixel)));
}

KeyCoverage KeyCoverage::of(const StripOrigin& origin, QSize strip, JobMonitor* monitor)
{
    KeyCoverage coverage;
    if (!origin.has_sheet() || strip.isEmpty())
        return coverage;
    const QImage rgba = origin.sheet().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < strip.height(); ++y) {
        checkpoint(monitor, conversion_stage::strip, y, strip.height());
        for (int x = 0; x < strip.width(); ++x) {
            const std::optional<QPoint> at = origin.sheet_pixel(QPoint(x, y));
            if (!at)
                continue;
            const QRgb pixel = reinterpret_cast<const QRgb*>(rgba.constScanLine(at->y()))[at->x()];
            ++coverage.pixels_;
            // A pixel that is transparent already would not change.
            if (qAlpha(pixel) == 0)
                continue;
            const QRgb p = pixel & RGB_MASK;
            ++coverage.counts_[p];
            const int l = luma(p);
            coverage.black_ += l == 0;
            coverage.white_ += l == 255;
        }
    }
    return coverage;
}

qint64 KeyCoverage::keyed_by(Rgb key) const
{
    const auto found = counts_.find(qRgb(key.red, key.green, key.blue) & RGB_MASK);
    return found == counts_.end() ? 0 : found->second;
}

QImage KeyCoverage::tint(const StripOrigin& origin, QSize strip, QSize shown, Rgb key)
{
    QImage tint(shown, QImage::Format_ARGB32_Premultiplied);
    tint.fill(Qt::transparent);
    if (!origin.has_sheet() || strip.isEmpty())
        return tint;
    const QRgb wanted = qRgb(key.red, key.green, key.blue) & RGB_MASK;
    const QImage& sheet = origin.sheet();
    for (int y = 0; y < shown.height(); ++y) {
        const int sy = nearest_source(y, strip.height(), shown.height());
        auto* out = reinterpret_cast<QRgb*>(tint.scanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            const std::optional<QPoint> at
                = origin.sheet_pixel(QPoint(nearest_source(x, strip.width(), shown.width()), sy));
            if (at && (sheet.pixel(*at) & RGB_MASK) == wanted)
                out[x] = stripe(x, y);
        }
    }
    return tint;
}

} // namespace sprite
