#pragma once

#include <QImage>
#include <QRgb>

#include <cstdlib>

namespace sprite::fuzz {

// Qt rounds formats of more than 8 bits a channel a little differently on
// different paths (a view of a sheet, or a copy), most of all where alpha is
// near 0: there what shows, premultiplied, may differ by one step.
inline bool rounds_by_path(QImage::Format format)
{
    switch (format) {
    case QImage::Format_BGR30:
    case QImage::Format_RGB30:
    case QImage::Format_A2BGR30_Premultiplied:
    case QImage::Format_A2RGB30_Premultiplied:
    case QImage::Format_Grayscale16:
        return true;
    default:
        return QImage::toPixelFormat(format).bitsPerPixel() > 32;
    }
}

inline bool same_pixel(QRgb shown, QRgb expected, bool loosely)
{
    if (!loosely)
        return shown == expected;
    const QRgb p = qPremultiply(shown);
    const QRgb q = qPremultiply(expected);
    // A few steps above transparent, the paths disagree on the colour itself
    // (one gives red 255 at alpha 2, the other black): at most alpha + 1 shows.
    const int slack = qAlpha(q) <= 4 ? qAlpha(q) + 1 : 1;
    return std::abs(qRed(p) - qRed(q)) <= slack && std::abs(qGreen(p) - qGreen(q)) <= slack
        && std::abs(qBlue(p) - qBlue(q)) <= slack && std::abs(qAlpha(p) - qAlpha(q)) <= 1;
}

// Whether two 8-bit RGBA images hold the same pixels, loosely as above.
inline bool same_pixels(const QImage& shown, const QImage& expected, bool loosely)
{
    if (shown.size() != expected.size())
        return false;
    const QImage a = shown.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (!same_pixel(p[x], q[x], loosely))
                return false;
    }
    return true;
}

} // namespace sprite::fuzz
