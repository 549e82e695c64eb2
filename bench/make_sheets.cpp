// Writes the benchmark's sheets as PNG files, for whole-process timings.
// usage: make_sheets DIR

#include "sheet_generator.h"

#include "codecs/image_file_writer.h"

#include <QDir>

#include <cstdio>
#include <tuple>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: make_sheets DIR\n", stderr);
        return 2;
    }
    // The argument arrives in the system's 8-bit encoding, so it is decoded as such for a folder
    // name beyond ASCII.
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    struct Sheet {
        const char* name;
        int size;
        int grid;
        bool key;
    };
    // Size over grid gives the frame side: 512 / 4 = 128, 2048 / 8 = 256 and 8192 / 16 = 512
    // pixels. The last field puts the same figures on the opaque key.
    for (const Sheet& s : {Sheet{"S", 512, 4, false}, Sheet{"M", 2048, 8, false}, Sheet{"L", 8192, 16, false},
             Sheet{"S_rgb", 512, 4, true}, Sheet{"M_rgb", 2048, 8, true}, Sheet{"L_rgb", 8192, 16, true}}) {
        const QString path = dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(s.name)));
        sprite::write_image_atomically(sprite::bench::make_sheet(s.size, s.grid, s.key), path, "png");
        // Paths go to stdout one a line, the usage text to stderr, so a script can read the list.
        std::printf("%s\n", qPrintable(path));
    }
    // A loop of its own, as the painted generator takes no key flag.
    for (const auto& [name, size, grid] :
        {std::tuple{"S_painted", 512, 4}, std::tuple{"M_painted", 2048, 8}, std::tuple{"L_painted", 8192, 16}}) {
        const QString path = dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(name)));
        sprite::write_image_atomically(sprite::bench::make_painted_sheet(size, grid), path, "png");
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
