// Paths as people paste them: quoted, with blanks, as file:// URLs, from ~.

#include "pasted_path.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace sprite {
namespace {

// Tries the text as written first, then peels quotes, decodes a file URL and expands a leading ~,
// in that order, so a quoted URL works too. The size check keeps a lone quote mark from counting
// as both ends.
bool quoted(const QString& text)
{
    return text.size() >= 2
        && ((text.startsWith(u'"') && text.endsWith(u'"')) || (text.startsWith(u'\'') && text.endsWith(u'\'')));
}

} // namespace

QString usable_path(const QString& text)
{
    if (text.isEmpty() || QFileInfo::exists(text))
        return text;
    QString path = text.trimmed();
    while (quoted(path))
        path = path.mid(1, path.size() - 2).trimmed();
    if (path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(path);
        if (url.isLocalFile())
            path = url.toLocalFile();
    }
    // "~/a.png" becomes the home folder plus "/a.png"; "~name" is left alone.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    return QFileInfo::exists(path) ? path : text;
}

} // namespace sprite
