#pragma once

#include "test_programs.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace sprite {

struct ProcessOutput {
    int code;
    QString out;
    QString err;
};

inline ProcessOutput sprite_strip(const QStringList& args, const QString& cwd)
{
    QProcess process;
    process.setWorkingDirectory(cwd);
    process.start(QStringLiteral(SPRITE_STRIP_PATH), args);
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
        QString::fromLocal8Bit(process.readAllStandardError())};
}

// The lines of stderr, less libpng's own in sanitizer builds: there the
// program leaves descriptor 2 alone, so that a sanitizer's report always
// reaches it.
inline qsizetype lines_of_ours(const QString& err)
{
    QStringList lines = err.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast(); // after the last line end
#if defined(SPRITE_ADDRESS_SANITIZER)
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("libpng ")); });
#endif
    return lines.size(); // blank lines count: they would be noise too
}

} // namespace sprite
