#pragma once

#include <QByteArray>
#include <QIODevice>

namespace sprite {

// Whether a file in `format` (Qt's name: "bmp", "gif", "jpeg", "webp") ends
// before the first image's data does. Qt's readers fill what is missing with
// grey or black and report success, so it is checked from the file's own
// structure: a BMP's rows against its size, a GIF's blocks up to the end of
// its first image, a JPEG's end marker after its first scan, a WebP's RIFF
// size. False for other formats, and for files too damaged to tell (their
// reader then says what is wrong).
bool is_cut_short(QIODevice& file, const QByteArray& format);

} // namespace sprite
