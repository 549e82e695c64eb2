#pragma once

#include <QStringList>

#include <cstdio>
#include <string>
#include <thread>

namespace sprite {

// sprite-strip's own error lines go here: the real stderr, even while a
// LibraryNoiseFilter has made descriptor 2 a pipe.
std::FILE* error_stream();

// Routes the image library's warnings (libpng's and the JPEG reader's among
// them) that reach Qt's logging to the converting thread's own list, instead
// of printing them raw; everything else goes on as before.
void capture_image_library_messages();

// The image library's messages on this thread since the last clear: they
// belong to the sheet this thread converts.
QStringList& image_library_messages();

// libpng prints its errors to the process's stderr itself, outside Qt's
// logging. While this lives, descriptor 2 is a pipe whose lines go on to the
// real stderr, except libpng's; our own lines bypass it (error_stream).
// It does nothing where descriptors are not Unix's, and in sanitizer builds,
// whose reports must always reach stderr.
class LibraryNoiseFilter {
public:
    LibraryNoiseFilter();
    ~LibraryNoiseFilter();
    LibraryNoiseFilter(const LibraryNoiseFilter&) = delete;
    LibraryNoiseFilter& operator=(const LibraryNoiseFilter&) = delete;

private:
    void pass_on(const std::string& line) const;
    void forward(int in) const;

    int real_ = -1;
    std::thread reader_;
};

} // namespace sprite
