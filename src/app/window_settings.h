#pragma once

#include <QString>

#include <optional>

namespace sprite {

// The window settings file: one JSON object on one line. This program uses
// its "main_geometry" and "preview_geometry" members; any others are the
// user's and survive every write, in their place.
class WindowSettings {
public:
    // `file` is resolved against the working directory at each access.
    explicit WindowSettings(QString file);

    // The text stored under `key`; nothing when the file is missing or
    // damaged, its top level is no object, or the value is not a string.
    std::optional<QString> geometry(const char* key) const;

    // Sets `key` to `geometry`, in its old place or appended, and replaces
    // the file whole or not at all. A file that does not parse, whose top
    // level is not an object, or of over 1 MiB (read as damaged, with a
    // warning naming its size) is replaced by an object holding `key` alone.
    // A read-only file is left as it is. Failures are silent.
    void store_geometry(const char* key, const QString& geometry) const;

private:
    QString file_;
};

} // namespace sprite
