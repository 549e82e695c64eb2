// Decodes an image and encodes it again as PNG with the codec settings the
// converter uses: the floor that the converter's own work is measured against.
// usage: png_roundtrip IN OUT

#include "codecs/image_file_writer.h"
#include "codecs/sheet_reader.h"

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: png_roundtrip IN OUT\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[2]);
    sprite::write_image_atomically(
        sprite::read_sheet(QString::fromLocal8Bit(argv[1])), output, sprite::writable_format(output).value_or("png"));
    return 0;
}
