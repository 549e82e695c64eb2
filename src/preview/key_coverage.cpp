// Counting what a key would remove, and the tint that shows it on the strip.

#include "key_coverage.h"

#include "checkerboard.h"
#include "conversion/conversion_stage.h"
#include "conversion/transparency_settings.h"
#include "jobs/job_monitor.h"

#include <vector>

namespace sprite {
namespace {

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
    const QSize frame = origin.frame_size();
    if (!origin.has_sheet() || strip.isEmpty() || frame.isEmpty())
        return coverage;
    // Read in place where the sheet is plain 8-bit ARGB already, as most are.
    const QImage& sheet = origin.sheet();
    const bool plain = sheet.format() == QImage::Format_ARGB32 || sheet.format() == QImage::Format_RGB32;
    const QImage rgba = plain ? sheet : sheet.convertToFormat(QImage::Format_ARGB32);
    coverage.pixels_ = qint64{strip.width()} * strip.height();
    // Counted by runs of one colour: a sprite's background is long runs.
    QRgb run_colour = 0;
    qint64 run = 0;
    const auto flush = [&] {
        if (run == 0)
            return;
        coverage.counts_[run_colour] += run;
        const int l = luma(run_colour);
        coverage.black_ += l == 0 ? run : 0;
        coverage.white_ += l == 255 ? run : 0;
        run = 0;
    };
    const int frames = (strip.width() + frame.width() - 1) / frame.width();
    std::vector<int> xs(static_cast<size_t>(frame.width()));
    std::vector<int> ys(static_cast<size_t>(strip.height()));
    for (int f = 0; f < frames; ++f) {
        checkpoint(monitor, conversion_stage::strip, f, frames);
        // Where each column and row of the frame comes from: the mapping is
        // separable, so a column and a row of calls give every pixel's.
        const int left = f * frame.width();
        const int width = std::min(frame.width(), strip.width() - left);
        for (int x = 0; x < width; ++x) {
            const std::optional<QPoint> at = origin.sheet_pixel(QPoint(left + x, 0));
            xs[static_cast<size_t>(x)] = at ? at->x() : -1;
        }
        for (int y = 0; y < strip.height(); ++y) {
            const std::optional<QPoint> at = origin.sheet_pixel(QPoint(left, y));
            ys[static_cast<size_t>(y)] = at ? at->y() : -1;
        }
        for (int y = 0; y < strip.height(); ++y) {
            if (ys[static_cast<size_t>(y)] < 0)
                continue;
            const auto* line = reinterpret_cast<const QRgb*>(rgba.constScanLine(ys[static_cast<size_t>(y)]));
            for (int x = 0; x < width; ++x) {
                const int sx = xs[static_cast<size_t>(x)];
                if (sx < 0)
                    continue;
                const QRgb pixel = line[sx];
                // A pixel that is transparent already would not change.
                if (qAlpha(pixel) == 0)
                    continue;
                const QRgb colour = pixel & RGB_MASK;
                if (colour != run_colour)
                    flush();
                run_colour = colour;
                ++run;
            }
        }
    }
    flush();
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
    for (int y = 0; y < shown.height(); ++y) {
        const int sy = nearest_source(y, strip.height(), shown.height());
        auto* out = reinterpret_cast<QRgb*>(tint.scanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            if (would_clear(origin, QPoint(nearest_source(x, strip.width(), shown.width()), sy), key))
                out[x] = stripe(x, y);
    }
    return tint;
}

bool KeyCoverage::would_clear(const StripOrigin& origin, QPoint strip_pixel, Rgb key)
{
    const std::optional<QPoint> at = origin.sheet_pixel(strip_pixel);
    if (!at)
        return false;
    const QRgb pixel = origin.sheet().pixel(*at);
    return qAlpha(pixel) > 0 && (pixel & RGB_MASK) == (qRgb(key.red, key.green, key.blue) & RGB_MASK);
}

} // namespace sprite
