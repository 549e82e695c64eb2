// The formats a sheet is read in, from the build's one declaration.

#include "input_formats.h"

#include <QImageReader>

namespace sprite {
namespace {

// Turns the rows of an included table into one list of InputFormat, and picks from it the
// extensions of the formats that Qt can read on the running system.
struct Row {
    const char* name;
    const char* extensions;
    const char* mime;
    bool needs_plugin;
};

constexpr Row kRows[] = {
#include "input_formats_table.inc"
};

} // namespace

const std::vector<InputFormat>& input_formats()
{
    // Built on the first call and kept, so the reference handed out stays valid for later callers.
    static const std::vector<InputFormat> formats = [] {
        std::vector<InputFormat> all;
        for (const Row& row : kRows)
            all.push_back({row.name, QString::fromLatin1(row.extensions).split(u' '), QString::fromLatin1(row.mime),
                row.needs_plugin});
        return all;
    }();
    return formats;
}

QStringList readable_extensions()
{
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList extensions;
    // PNG passes even if Qt does not list it; another row passes only if its name matches Qt's
    // spelling exactly.
    for (const InputFormat& format : input_formats())
        if (format.name == "png" || readable.contains(format.name))
            extensions << format.extensions;
    return extensions;
}

} // namespace sprite
