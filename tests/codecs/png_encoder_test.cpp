#include "codecs/deflater.h"
#include "codecs/png_decoder.h"
#include "codecs/png_encoder.h"
#include "codecs/png_file_writer.h"
#include "codecs/png_row_filter.h"
#include "conversion/sprite_logic.h"
#include "image/core_errors.h"
#include "image/strip_rows.h"
#include "support/full_disk.h"
#include "support/test_images.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <png.h>
#include <zlib.h>

#include <functional>
#include <vector>

namespace sprite {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What every decoder must give back: the strip's rows as 8-bit RGBA.
Bytes rgba_rows(const StripRows& rows)
{
    const size_t row_bytes = static_cast<size_t>(rows.width()) * 4;
    Bytes all(row_bytes * static_cast<size_t>(rows.height()));
    for (int y = 0; y < rows.height(); ++y)
        rows.read_row(y, all.data() + static_cast<size_t>(y) * row_bytes);
    return all;
}

Bytes decoded_by_libpng(const QByteArray& file)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.constData(), static_cast<size_t>(file.size())))
        return {};
    image.format = PNG_FORMAT_RGBA;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        return {};
    return pixels;
}

// The reference library's own decoding of each file, through one run of the
// system's Python: a line "MODE SHA-256-of-RGBA" per file, in order.
QByteArrayList decoded_by_pillow_sha256(const std::vector<QByteArray>& files)
{
    return test::run_python_on(files,
        QStringLiteral("import hashlib, sys\nfrom PIL import Image\nfor path in sys.argv[1:]:\n"
                       "    im = Image.open(path)\n    im.load()\n"
                       "    print(im.mode, hashlib.sha256(im.convert('RGBA').tobytes()).hexdigest())"));
}

QByteArray sha256_of(const Bytes& bytes)
{
    return QCryptographicHash::hash(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), QCryptographicHash::Sha256)
        .toHex();
}

QImage gradient(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x * 7 % 256, y * 5 % 256, (x + y) % 256, (x * y) % 256));
    return image;
}

struct RoundTrip {
    const char* name;
    QImage image;
    int threads;
    size_t band_bytes;
};

void PrintTo(const RoundTrip& c, std::ostream* os)
{
    *os << c.name;
}

class PngRoundTrip : public testing::TestWithParam<RoundTrip> { };

// Every decoder sees exactly the strip's pixels, whatever the bands.
TEST_P(PngRoundTrip, DecodersSeeTheStripsPixels)
{
    const RoundTrip& c = GetParam();
    const StripRows rows(c.image);
    const QByteArray file = PngEncoder(c.threads, c.band_bytes).encode(rows);
    const Bytes expected = rgba_rows(rows);
    EXPECT_EQ(PngEncoder(1, c.band_bytes).encode(rows), file) << "the threads change nothing";

    EXPECT_EQ(QImage::fromData(file, "PNG").convertToFormat(QImage::Format_ARGB32), c.image);
    EXPECT_EQ(decoded_by_libpng(file), expected);
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const std::optional<QImage> ours = PngDecoder::decode(buffer, qint64{1} << 30);
    ASSERT_TRUE(ours.has_value()) << "our reader declined it";
    EXPECT_EQ(*ours, c.image);
}

// Noise around blank stretches longer than the encoder's run-length
// threshold, inside rows and across them, starting and ending off any
// boundary, so the compressor switches strategy again and again mid-row.
QImage noise_between_blank_stretches(int width, int height)
{
    QImage image = test::noise_image(width, height);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (y % 3 != 0)
            std::fill_n(row, width, qRgba(0, 0, 0, 0));
        else
            std::fill(row + width / 12 + y % 5, row + width - width / 12, qRgba(0, 0, 0, 0));
    }
    return image;
}

// Painted pixels: a gradient with a little noise, as brushes and shading
// leave it; once filtered, short random values that hardly ever repeat.
QImage painted(int width, int height, quint32 seed = 3)
{
    const auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>(seed >> 24) % 21 - 10;
    };
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                qRgba(std::clamp(x / 3 + noise(), 0, 255), std::clamp(y * 2 + noise(), 0, 255), 90 + noise(), 255));
    return image;
}

// Flat colours repeating every 13 pixels: long matches, nothing a
// run of one value could code.
QImage tiled(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x % 13 * 19, (x % 13 + y % 3) * 23, x % 13 * 7, 255));
    return image;
}

QImage transparent_with_colour(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgba(200, 10, 30, 0)); // colour kept under zero alpha: straight alpha
    return image;
}

