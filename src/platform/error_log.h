#pragma once

#include <QString>

namespace sprite {

// The process's error log: records at the error level only, each a header
// line "YYYY-MM-DD HH:MM:SS,mmm - ERROR - message" in local time followed by
// the details, appended in UTF-8. Built on Qt's logging: other messages go
// on to the handler that was installed before.
class ErrorLog {
public:
    // Opens `path` for appending, so it exists after every start. A file that
    // cannot be opened is no reason to fail: records are then dropped.
    static void install(const QString& path);

    // Writes one record; a failed write is ignored.
    static void record(const QString& message, const QString& details);
};

} // namespace sprite
