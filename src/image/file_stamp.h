#pragma once

#include <QString>

#include <optional>

namespace sprite {

// What tells a file's content changed without reading it: its size and its
// last modification, as the file system reports them.
struct FileStamp {
    qint64 size = 0;
    qint64 modified_ms = 0; // since the epoch

    // None when there is no file at `path`.
    static std::optional<FileStamp> of(const QString& path);
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

} // namespace sprite