// Groups of `rows` rows, painted, tiled and blank in turn, so that bands of
// each kind meet in one stream.
QImage painted_tiled_and_blank(int width, int height, int rows)
{
    const QImage kinds[] = {painted(width, height), tiled(width, height), transparent_with_colour(width, height)};
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        std::copy_n(kinds[y / rows % 3].constScanLine(y), width * 4, image.scanLine(y));
    return image;
}

std::vector<RoundTrip> round_trips()
{
    return {RoundTrip{"tiny", gradient(1, 1), 1, 4 << 20}, RoundTrip{"one_row", gradient(300, 1), 2, 4 << 20},
        RoundTrip{"one_column", gradient(1, 300), 2, 16}, RoundTrip{"wide", gradient(5000, 3), 2, 4 << 20},
        RoundTrip{"tall", gradient(3, 5000), 2, 100},
        RoundTrip{"transparent", transparent_with_colour(40, 30), 1, 4 << 20},
        RoundTrip{"noisy", test::noise_image(300, 200), 2, 4 << 20},
        // 7 bands of 3 rows, the last with 2; more threads than cores
        RoundTrip{"bands_not_dividing_rows", test::noise_image(50, 20), 3, 3 * (50 * 4 + 1)},
        RoundTrip{"one_band_per_row", gradient(64, 33), 2, 1},
        RoundTrip{"blank_stretches_in_noise", noise_between_blank_stretches(12001, 40), 2, 7 * (12001 * 4 + 1)},
        // Bands of one kind each, and bands of two kinds (40 rows a band over
        // groups of 24), each spanning several deflate blocks.
        RoundTrip{"band_kinds_mixed", painted_tiled_and_blank(2001, 150, 24), 2, 24 * (2001 * 4 + 1)},
        RoundTrip{"band_kinds_mixed_within_bands", painted_tiled_and_blank(2001, 150, 24), 2, 40 * (2001 * 4 + 1)}};
}

