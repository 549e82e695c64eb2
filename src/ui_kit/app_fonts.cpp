/*
 * Builds the application's fonts, a new QFont per call, from one family list whose order decides
 * which family is tried first; the variants differ only in point size and weight.
 */
#include "app_fonts.h"

#include <QStringList>

namespace sprite {
namespace {

QFont app_font(int point_size, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans"),
        QStringLiteral("Noto Color Emoji")});
    font.setPointSize(point_size);
    font.setBold(bold);
    return font;
}

} // namespace

QFont FONT_MAIN()
{
    return app_font(10, false);
}

QFont FONT_BOLD()
{
    return app_font(10, true);
}

QFont FONT_TITLE()
{
    return app_font(11, true);
}

QFont FONT_SMALL()
{
    return app_font(9, false);
}

} // namespace sprite
