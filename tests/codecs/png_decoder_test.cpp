/*
 * Builds PNG files in memory from seeded random pixels, then checks how PngDecoder and read_sheet
 * treat them. Samples pass through filtered_rows and test::zlib_of into a PngParts, whose file()
 * frames them as chunks, so a test can alter one layer and still have the layers outside it built
 * around the change. Sound files must give the same image as Qt's reader; damaged ones must be
 * refused with words that name the fault. The parameterised suites take their cases from
 * taken_files and damaged_files, which hold functions that build a file when its test runs. The
 * seeds are fixed, so a case has the same bytes on each run.
 */
#include "support/test_images.h"

#include "codecs/png_decoder.h"
#include "codecs/sheet_reader.h"
#include "image/core_errors.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace sprite {
namespace {

using Bytes = std::vector<std::uint8_t>;

// PNG's predictors, the encoding side, written plainly.
int predictor(int type, int a, int b, int c)
{
    switch (type) {
    case 1:
        return a;
    case 2:
        return b;
    case 3:
        // Worked out in int, so the sum can't wrap at 255: 255 and 254 give 509 / 2 = 254, rounded
        // down as PNG asks.
        return (a + b) / 2;
    case 4: {
        // These are the distances of a, b and c from a + b - c, with that estimate already
        // cancelled out. Ties go to a, then b, then c, and a decoder must use the same order. With
        // a = 10, b = 20, c = 10 the distances are 10, 0 and 10, so b is chosen.
        const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
        return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
    }
    default:
        return 0;
    }
}

// Rows filtered with the five filters in turn (row y with filter y % 5,
// shifted by `first_filter`), as the bytes a zlib stream holds.
QByteArray filtered_rows(const std::vector<Bytes>& rows, int bpp, int first_filter = 0)
{
    QByteArray out;
    Bytes zero(rows.front().size(), 0);
    for (size_t y = 0; y < rows.size(); ++y) {
        const Bytes& row = rows[y];
        // The row above the first counts as zeros. Prediction uses the unfiltered samples of both
        // rows, not the bytes already written to `out`.
        const Bytes& prior = y > 0 ? rows[y - 1] : zero;
        // With `first_filter` 2, six rows get filters 2, 3, 4, 0, 1 and 2.
        const int type = static_cast<int>((y + static_cast<size_t>(first_filter)) % 5);
        out += static_cast<char>(type);
        for (size_t i = 0; i < row.size(); ++i) {
            // The left neighbour is the same channel of the previous pixel, `bpp` bytes back; the
            // first pixel of a row has none, so a and c are 0 there.
            const size_t n = static_cast<size_t>(bpp);
            const int a = i >= n ? row[i - n] : 0;
            const int c = i >= n ? prior[i - n] : 0;
            // The cast keeps the difference modulo 256, which the decoder undoes by adding modulo
            // 256: sample 3 with prediction 5 stores 254, and 254 + 5 wraps back to 3.
            out += static_cast<char>(row[i] - predictor(type, a, prior[i], c));
        }
    }
    return out;
}

// The contents of an IHDR chunk, without its framing. Bytes 10 and 11, the compression and filter
// methods, stay 0, the one value PNG defines for each. No combination is checked, so tests can ask
// for headers PNG forbids.
QByteArray header_of(quint32 width, quint32 height, int depth, int colour, int interlace = 0)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = static_cast<char>(depth);
    header[9] = static_cast<char>(colour);
    header[12] = static_cast<char>(interlace);
    return header;
}

const QByteArray kSignature("\x89PNG\r\n\x1a\n", 8);

// A file of chunks in order; "IDAT*" spreads the data over IDAT chunks of
// `split` bytes each.
struct PngParts {
    QByteArray header;
    QByteArray data; // the zlib stream
    // Written between IHDR and the image data in list order, so a chunk that must follow PLTE has
    // to be added after it.
    std::vector<std::pair<QByteArray, QByteArray>> before_data; // kind, contents
    std::vector<std::pair<QByteArray, QByteArray>> after_data;
    qsizetype split = 0;

