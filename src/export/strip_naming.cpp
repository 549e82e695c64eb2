// Where a strip goes by default: beside its sheet, named after it.

#include "strip_naming.h"

#include <QFileInfo>

namespace sprite {
namespace {

// A backslash separates folders only where the system says so; elsewhere it
// is a character of the name.
qsizetype name_start(const QString& path)
{
#ifdef Q_OS_WIN
    const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
#else
    const qsizetype slash = path.lastIndexOf(u'/');
#endif
    return slash + 1;
}

} // namespace

QString file_stem(const QString& path)
{
    QString name = path.mid(name_start(path));
    qsizetype first_non_dot = 0;
    while (first_non_dot < name.size() && name[first_non_dot] == u'.')
        ++first_non_dot;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > first_non_dot)
        name.truncate(dot);
    return name;
}

QString with_suffix(const QString& path, const QString& suffix)
{
    return path.left(name_start(path)) + file_stem(path) + suffix;
}

QString default_strip_name(const QString& source_path)
{
    return file_stem(source_path) + QStringLiteral("_strip.png");
}

QString default_strip_path(const QString& source_path)
{
    return source_path.left(name_start(source_path)) + default_strip_name(source_path);
}

QString source_folder(const QString& source_path)
{
    const qsizetype start = name_start(source_path);
    if (start == 0)
        return {};
    const QString folder = source_path.left(start - 1);
    // The separator stays where the folder is a root: "/" or "C:/".
    return start == 1 || folder.endsWith(u':') ? source_path.left(start) : folder;
}

QString of_row(const QString& path, int row)
{
    if (row == 0)
        return path;
    const QString suffix = QFileInfo(path).suffix();
    return with_suffix(path, QStringLiteral("_row%1").arg(row) + (suffix.isEmpty() ? QString() : u'.' + suffix));
}

} // namespace sprite
