// Small copies of large sheets, for showing them whole.

#include "fitted_copy.h"

#include <algorithm>

namespace sprite {

int fitting_factor(QSize size, int side)
{
    // The division rounds down so that blocks never shrink the picture below `side`: 1000 pixels
    // for a side of 300 give factor 3 and a reduced length of 334. The inner max avoids dividing
    // by zero.
    return std::max(1, std::max(size.width(), size.height()) / std::max(1, side));
}

QImage fitted_from(const BlockReducer& reduced, int side)
{
    QImage copy = reduced.result();
    // Takes off what whole blocks could not, as from 334 to 300.
    if (std::max(copy.width(), copy.height()) > side)
        copy = copy.scaled(QSize(side, side), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return copy.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage fitted_copy(const QImage& image, int side)
{
    if (image.isNull() || side < 1)
        return {};
    // A picture that already fits is never enlarged, only converted.
    if (std::max(image.width(), image.height()) <= side)
        return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage source = image;
    const QImage::Format format = image.format();
    // The reducer reads rows as 32-bit QRgb, so any other format is converted first.
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied
        && format != QImage::Format_RGB32)
        source = image.convertToFormat(QImage::Format_ARGB32);
    // The whole blocks that keep the copy at least `side` long, then the rest smoothly.
    const int factor = fitting_factor(source.size(), side);
    // Less than twice too long, as 500 for 300: blocks of one pixel would reduce nothing.
    if (factor == 1)
        return source.scaled(QSize(side, side), Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    BlockReducer reducer(source.size(), factor, source.format() == QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < source.height(); ++y)
        reducer.add_row(reinterpret_cast<const QRgb*>(source.constScanLine(y)));
    return fitted_from(reducer, side);
}

} // namespace sprite
