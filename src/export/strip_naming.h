#pragma once

#include <QString>

namespace sprite {

// Where a strip goes by default: the source's folder, its file name without
// the last extension, then "_strip.png". Leading dots of the name are not an
// extension: "walk.sheet.png" -> "walk.sheet_strip.png", ".hidden" ->
// ".hidden_strip.png".
QString default_strip_path(const QString& source_path);

// The file name part of default_strip_path.
QString default_strip_name(const QString& source_path);

// The file name of `path` without its last extension, by the same rule.
QString file_stem(const QString& path);

// `path` with its last extension (if any) replaced by `suffix` (as
// "_anim.png" or ".json"), in the same folder.
QString with_suffix(const QString& path, const QString& suffix);

// `path` with "_rowN" before its extension: row N's own file (N from 1);
// row 0 is `path` itself.
QString of_row(const QString& path, int row);

// The folder part of `source_path`, without the separator that ends it
// unless the folder is a root ("/", "C:/"); empty when the path names no folder.
QString source_folder(const QString& source_path);

} // namespace sprite
