// libpng as the yardstick for our PNG reader.

#include "libpng_pixels.h"

#include <png.h>

#include <cstring>
#include <vector>

namespace sprite::test {
namespace {

// The file is borrowed, not copied, so it must outlive the read. `at` is the offset of the next
// byte to hand out.
struct Reading {
    const QByteArray* file;
    qsizetype at = 0;
};

void read_from(png_structp png, png_bytep data, png_size_t length)
{
    auto* reading = static_cast<Reading*>(png_get_io_ptr(png));
    // png_error does not return: it jumps back to the setjmp in libpng_rgba, so the copy below
    // never runs past the buffer.
    if (reading->at + qsizetype(length) > reading->file->size())
        png_error(png, "read past the end");
    std::memcpy(data, reading->file->constData() + reading->at, length);
    reading->at += qsizetype(length);
}

void quiet(png_structp, png_const_charp) { }

} // namespace

QImage libpng_rgba(const QByteArray& file)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, quiet);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    QImage image;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return {};
    }
    Reading reading{&file};
    png_set_read_fn(png, &reading, read_from);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // Only pixels that still have no alpha get the 0xff. Alpha from the file or from the expansion
    // above is kept.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image = QImage(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)), QImage::Format_RGBA8888);
    if (image.isNull())
        png_error(png, "no memory for the image");
    // The rows point into the image's own memory, so libpng decodes straight into it.
    for (int y = 0; y < image.height(); ++y)
        rows.push_back(image.scanLine(y));
    png_read_image(png, rows.data());
    // Reads on to the end chunk, so a file cut short after its pixels is refused too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

} // namespace sprite::test
