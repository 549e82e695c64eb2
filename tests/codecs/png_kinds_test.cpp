#include "support/libpng_pixels.h"
#include "support/test_images.h"

#include "codecs/sheet_reader.h"
#include "conversion/sprite_logic.h"
#include "image/core_errors.h"

#include <QFile>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

// A namespace of its own: the tests are compiled together with the decoder's.
namespace sprite::png_kinds {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::SheetFolder;

// One kind of PNG file: colour type, bit depth, interlacing, transparency.
struct Kind {
    int colour; // PNG_COLOR_TYPE_*
    int depth;
    bool interlaced;
    bool transparency; // tRNS: a transparent grey or RGB colour, or palette alphas
};

std::string name_of(const Kind& k, int width, int height)
{
    return "colour " + std::to_string(k.colour) + ", " + std::to_string(k.depth) + " bits"
        + (k.interlaced ? ", Adam7" : "") + (k.transparency ? ", tRNS" : "") + ", " + std::to_string(width) + "x"
        + std::to_string(height);
}

int channels_of(int colour)
{
    switch (colour) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

void write_to(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// A file of random samples of the kind, written by libpng. With
// transparency, the first pixel's colour is the transparent one, so some
// pixels are transparent; a palette has 5 entries (fewer for 1 bit), the
// first two with alphas.
Bytes png_of(const Kind& k, int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    const int channels = channels_of(k.colour);
    const int levels = 1 << k.depth;
    const int entries = k.colour == PNG_COLOR_TYPE_PALETTE ? std::min(levels, 5) : 0;
    const auto sample = [&] { return entries > 0 ? int(random() % entries) : int(random() % levels); };
    std::vector<std::vector<int>> samples(static_cast<size_t>(height));
    for (auto& row : samples) {
        row.resize(static_cast<size_t>(width * channels));
        for (int& s : row)
            s = sample();
    }
    // Some pixels repeat the first one: those are transparent with a tRNS colour.
    for (int y = 0; y < height; ++y)
        for (int x = (y % 2); x < width; x += 3)
            for (int c = 0; c < channels; ++c)
                samples[size_t(y)][size_t(x * channels + c)] = samples[0][size_t(c)];

    Bytes file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "libpng could not write " << name_of(k, width, height);
        return {};
    }
    png_set_write_fn(png, &file, write_to, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), k.depth, k.colour,
        k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    if (entries > 0) {
        for (int i = 0; i < entries; ++i)
            palette.push_back({png_byte(i * 50), png_byte(255 - i * 40), png_byte(i * 13)});
        png_set_PLTE(png, info, palette.data(), entries);
    }
    png_color_16 colour{};
    png_byte alphas[2] = {0, 128};
    if (k.transparency) {
        if (entries > 0) {
            png_set_tRNS(png, info, alphas, std::min(entries, 2), nullptr);
        } else {
            colour.gray = png_uint_16(samples[0][0]);
            colour.red = png_uint_16(samples[0][0]);
            colour.green = png_uint_16(channels > 1 ? samples[0][1] : 0);
            colour.blue = png_uint_16(channels > 2 ? samples[0][2] : 0);
            png_set_tRNS(png, info, nullptr, 0, &colour);
        }
    }
    png_write_info(png, info);
    // Rows as stored: samples packed big-endian into bytes.
    std::vector<Bytes> rows(size_t(height), Bytes((size_t(width) * channels * k.depth + 7) / 8, 0));
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < width * channels; ++i) {
            const unsigned v = unsigned(samples[size_t(y)][size_t(i)]);
            Bytes& row = rows[size_t(y)];
            if (k.depth == 16) {
                row[size_t(2 * i)] = png_byte(v >> 8);
                row[size_t(2 * i + 1)] = png_byte(v);
            } else {
                const int bit = i * k.depth;
                row[size_t(bit / 8)] |= png_byte(v << (8 - k.depth - bit % 8));
            }
        }
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows)
        pointers.push_back(row.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return file;
}

QImage libpng_rgba(const Bytes& file)
{
    return test::libpng_rgba(QByteArray(reinterpret_cast<const char*>(file.data()), qsizetype(file.size())));
}

QString write_file(SheetFolder& folder, const char* name, const Bytes& bytes)
{
    const QString path = folder.path(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
}

QString write_file(SheetFolder& folder, const char* name, const QByteArray& bytes)
{
    return write_file(folder, name, Bytes(bytes.begin(), bytes.end()));
}

// A file of the given chunks between its header and its image data.
QByteArray png_with(quint32 width, quint32 height, int colour, const QByteArray& raw,
    const std::vector<std::pair<const char*, QByteArray>>& before_data)
{
    QByteArray header(13, '\0');
    for (int i = 0; i < 4; ++i) {
        header[i] = char(width >> (24 - 8 * i));
        header[4 + i] = char(height >> (24 - 8 * i));
    }
    header[8] = 8;
    header[9] = char(colour);
    QByteArray file = QByteArray("\x89PNG\r\n\x1a\n", 8) + test::png_chunk("IHDR", header);
    for (const auto& [kind, body] : before_data)
        file += test::png_chunk(kind, body);
    return file + test::png_chunk("IDAT", test::zlib_of(raw)) + test::png_chunk("IEND", {});
}

// Every kind the standard defines, at sizes where Adam7's passes are empty,
// partial and whole, gives libpng's pixels exactly, in 8 bits a channel.
TEST(PngKinds, EveryKindGivesLibpngsPixels)
{
    std::vector<Kind> kinds;
    for (const bool interlaced : {false, true}) {
        for (const int depth : {1, 2, 4, 8, 16})
            for (const bool transparency : {false, true})
                kinds.push_back({PNG_COLOR_TYPE_GRAY, depth, interlaced, transparency});
        for (const int depth : {1, 2, 4, 8})
            for (const bool transparency : {false, true})
                kinds.push_back({PNG_COLOR_TYPE_PALETTE, depth, interlaced, transparency});
        for (const int depth : {8, 16}) {
            for (const bool transparency : {false, true})
                kinds.push_back({PNG_COLOR_TYPE_RGB, depth, interlaced, transparency});
            kinds.push_back({PNG_COLOR_TYPE_GRAY_ALPHA, depth, interlaced, false});
            kinds.push_back({PNG_COLOR_TYPE_RGB_ALPHA, depth, interlaced, false});
        }
    }
    SheetFolder folder;
    unsigned seed = 1;
    for (const Kind& kind : kinds)
        for (const QSize size : {QSize(1, 1), QSize(2, 2), QSize(7, 5), QSize(33, 17)}) {
            const std::string name = name_of(kind, size.width(), size.height());
            const Bytes file = png_of(kind, size.width(), size.height(), seed++);
            const QImage expected = libpng_rgba(file);
            ASSERT_FALSE(expected.isNull()) << name;
            QImage ours;
            try {
                ours = read_sheet(write_file(folder, "kind.png", file));
            } catch (const std::exception& e) {
                ADD_FAILURE() << name << ": " << e.what();
                continue;
            }
            const QImage rgba = ours.convertToFormat(QImage::Format_RGBA8888);
            ASSERT_EQ(rgba.size(), expected.size()) << name;
            int wrong = 0;
            for (int y = 0; y < rgba.height(); ++y)
                wrong += std::memcmp(rgba.constScanLine(y), expected.constScanLine(y), size_t(rgba.width()) * 4) != 0;
            EXPECT_EQ(wrong, 0) << name << ": rows differing from libpng's";
            // Strips stay 8 bits a channel.
            EXPECT_LE(ours.depth(), 32) << name;
        }
}

// A transparent grey keeps its colour under alpha 0, and the trim finds the
// figure inside it.
TEST(PngKinds, TransparentGreyKeepsItsColourAndTrims)
{
    // Two 4 x 4 cells, grey 8 bits: level 1 transparent all round a 2 x 2 figure of level 200 in each.
    QByteArray raw;
    for (int y = 0; y < 4; ++y) {
        raw += char(0);
        for (int x = 0; x < 8; ++x)
            raw += char((y == 1 || y == 2) && (x % 4 == 1 || x % 4 == 2) ? 200 : 1);
    }
    const QByteArray trns("\x00\x01", 2);
    SheetFolder folder;
    const QString path = write_file(folder, "grey.png", png_with(8, 4, 0, raw, {{"tRNS", trns}}));
    const QImage sheet = read_sheet(path);
    EXPECT_EQ(sheet.pixel(0, 0), qRgba(1, 1, 1, 0));
    EXPECT_EQ(sheet.pixel(5, 1), qRgba(200, 200, 200, 255));
    const ProcessResult result = SpriteLogic::process_image(path, 1, 2, {.trim_padding = true});
    EXPECT_EQ(result.strip_img.size(), QSize(4, 2)); // each 4 x 4 cell trimmed to the figure's 2 x 2
}

// Damaged files are refused with the fault named; a damaged ancillary
// chunk is skipped.
TEST(PngKinds, DamageIsRefusedOrAnAncillaryChunkSkipped)
{
    QByteArray raw;
    for (int y = 0; y < 2; ++y) {
        raw += char(0);
        raw += QByteArray(2, char(y == 0 ? 1 : 200));
    }
    const QByteArray palette("\x00\x00\x00\xff\xff\xff", 6);
    const QByteArray good = png_with(2, 2, 3, raw, {{"PLTE", palette}});
    SheetFolder folder;
    const auto refusal = [&](const QByteArray& bytes) -> std::string {
        try {
            read_sheet(write_file(folder, "damaged.png", bytes));
        } catch (const ConversionError& e) {
            EXPECT_TRUE(e.kind() == ErrorKind::damaged || e.kind() == ErrorKind::cut_short) << e.what();
            return e.what();
        }
        return "read";
    };
    // Index 200 of a 2-entry palette.
    EXPECT_NE(refusal(good).find("palette index 200 past the palette's 2 entries"), std::string::npos) << refusal(good);
    EXPECT_NE(refusal(good).find("damaged.png: "), std::string::npos);
    // The IDAT's checksum broken.
    QByteArray bad_crc = good;
    const qsizetype idat = bad_crc.indexOf("IDAT");
    bad_crc[idat + 4] = char(bad_crc[idat + 4] ^ 0x01);
    EXPECT_NE(refusal(bad_crc).find("IDAT chunk is damaged"), std::string::npos) << refusal(bad_crc);
    // Cut short inside the image data.
    EXPECT_NE(refusal(good.left(idat + 6)).find("cut short"), std::string::npos) << refusal(good.left(idat + 6));

    // A text chunk with a wrong checksum: skipped, the pixels as they are.
    QByteArray raw_ok;
    for (int y = 0; y < 2; ++y)
        raw_ok += QByteArray(1, '\0') + QByteArray(2, char(1));
    QByteArray text_file = png_with(2, 2, 3, raw_ok, {{"PLTE", palette}, {"tEXt", QByteArray("Title\0walk", 10)}});
    const qsizetype text = text_file.indexOf("tEXt");
    text_file[text + 6] = char(text_file[text + 6] ^ 0x20);
    const QImage image = read_sheet(write_file(folder, "text.png", text_file));
    EXPECT_EQ(image.pixel(1, 1), qRgb(255, 255, 255));
}

} // namespace
} // namespace sprite::png_kinds