INSTANTIATE_TEST_SUITE_P(Images, PngRoundTrip, testing::ValuesIn(round_trips()),
    [](const testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

// The same files through the reference library, all in one Python process.
TEST(PngRoundTripInPillow, SeesEveryStripsPixels)
{
    const std::vector<RoundTrip> cases = round_trips();
    std::vector<QByteArray> files;
    for (const RoundTrip& c : cases)
        files.push_back(PngEncoder(c.threads, c.band_bytes).encode(StripRows(c.image)));
    const QByteArrayList decoded = decoded_by_pillow_sha256(files);
    ASSERT_EQ(decoded.size(), qsizetype(cases.size())) << decoded.join('\n').toStdString();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(decoded[qsizetype(i)], "RGBA " + sha256_of(rgba_rows(StripRows(cases[i].image)))) << cases[i].name;
}

// The filtered bytes of an image's rows, as the encoder deflates them.
Bytes filtered(const QImage& image)
{
    const StripRows rows(image);
    const size_t row_bytes = static_cast<size_t>(rows.width()) * 4;
    Bytes out((row_bytes + 1) * static_cast<size_t>(rows.height()));
    Bytes above(row_bytes), current(row_bytes);
    PngRowFilter filter(row_bytes);
    for (int y = 0; y < rows.height(); ++y) {
        rows.read_row(y, current.data());
        filter.filter(current.data(), y > 0 ? above.data() : nullptr, out.data() + (row_bytes + 1) * size_t(y));
        std::swap(above, current);
    }
    return out;
}

// Painted rows deflate smaller with run lengths alone; repeating flat
// colours and blank areas need the full search.
TEST(Deflater, ChoosesRunLengthsOnlyWhereTheyAreNoLarger)
{
    const struct {
        const char* name;
        QImage image;
        int strategy;
    } cases[] = {
        {"painted", painted(600, 40), Z_RLE},
        {"tiled", tiled(600, 40), Deflater::kStrategy},
        {"painted_and_tiled", painted_tiled_and_blank(600, 40, 10), Deflater::kStrategy},
        {"one_pixel", painted(1, 1), Z_RLE},
    };
    for (const auto& c : cases) {
        Bytes data = filtered(c.image);
        Deflater deflater;
        EXPECT_EQ(deflater.choose_strategy(data.data(), data.size()), c.strategy) << c.name;
        // The choice holds up on the whole of the data.
        z_stream probe{};
        const auto whole = [&](int strategy) {
            deflateInit2(&probe, Deflater::kLevel, Z_DEFLATED, -15, 8, strategy);
            Bytes out(deflateBound(&probe, static_cast<uLong>(data.size())));
            probe.next_in = data.data();
            probe.avail_in = static_cast<uInt>(data.size());
            probe.next_out = out.data();
            probe.avail_out = static_cast<uInt>(out.size());
            deflate(&probe, Z_FINISH);
            const uLong size = probe.total_out;
            deflateEnd(&probe);
            return size;
        };
        if (c.strategy == Z_RLE)
            EXPECT_LE(whole(Z_RLE), whole(Deflater::kStrategy)) << c.name;
        else
            EXPECT_GT(whole(Z_RLE), whole(Deflater::kStrategy)) << c.name;
    }
}

// Raw deflate data inflated by zlib and by libdeflate (the sheet reader's
// inflater), each of which must give back exactly `expected`.
void expect_inflates_to(const QByteArray& deflated, const Bytes& expected, const std::string& name)
{
    Bytes by_zlib(expected.size() + 1);
    z_stream stream{};
    ASSERT_EQ(inflateInit2(&stream, -15), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.constData()));
    stream.avail_in = static_cast<uInt>(deflated.size());
    stream.next_out = by_zlib.data();
    stream.avail_out = static_cast<uInt>(by_zlib.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << name << ": " << (stream.msg ? stream.msg : "");
    EXPECT_EQ(stream.avail_in, 0u) << name;
    by_zlib.resize(by_zlib.size() - stream.avail_out);
    inflateEnd(&stream);
    EXPECT_EQ(by_zlib, expected) << name;

    Bytes by_libdeflate(expected.size());
    libdeflate_decompressor* inflater = libdeflate_alloc_decompressor();
    EXPECT_EQ(libdeflate_deflate_decompress(inflater, deflated.constData(), static_cast<size_t>(deflated.size()),
                  by_libdeflate.data(), by_libdeflate.size(), nullptr),
        LIBDEFLATE_SUCCESS)
        << name;
    libdeflate_free_decompressor(inflater);
    EXPECT_EQ(by_libdeflate, expected) << name;
}

// Zero stretches long enough to be coded as runs, of every length the band
// can hold (whole 64-byte blocks: every remainder of 258 a stretch can
// leave), between noise, at a band's start and end, over two bands.
TEST(Deflater, ZeroStretchesInflateExactly)
{
    std::uint32_t seed = 5;
    const auto noise = [&seed](Bytes& out, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            seed = seed * 1664525u + 1013904223u;
            out.push_back(static_cast<std::uint8_t>(seed >> 24 | 1));
        }
    };
    for (size_t blocks = 0; blocks <= 129; ++blocks) {
        const size_t zeros = (size_t{32} << 10) + 64 * blocks + 13;
        Bytes first;
        noise(first, 77);
        first.resize(first.size() + zeros);
        noise(first, 33);
        Bytes second(zeros + blocks % 7, 0); // all zeros: the stretch is the band
        noise(second, blocks % 3);
        Deflater deflater;
        const QByteArray one = deflater.deflate_band(first.data(), first.size(), true);
        expect_inflates_to(one, first, "one band, " + std::to_string(zeros) + " zeros");
        QByteArray two = deflater.deflate_band(first.data(), first.size(), false);
        two += deflater.deflate_band(second.data(), second.size(), true);
        Bytes both = first;
        both.insert(both.end(), second.begin(), second.end());
        expect_inflates_to(two, both, "two bands, " + std::to_string(zeros) + " zeros");
        // A run costs a few bytes, not a few per 258 zeros.
        EXPECT_LT(one.size(), 77 + 33 + 120) << zeros;
    }
}

quint32 be32(const uchar* p)
{
    return quint32{p[0]} << 24 | quint32{p[1]} << 16 | quint32{p[2]} << 8 | p[3];
}

// The file's structure, checked by hand: signature, IHDR, IDAT chunks of
// bounded size, IEND, every CRC, and the zlib stream with its Adler-32.
TEST(PngEncoder, WritesAStandardFileWithCorrectChecksums)
{
    const QImage image = test::noise_image(1024, 700); // over one IDAT chunk
    const QByteArray file = PngEncoder(2, 64 << 10).encode(StripRows(image));
    const auto* bytes = reinterpret_cast<const uchar*>(file.constData());
    ASSERT_EQ(file.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));

    std::vector<QByteArray> types;
    QByteArray stream;
    qsizetype at = 8;
    while (at + 12 <= file.size()) {
        const quint32 length = be32(bytes + at);
        ASSERT_LE(at + 12 + qsizetype{length}, file.size());
        const QByteArray type = file.mid(at + 4, 4);
        types.push_back(type);
        const quint32 crc = static_cast<quint32>(crc32(0, bytes + at + 4, length + 4));
        EXPECT_EQ(be32(bytes + at + 8 + length), crc) << type.toStdString() << " at " << at;
        if (type == "IHDR") {
            ASSERT_EQ(length, 13u);
            EXPECT_EQ(be32(bytes + at + 8), 1024u);
            EXPECT_EQ(be32(bytes + at + 12), 700u);
            EXPECT_EQ(file.mid(at + 16, 5), QByteArray("\x08\x06\x00\x00\x00", 5));
        }
        if (type == "IDAT") {
            EXPECT_LE(qsizetype{length}, PngFileWriter::kLargestIdat);
            stream += file.mid(at + 8, length);
        }
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size());
    ASSERT_GE(types.size(), 4u);
    EXPECT_EQ(types.front(), "IHDR");
    EXPECT_EQ(types.back(), "IEND");
    EXPECT_GT(std::count(types.begin(), types.end(), "IDAT"), 1);

    // One zlib stream holding every filtered row, its checksum at its end.
    const size_t raw_size = 700 * (1 + 1024 * 4);
    Bytes raw(raw_size + 1);
    uLongf raw_length = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &raw_length, reinterpret_cast<const Bytef*>(stream.constData()),
                  static_cast<uLong>(stream.size())),
        Z_OK);
    ASSERT_EQ(raw_length, raw_size);
    const auto* tail = reinterpret_cast<const uchar*>(stream.constData()) + stream.size() - 4;
    EXPECT_EQ(be32(tail), static_cast<quint32>(adler32(1, raw.data(), static_cast<uInt>(raw_size))));
}

