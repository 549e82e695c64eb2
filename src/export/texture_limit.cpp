/*
 * Compares a strip's width with the limit: 16384 px gives an empty string, 16385 the warning.
 */
#include "texture_limit.h"

namespace sprite {

QString wide_strip_warning(qint64 width, const QString& cure)
{
    if (width <= kEngineTextureLimit)
        return {};
    return QStringLiteral("the strip is %1 px wide; most engines load at most %2: %3")
        .arg(width)
        .arg(kEngineTextureLimit)
        .arg(cure);
}

} // namespace sprite
