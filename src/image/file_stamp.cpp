/*
 * Builds the stamp from the file's metadata alone; a folder gives none, just as a missing path
 * does.
 */
#include "file_stamp.h"

#include <QDateTime>
#include <QFileInfo>

namespace sprite {

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    return FileStamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
}

} // namespace sprite