    QByteArray file() const
    {
        QByteArray out = kSignature + test::png_chunk("IHDR", header);
        for (const auto& [kind, contents] : before_data)
            out += test::png_chunk(kind.constData(), contents);
        // A `split` of 0 puts the whole stream in one chunk. Otherwise the last chunk takes what
        // remains: 10 bytes split by 4 give 4, 4 and 2. Empty data writes no IDAT at all, which
        // the case without image data relies on.
        const qsizetype step = split > 0 ? split : std::max<qsizetype>(1, data.size());
        for (qsizetype at = 0; at < data.size(); at += step)
            out += test::png_chunk("IDAT", data.mid(at, step));
        for (const auto& [kind, contents] : after_data)
            out += test::png_chunk(kind.constData(), contents);
        return out + test::png_chunk("IEND", {});
    }
};

// Samples a pixel, which at 8 bits is also the filters' `bpp`. Grey, palette and unknown types
// count as 1.
int channels_of(int colour)
{
    return colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
}

// Random samples of `width` x `height` pixels for the colour type; palette
// indices stay below `palette_size`.
std::vector<Bytes> random_rows(int width, int height, int colour, int palette_size = 256, unsigned seed = 1)
{
    // One number is drawn for each sample whatever the colour type, so equal sizes, type and seed
    // give equal rows. `palette_size` changes the values for colour type 3 alone.
    std::mt19937 random(seed);
    std::vector<Bytes> rows(static_cast<size_t>(height), Bytes(static_cast<size_t>(width * channels_of(colour))));
    for (Bytes& row : rows)
        for (std::uint8_t& sample : row)
            sample = static_cast<std::uint8_t>(colour == 3 ? random() % palette_size : random() % 256);
    // Repeats, so that the stream holds matches as well as literals.
    if (height > 2)
        rows[2] = rows[1];
    return rows;
}

// Three bytes an entry, each wrapping modulo 256: entry 100 is 44, 155, 188. The second byte keeps
// up to 256 entries distinct.
QByteArray palette_of(int entries)
{
    QByteArray palette;
    for (int i = 0; i < entries; ++i)
        palette.append(char(i * 3)).append(char(255 - i)).append(char(i * 7));
    return palette;
}

// An 8-bit, non-interlaced file. For palette images the indices are drawn below 200 to match the
// 200 entries of the PLTE, so none points past its end; the other types ignore that bound.
PngParts common_png(int width, int height, int colour, int first_filter = 0)
{
    PngParts parts;
    parts.header = header_of(quint32(width), quint32(height), 8, colour);
    parts.data
        = test::zlib_of(filtered_rows(random_rows(width, height, colour, 200), channels_of(colour), first_filter));
    if (colour == 3)
        parts.before_data.emplace_back("PLTE", palette_of(200));
    return parts;
}