// Each row takes the filter that leaves the smallest signed magnitudes.
TEST(PngRowFilter, ChoosesTheFilterWithTheSmallestSum)
{
    constexpr size_t kBytes = 64;
    const auto row_of = [](const std::function<int(size_t)>& byte) {
        Bytes row(kBytes);
        for (size_t i = 0; i < kBytes; ++i)
            row[i] = static_cast<std::uint8_t>(byte(i));
        return row;
    };
    const Bytes noise = row_of([](size_t i) { return (i * 2654435761u) >> 13; });
    const struct {
        const char* name;
        Bytes row;
        Bytes prior;
        int expected;
    } cases[] = {
        {"constant: nothing to predict", row_of([](size_t) { return 0; }), noise, 0},
        {"each pixel its left neighbour plus nine", row_of([](size_t i) { return i / 4 * 9; }), noise, 1},
        {"the row above again", noise, noise, 2},
        {"the mean of left and above", row_of([](size_t i) { return i < 4 ? 100 : 100 + (i / 4) % 2; }),
            row_of([](size_t i) { return i < 4 ? 200 : 100 + (i / 4 + 1) % 2; }), 3},
        // the left half repeats the row above, the right half its left neighbours
        {"the nearest of left, above and above-left",
            row_of([&noise](size_t i) { return i < kBytes / 2 ? noise[i] : 101; }),
            row_of([&noise](size_t i) { return i < kBytes / 2 ? noise[i] : 100; }), 4},
    };
    for (const auto& c : cases) {
        PngRowFilter filter(kBytes);
        Bytes out(kBytes + 1);
        filter.filter(c.row.data(), c.prior.data(), out.data());
        EXPECT_EQ(out[0], c.expected) << c.name;
    }
}

// A strip encoded straight from frames is the one their assembled strip
// gives, whatever the frames' format.
TEST(StripRows, FramesGiveTheAssembledStripsPixels)
{
    const QImage sheet = test::noise_image(64, 24);
    for (const QImage::Format format : {QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_RGBA8888,
             QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888, QImage::Format_Grayscale8,
             QImage::Format_Grayscale16, QImage::Format_RGBA64, QImage::Format_Indexed8, QImage::Format_Mono}) {
        const QImage converted = sheet.convertToFormat(format);
        const FrameList frames = SpriteLogic::prepare_frames(converted, 2, 4);
        const QImage strip = SpriteLogic::lay_out_strip(frames);
        EXPECT_EQ(rgba_rows(StripRows(frames)), rgba_rows(StripRows(strip))) << format;
        EXPECT_EQ(QImage::fromData(PngEncoder(2, 256).encode(StripRows(frames)), "PNG")
                      .convertToFormat(QImage::Format_ARGB32),
            strip)
            << format;
    }
}

TEST(PngEncoder, RefusesEmptyAndOversizedStrips)
{
    EXPECT_THROW(PngEncoder().encode(StripRows(QImage())), ConversionError);
    EXPECT_THROW(PngEncoder().encode(StripRows(FrameList{})), ConversionError);
    // Frames side by side wider than a PNG file here can hold.
    const FrameList wide(2, QImage(600000, 1, QImage::Format_ARGB32));
    try {
        PngEncoder().encode(StripRows(wide));
        ADD_FAILURE() << "no error";
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::strip_too_large) << e.what();
    }
}

} // namespace
} // namespace sprite