// Our decoder's image, or none where it refuses the file.
std::optional<QImage> fast_decode(const QByteArray& file)
{
    // QBuffer takes a pointer to a non-const array, hence the copy.
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    try {
        return PngDecoder::decode(buffer, qint64{1} << 30);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// The reference image, null where Qt can't read the file. QImageReader opens the buffer itself
// when it isn't open yet.
QImage qt_decode(const QByteArray& file)
{
    QByteArray copy = file;
    QBuffer buffer(&copy);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

// The same image as Qt's, to the byte: format, colour table, every row,
// and what Qt reads besides (colour space, resolution, offset, text).
void expect_same_image(const QImage& ours, const QImage& qt)
{
    // A failed ASSERT leaves this function only, so the caller goes on. The size must match before
    // the loop below asks `ours` for rows by Qt's height.
    ASSERT_FALSE(qt.isNull());
    ASSERT_EQ(ours.size(), qt.size());
    EXPECT_EQ(ours.format(), qt.format());
    EXPECT_EQ(ours.colorTable(), qt.colorTable());
    EXPECT_EQ(ours.colorSpace(), qt.colorSpace());
    EXPECT_EQ(ours.dotsPerMeterX(), qt.dotsPerMeterX());
    EXPECT_EQ(ours.dotsPerMeterY(), qt.dotsPerMeterY());
    EXPECT_EQ(ours.offset(), qt.offset());
    EXPECT_EQ(ours.textKeys(), qt.textKeys());
    for (const QString& key : qt.textKeys())
        EXPECT_EQ(ours.text(key), qt.text(key)) << key.toStdString();
    // Bytes of a row that hold pixels, rounded up from bits. Scanlines are padded to 32 bits and
    // the padding isn't part of the image: 9 pixels of 8 bits use 9 bytes of a 12-byte line, and
    // only those 9 are compared.
    const qsizetype used = (qsizetype{qt.width()} * qt.depth() + 7) / 8;
    for (int y = 0; y < qt.height(); ++y)
        ASSERT_EQ(QByteArrayView(ours.constScanLine(y), used), QByteArrayView(qt.constScanLine(y), used))
            << "row " << y;
}

// read_sheet on the file gives Qt's image, or fails with Qt's words.
void expect_read_sheet_as_qt(const QByteArray& file)
{
    test::SheetFolder folder;
    const QString path = folder.path("sheet.png");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    // Closing flushes the file, so that both readers below see all of it.
    out.close();
    QImageReader reader(path);
    const QImage qt = reader.read();
    if (qt.isNull()) {
        try {
            read_sheet(path);
            ADD_FAILURE() << "read, where Qt fails with " << reader.errorString().toStdString();
        } catch (const ConversionError& e) {
            // The whole message has to match, path included, not just a part of it.
            EXPECT_EQ(QString::fromStdString(e.what()), path + QStringLiteral(": ") + reader.errorString());
        }
        return;
    }
    expect_same_image(read_sheet(path), qt);
}

// `make` runs inside the test, so listing the cases builds no files.
struct Taken {
    const char* name;
    std::function<PngParts()> make;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `Taken`; without it a failing case would be printed as raw bytes.
void PrintTo(const Taken& c, std::ostream* os)
{
    *os << c.name;
}

class FastPngDecoding : public testing::TestWithParam<Taken> { };

// Every kind of file the fast path takes gives Qt's image, through both the
// decoder and read_sheet.
TEST_P(FastPngDecoding, GivesQtsImage)
{
    const QByteArray file = GetParam().make().file();
    const std::optional<QImage> ours = fast_decode(file);
    // Stops here when the decoder refuses, since `*ours` below needs a value.
    ASSERT_TRUE(ours.has_value()) << "declined";
    expect_same_image(*ours, qt_decode(file));
    expect_read_sheet_as_qt(file);
}

std::vector<Taken> taken_files()
{
    std::vector<Taken> cases;
    // The copy in `[colour = colour]` is needed twice over: C++17 can't capture a structured
    // binding by its name alone, and the function runs after this loop has ended.
    for (const auto& [name, colour] : {std::pair{"grey", 0}, std::pair{"rgb", 2}, std::pair{"palette", 3},
             std::pair{"grey_alpha", 4}, std::pair{"rgba", 6}}) {
        // Odd widths, so rows end off the 32-bit scanline boundary Qt pads to;
        // every filter meets every row position.
        cases.push_back({name, [colour = colour] { return common_png(33, 17, colour); }});
        // A single pixel under filter 4, where all the neighbours are missing and count as 0.
        cases.push_back({name, [colour = colour] { return common_png(1, 1, colour, 4); }});
        cases.push_back({name, [colour = colour] { return common_png(7, 6, colour, 2); }});
    }
    cases.push_back({"palette_with_alphas", [] {
                         PngParts p = common_png(20, 9, 3);
                         // Six alphas for 200 entries; PNG makes the entries past the end of tRNS
                         // opaque. Appending puts it after PLTE, as PNG requires.
                         p.before_data.emplace_back("tRNS", QByteArray::fromHex("00407f80ff10"));
                         return p;
                     }});
    cases.push_back({"rgb_with_a_suggested_palette", [] {
                         PngParts p = common_png(9, 4, 2);
                         // In an RGB file PLTE is only a hint for displays with few colours. The
                         // samples stay colours, so having just 4 entries puts nothing out of
                         // range.
                         p.before_data.emplace_back("PLTE", palette_of(4));
                         return p;
                     }});
    cases.push_back({"data_in_many_chunks_and_text_around", [] {
                         PngParts p = common_png(40, 30, 6);
                         p.split = 97;
                         p.before_data.emplace_back("pHYs", QByteArray::fromHex("00000b1300000b1301"));
                         // The lengths are spelled out here and below because the contents hold
                         // NUL bytes, where a QByteArray made from a plain C string would stop.
                         // "Comment", the NUL and "sprites" make 7 + 1 + 7 = 15.
                         p.before_data.emplace_back("tEXt", QByteArray("Comment\0sprites", 15));
                         p.after_data.emplace_back("tEXt", QByteArray("Author\0someone", 14));
                         return p;
                     }});
    cases.push_back({"long_rows", [] { return common_png(3001, 3, 6, 3); }});
    // Chunks Qt's reader reads besides the pixels.
    const auto with = [](int colour, std::vector<std::pair<QByteArray, QByteArray>> before,
                          std::vector<std::pair<QByteArray, QByteArray>> after = {}) {
        // Captured by value, as the lists passed to `with` are gone by the time the case runs.
        return [colour, before, after] {
            PngParts p = common_png(9, 5, colour);
            // Inserted at the front, so that an iCCP chunk comes before the PLTE that common_png
            // adds for colour type 3; PNG requires that order.
            p.before_data.insert(p.before_data.begin(), before.begin(), before.end());
            p.after_data = after;
            return p;
        };
    };
    // gAMA stores the exponent times 100,000: 0.45455 becomes 45455, which is 0xb18f.
    const QByteArray gamma = QByteArray::fromHex("0000b18f"); // 1 / 2.2
    // White point and primaries of Adobe RGB, in 100,000ths.
    const QByteArray primaries = QByteArray::fromHex("00007a26000080840000fa00000080e8")
        + QByteArray::fromHex("000052080001155800003a9800001770");
    // The profile's name, its closing NUL and the compression method byte 0; the deflated profile
    // follows.
    QByteArray icc = QByteArray("sRGB\0\0", 6);
    icc += test::zlib_of(QColorSpace(QColorSpace::SRgbLinear).iccProfile());
    cases.push_back({"srgb", with(6, {{"sRGB", QByteArray(1, '\0')}})});
    cases.push_back({"gamma", with(2, {{"gAMA", gamma}})});
    cases.push_back({"gamma_and_primaries", with(6, {{"cHRM", primaries}, {"gAMA", gamma}})});
    cases.push_back({"icc_profile", with(6, {{"iCCP", icc}})});
    cases.push_back({"icc_profile_palette", with(3, {{"iCCP", icc}})});
    // The horizontal and vertical values differ in both pHYs and oFFs, so swapped axes would show
    // in the comparison.
    cases.push_back({"resolution_offset_text",
        with(4,
            {{"pHYs", QByteArray::fromHex("00002e2300001c8401")},
                {"oFFs",
                    QByteArray::fromHex("0000000700000003"
                                        "00")},
                {"tEXt", QByteArray("Title\0walk", 10)}},
            {{"zTXt", QByteArray("Comment\0\0", 9) + test::zlib_of("frames 1-8")},
                {"iTXt", QByteArray("Author\0\0\0\0\0", 11) + "\xc3\xa9"}})});
    // PNG wants gAMA ahead of the image data. What matters here is that our image ends up with the
    // same colour space as Qt's.
    cases.push_back({"gamma_after_the_image_data", with(0, {}, {{"gAMA", gamma}})});
    return cases;
}

// Names such as "grey" occur more than once in the list and GoogleTest needs unique ones, so the
// index is appended: grey0, grey1, grey2, rgb3.
INSTANTIATE_TEST_SUITE_P(Files, FastPngDecoding, testing::ValuesIn(taken_files()),
    [](const testing::TestParamInfo<Taken>& info) { return info.param.name + std::to_string(info.index); });

// Files once left to Qt's reader, now read by ours (their pixels are
// checked against libpng's with every other kind in png_kinds_test).
TEST(FastPngDecoding, ReadsWhatWasLeftToQt)
{
    // `samples` bytes a row's worth: pixels of the colour type at 8 bits.
    const auto raw = [](int samples, int height, int colour, int bpp) {
        return test::zlib_of(filtered_rows(random_rows(samples, height, colour), bpp));
    };
    const auto file = [](QByteArray header, QByteArray data, std::vector<std::pair<QByteArray, QByteArray>> before) {
        PngParts p;
        p.header = std::move(header);
        p.data = std::move(data);
        p.before_data = std::move(before);
        return p.file();
    };
    // The row sizes must fit the headers. Six 16-bit RGBA pixels take 6 * 8 = 48 bytes, made here
    // as 12 pixels of 4 samples with a `bpp` of 8. Four 4-bit indices take 2 bytes after the
    // filter byte, so 00 12 34 is a row of indices 1, 2, 3, 4. A 1 x 1 interlaced image has a
    // single pass with one row. tRNS uses two bytes a channel even at 8 bits.
    const std::pair<const char*, QByteArray> files[] = {
        {"sixteen bit", file(header_of(6, 3, 16, 6), raw(12, 3, 6, 8), {})},
        {"interlaced", file(header_of(1, 1, 8, 6, 1), test::zlib_of(QByteArray::fromHex("0001020304")), {})},
        {"palette of four bits",
            file(
                header_of(4, 2, 4, 3), test::zlib_of(QByteArray::fromHex("0012340056ff")), {{"PLTE", palette_of(16)}})},
        {"rgb with a transparent colour",
            file(header_of(5, 5, 8, 2), raw(5, 5, 2, 3), {{"tRNS", QByteArray::fromHex("000100020003")}})},
        {"grey with a transparent level",
            file(header_of(5, 5, 8, 0), raw(5, 5, 0, 1), {{"tRNS", QByteArray::fromHex("0010")}})},
        {"text without a keyword",
            file(header_of(12, 8, 8, 6), raw(12, 8, 6, 4), {{"tEXt", QByteArray("\0words", 6)}})},
    };
    for (const auto& [name, bytes] : files)
        EXPECT_TRUE(fast_decode(bytes).has_value()) << name;
}

// `fault` is looked for as a part of the message, so it need not hold the path or the full
// sentence.
struct Damaged {
    const char* name;
    std::function<PngParts()> make;
    const char* fault; // what the refusal says
};

void PrintTo(const Damaged& c, std::ostream* os)
{
    *os << c.name;
}

// read_sheet's refusal of `file`: the path, then the fault; empty when it reads.
std::string refusal_of(const QByteArray& file)
{
    test::SheetFolder folder;
    const QString path = folder.path("sheet.png");
    QFile out(path);
    // ASSERT_TRUE can't be used in a function that returns a value. This text holds none of the
    // expected faults, so the calling test still fails.
    if (!out.open(QIODevice::WriteOnly))
        return "not written";
    out.write(file);
    out.close();
    try {
        read_sheet(path);
    } catch (const ConversionError& e) {
        // Both kinds are accepted here; the caller tells the faults apart by their words.
        EXPECT_TRUE(e.kind() == ErrorKind::damaged || e.kind() == ErrorKind::cut_short) << e.what();
        const std::string said = e.what();
        // rfind with position 0 looks at the start alone, so this checks that the message begins
        // with the path.
        EXPECT_EQ(said.rfind(path.toStdString() + ": ", 0), 0u) << said;
        return said;
    }
    // An empty string can't contain a fault, so a damaged file that reads without an error fails
    // its test.
    return {};
}

class DamagedPng : public testing::TestWithParam<Damaged> { };

// A damaged file is refused, with its fault named; Qt's reader is never
// asked to make something of it.
TEST_P(DamagedPng, IsRefusedWithItsFault)
{
    const std::string said = refusal_of(GetParam().make().file());
    EXPECT_NE(said.find(GetParam().fault), std::string::npos) << said;
}

// A common RGBA file, with one change.
PngParts rgba_with(const std::function<void(PngParts&)>& change)
{
    // The change is made before file() frames the chunks, so the damage sits in the contents and
    // not in the framing around them.
    PngParts p = common_png(12, 8, 6);
    change(p);
    return p;
}

std::vector<Damaged> damaged_files()
{
    // The same rows as in common_png(12, 8, 6), before compression. A row is 1 filter byte and 12
    // * 4 samples, 49 bytes, so the cases that drop or add 49 bytes are exactly one row short or
    // long, in a zlib stream that is itself intact.
    const auto raw_rgba = [] { return filtered_rows(random_rows(12, 8, 6), 4); };
    // A zlib stream ends with its Adler-32 checksum, so flipping a bit of the last byte leaves the
    // inflated rows right and only the check wrong.
    return {
        {"truncated_data", [=] { return rgba_with([](PngParts& p) { p.data.chop(p.data.size() / 2); }); },
            "does not inflate"},
        {"too_little_data",
            [=] { return rgba_with([&](PngParts& p) { p.data = test::zlib_of(raw_rgba().chopped(49)); }); },
            "image data is cut short"},
        {"too_much_data",
            [=] { return rgba_with([&](PngParts& p) { p.data = test::zlib_of(raw_rgba() + QByteArray(49, '\0')); }); },
            "longer than the image"},
        {"bad_checksum_of_the_stream", [=] { return rgba_with([](PngParts& p) { p.data[p.data.size() - 1] ^= 1; }); },
            "does not inflate"},
        {"bytes_after_the_stream", [=] { return rgba_with([](PngParts& p) { p.data += "xx"; }); }, "followed by bytes"},
        {"unknown_filter",
            [=] {
                return rgba_with([&](PngParts& p) {
                    QByteArray raw = raw_rgba();
                    // Byte 0 is the first row's filter type; PNG defines 0 to 4.
                    raw[0] = 5;
                    p.data = test::zlib_of(raw);
                });
            },
            "unknown filter"},
        {"data_split_by_another_chunk",
            [=] {
                return rgba_with([](PngParts& p) {
                    // The two halves still join to the full stream, also for an odd size: 101
                    // bytes split into 50 and 51. The fault is just the tEXt chunk standing
                    // between them.
                    const QByteArray rest = p.data.mid(p.data.size() / 2);
                    p.data.chop(rest.size());
                    p.after_data.emplace_back("tEXt", QByteArray("Comment\0x", 9));
                    p.after_data.emplace_back("IDAT", rest);
                });
            },
            "split by another chunk"},
        {"palette_without_plte",
            [] {
                PngParts p = common_png(4, 4, 3);
                // Drops the PLTE that common_png added; the image data stays as it was.
                p.before_data.clear();
                return p;
            },
            "without its palette"},
        {"palette_indices_past_its_end",
            [] {
                PngParts p;
                p.header = header_of(16, 4, 8, 3);
                // Indices are drawn from 0 to 255 while the palette below has 10 entries, so the
                // stream is sound and the fault lies in the pixel values.
                p.data = test::zlib_of(filtered_rows(random_rows(16, 4, 3, 256), 1));
                p.before_data.emplace_back("PLTE", palette_of(10));
                return p;
            },
            "past the palette's 10 entries"},
        {"unknown_critical_chunk",
            [=] { return rgba_with([](PngParts& p) { p.before_data.emplace_back("ABCD", "x"); }); },
            "unknown critical chunk (ABCD)"},
        {"not_one_image_chunk", [=] { return rgba_with([](PngParts& p) { p.data.clear(); }); }, "no image data"},
        {"sixteen_bit_palette",
            [] {
                PngParts p = common_png(4, 4, 3);
                // The data still holds 8-bit rows, too short for this header, so the expected
                // words also require the header's fault to be reported ahead of the data's.
                p.header = header_of(4, 4, 16, 3);
                return p;
            },
            "16 bits a sample for colour type 3"},
        {"unknown_colour_type",
            [] {
                PngParts p = common_png(4, 4, 6);
                p.header = header_of(4, 4, 8, 5);
                return p;
            },
            "unknown colour type 5"},
    };
}

// No index is appended here, so the names in damaged_files must be unique, and made of letters,
// digits and underscores as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Files, DamagedPng, testing::ValuesIn(damaged_files()),
    [](const testing::TestParamInfo<Damaged>& info) { return std::string(info.param.name); });

// Damage outside the zlib stream: a wrong chunk checksum, a file cut short,
// a chunk longer than the file (nothing allocated for it).
TEST(DamagedPng, DamagedChunksAreRefused)
{
    // Colour type 6 adds no chunk before the data, which the offsets below depend on: the
    // signature takes 8 bytes and IHDR 12 + 13 = 25, so the IDAT chunk starts at byte 33 and its
    // contents at 41.
    const QByteArray good = common_png(12, 8, 6).file();
    QByteArray bad_crc = good;
    bad_crc[8 + 12 + 13 + 12 + 8] ^= 0x20; // inside the first IDAT's data
    // The last 12 bytes are the whole IEND chunk, which has no contents. All the image data is
    // still there, yet the file must count as cut short.
    const QByteArray cut_before_end = good.chopped(12);
    // Keeps the IDAT chunk's length and kind, 8 bytes, and the first 12 bytes of its contents.
    const QByteArray cut_inside_data = good.left(8 + 25 + 20);
    QByteArray longer_than_the_file = good;
    // Overwrites the length field of the IDAT chunk. The value is below PNG's maximum of 2^31 - 1,
    // so it is a valid length that merely runs past the end of the file.
    qToBigEndian<quint32>(0x7fff0000u, longer_than_the_file.data() + 8 + 25);
    EXPECT_NE(refusal_of(bad_crc).find("IDAT chunk is damaged (its checksum is wrong)"), std::string::npos);
    for (const QByteArray& file : {cut_before_end, cut_inside_data, longer_than_the_file})
        EXPECT_NE(refusal_of(file).find("cut short"), std::string::npos) << refusal_of(file);
}

// A header that asks for more than the decode limit allows is refused for
// memory, before anything is allocated for it.
TEST(FastPngDecoding, RefusesImagesPastTheLimit)
{
    QByteArray file = common_png(100, 50, 6).file();
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    try {
        // The image needs 100 * 50 * 4 = 20,000 bytes. A limit of 19,999 must refuse it and the
        // call further down, with exactly 20,000, must read it, so the limit itself is still
        // allowed.
        PngDecoder::decode(buffer, 100 * 50 * 4 - 1);
        ADD_FAILURE() << "read past the limit";
    } catch (const InputError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::over_memory_limit);
    }
    // The refused attempt may have moved the read position, so the second decode starts from the
    // beginning again.
    buffer.seek(0);
    EXPECT_EQ(PngDecoder::decode(buffer, 100 * 50 * 4).size(), QSize(100, 50));
}

} // namespace
} // namespace sprite
