/*
 * Checks the exported animations, the frame data for game engines and the palette reduction behind
 * the GIF. The encoders' output goes to Pillow in a Python process, and its frame counts, delays,
 * loops and pixel hashes are compared with the source frames, so our own code does not judge its
 * own files. The frame data is parsed back with two JSON libraries: one for its values, the other
 * for its exact layout. The quantizer is checked directly, for exact colours when they fit and for
 * bounded errors when they don't.
 */
#include "support/test_images.h"

#include "codecs/apng_encoder.h"
#include "codecs/gif_encoder.h"
#include "codecs/palette_quantizer.h"
#include "conversion/sprite_logic.h"
#include "export/frame_data.h"
#include "image/core_errors.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace sprite {
namespace {

// `count` frames whose pixel (x, y) of frame i is colour(x, y, i).
template <typename Colour> FrameList generated_frames(int count, QSize size, Colour colour)
{
    // Pixels are written one at a time from the formula, so a case needs no image file, and the
    // same count and size give the same frames on each run.
    FrameList frames;
    for (int i = 0; i < count; ++i) {
        QImage frame(size, QImage::Format_ARGB32);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                frame.setPixel(x, y, colour(x, y, i));
        frames.push_back(frame);
    }
    return frames;
}

// Frames of a small animation whose pixels all differ, alpha included.
FrameList frames_of(int count, QSize size)
{
    return generated_frames(count, size, [](int x, int y, int i) {
        // In frame 0 the alpha is x * y, which makes its top row and left column fully transparent
        // while they keep their colours. The hashes therefore also notice an encoder that drops
        // colour under alpha 0.
        return qRgba((x * 9 + i * 40) % 256, (y * 7) % 256, (x + y + i) % 256, (x * y + i * 3) % 256);
    });
}

// Hashes the pixels as rows of R, G, B, A bytes without gaps, the same layout that Pillow's
// tobytes() gives for an RGBA image, so the two digests can be compared as text.
QByteArray rgba_sha256(const QImage& frame)
{
    // RGBA8888 fixes the byte order in memory, whereas ARGB32 is a 32-bit number whose bytes
    // depend on the machine.
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < rgba.height(); ++y)
        hash.addData(QByteArrayView(rgba.constScanLine(y), rgba.width() * 4));
    return hash.result().toHex();
}

// What Pillow reads of each file, in one run of the system's Python: per
// file a line "FRAMES LOOP" then per frame "DURATION SHA-256-of-RGBA".
QByteArrayList read_by_pillow(const std::vector<QByteArray>& files)
{
    // Delays are rounded to three places because 1000 / 12 has no finite decimal form; the
    // expected texts, such as 83.333, are written to match.
    return test::run_python_on(files,
        QStringLiteral("import hashlib, sys\nfrom PIL import Image\nfor path in sys.argv[1:]:\n"
                       "    im = Image.open(path)\n"
                       "    print(im.n_frames, im.info.get('loop'))\n"
                       "    for i in range(im.n_frames):\n"
                       "        im.seek(i)\n"
                       "        print(round(im.info['duration'], 3), "
                       "hashlib.sha256(im.convert('RGBA').tobytes()).hexdigest())"));
}

struct AnimationCase {
    int count;
    QSize size;
    int fps;
    bool loop;
    const char* duration; // as Pillow gives it, in ms
};

// Pillow decodes our APNG to exactly the frames, with their delay and loop.
TEST(ApngEncoder, PillowReadsTheFramesDelaysAndLoop)
{
    // The cases cover a single frame, sizes that are not a multiple of 8, a larger frame and a
    // longer run. The delay is 1000 / fps in milliseconds: 24 fps gives 41.667.
    const AnimationCase cases[] = {
        {1, {5, 3}, 10, true, "100.0"},
        {4, {17, 9}, 12, true, "83.333"},
        {3, {8, 8}, 60, false, "16.667"},
        {2, {300, 200}, 1, false, "1000.0"},
        {40, {33, 21}, 24, true, "41.667"},
    };
    std::vector<QByteArray> files;
    std::vector<FrameList> animations;
    for (const AnimationCase& c : cases) {
        animations.push_back(frames_of(c.count, c.size));
        files.push_back(ApngEncoder(3).encode(animations.back(), FrameTiming(c.fps, c.loop)));
    }
    const QByteArrayList lines = read_by_pillow(files);
    // Walks through the output of the whole batch. The files come in the order they were pushed,
    // so a missing or extra line in one shifts those after it.
    int line = 0;
    for (size_t f = 0; f < std::size(cases); ++f) {
        const AnimationCase& c = cases[f];
        ASSERT_LT(line, lines.size()) << lines.join('\n').toStdString();
        // A loop count of 0 means endless repetition in an animated PNG, and 1 means a single
        // play.
        EXPECT_EQ(lines[line++], QByteArray::number(c.count) + (c.loop ? " 0" : " 1")) << f;
        for (int i = 0; i < c.count; ++i) {
            ASSERT_LT(line, lines.size());
            EXPECT_EQ(lines[line++], QByteArray(c.duration) + ' ' + rgba_sha256(animations[f][static_cast<size_t>(i)]))
                << "animation " << f << " frame " << i;
        }
    }
    // Lines left over would mean that Pillow saw more frames than were encoded.
    EXPECT_EQ(line, lines.size()) << lines.join('\n').toStdString();
}

TEST(ApngEncoder, RefusesWhatCannotPlay)
{
    EXPECT_THROW(ApngEncoder().encode({}, FrameTiming()), ConversionError);
    // Two frames of 4 x 4 followed by one of 5 x 4: a single differing width is enough to be
    // refused.
    FrameList mixed = frames_of(2, {4, 4});
    mixed.push_back(frames_of(1, {5, 4}).front());
    EXPECT_THROW(ApngEncoder().encode(mixed, FrameTiming()), ConversionError);
}

struct DataCase {
    const char* name;
    ProcessOptions options;
    bool trimmed;
    // Size of the whole cell, in the scale of the exported frames, and below it the place of the
    // frame inside that cell.
    QSize source;
    QRect sprite_source;
};

// A 2 x 3 sheet of 20 x 16 cells, content in (4, 3) to (13, 10) of each.
TEST(FrameData, RectanglesTrimAndScaleForEngines)
{
    QImage sheet(60, 32, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    // Cells are numbered row by row: cell 4 is column 1 of row 1 and starts at (20, 16). Their
    // blocks differ in blue, but sit at the same place in each cell, so the union box is also the
    // box of each frame.
    for (int cell = 0; cell < 6; ++cell)
        for (int y = 3; y <= 10; ++y)
            for (int x = 4; x <= 13; ++x)
                sheet.setPixel((cell % 3) * 20 + x, (cell / 3) * 16 + y, qRgb(200, 50, cell * 40));
    const DataCase cases[] = {
        {"plain", {}, false, {20, 16}, {0, 0, 20, 16}},
        {"trimmed", {.trim_padding = true}, true, {20, 16}, {4, 3, 10, 8}},
        // The 10 x 8 box made 20 x 24: the cell and offset scale by 2 and 3.
        {"trimmed and resized", {.trim_padding = true, .resize_target = QSize(20, 24)}, true, {40, 48}, {8, 9, 20, 24}},
        {"resized", {.resize_target = QSize(10, 8)}, false, {10, 8}, {0, 0, 10, 8}},
    };
    for (const DataCase& c : cases) {
        StripOrigin origin;
        // prepare_frames fills origin with the grid, trim and scale that FrameData::of reads, so
        // it has to run first.
        const FrameList frames = SpriteLogic::prepare_frames(sheet, 2, 3, c.options, &origin);
        const FrameData data
            = FrameData::of(origin, QStringLiteral("walk"), QStringLiteral("walk_strip.png"), FrameTiming(24));
        const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(data.json())).object();
        const QJsonObject all = root["frames"].toObject();
        ASSERT_EQ(all.size(), 6) << c.name;
        // Taken from the frames themselves, so the rectangles in the text are checked against what
        // the conversion really gave.
        const QSize frame = frames.front().size();
        for (int i = 0; i < 6; ++i) {
            const QJsonObject f = all[QStringLiteral("walk_%1").arg(i)].toObject();
            const QJsonObject rect = f["frame"].toObject();
            // The strip is one row, so frame i starts at i times the frame's width: with 10 x 8
            // frames, frame 3 is at x 30.
            EXPECT_EQ(QRect(rect["x"].toInt(), rect["y"].toInt(), rect["w"].toInt(), rect["h"].toInt()),
                QRect(QPoint(i * frame.width(), 0), frame))
                << c.name << i;
            EXPECT_EQ(f["trimmed"].toBool(), c.trimmed) << c.name;
            EXPECT_FALSE(f["rotated"].toBool());
            const QJsonObject sprite = f["spriteSourceSize"].toObject();
            EXPECT_EQ(QRect(sprite["x"].toInt(), sprite["y"].toInt(), sprite["w"].toInt(), sprite["h"].toInt()),
                c.sprite_source)
                << c.name;
            const QJsonObject source = f["sourceSize"].toObject();
            EXPECT_EQ(QSize(source["w"].toInt(), source["h"].toInt()), c.source) << c.name;
            EXPECT_EQ(f["duration"].toInt(), 42) << c.name; // 1000 / 24, rounded
        }
        const QJsonObject meta = root["meta"].toObject();
        EXPECT_EQ(meta["image"].toString(), QStringLiteral("walk_strip.png"));
        EXPECT_EQ(meta["format"].toString(), QStringLiteral("RGBA8888"));
        EXPECT_EQ(meta["scale"].toString(), QStringLiteral("1"));
        EXPECT_EQ(meta["size"].toObject()["w"].toInt(), 6 * frame.width()) << c.name;
        // PixiJS builds its animations from this list alone.
        const QJsonObject animations = root["animations"].toObject();
        EXPECT_EQ(animations.keys(), QStringList{"walk"});
        EXPECT_EQ(
            animations["walk"].toArray(), QJsonArray({"walk_0", "walk_1", "walk_2", "walk_3", "walk_4", "walk_5"}));
        const QJsonObject tag = meta["frameTags"].toArray().first().toObject();
        EXPECT_EQ(tag["name"].toString(), QStringLiteral("walk"));
        EXPECT_EQ(tag["from"].toInt(), 0);
        // The last index is inclusive: six frames run from 0 to 5.
        EXPECT_EQ(tag["to"].toInt(), 5);
    }
}

// The text is laid out exactly as the JSON library lays out the same
// document, whatever the name holds, and names every frame in order.
TEST(FrameData, TextIsTheJsonLibrarysOwnLayout)
{
    using Json = nlohmann::ordered_json;
    // The names hold what JSON has to escape, namely quotes, a backslash and a tab, as well as
    // text beyond ASCII. Twelve frames bring in indices of two digits.
    const struct {
        const char* stem;
        int count;
        bool trimmed;
    } cases[] = {{"walk", 1, false}, {"walk", 3, true}, {"a \"quoted\" \\ name\t", 2, false}, {"歩く", 12, true}};
    for (const auto& c : cases) {
        // Filled by hand rather than through FrameData::of, so the text is checked without a sheet
        // or a conversion.
        FrameData data;
        data.stem = QString::fromUtf8(c.stem);
        data.image = QStringLiteral("walk_strip.png");
        data.frame = QSize(17, 9);
        data.count = c.count;
        data.trimmed = c.trimmed;
        data.source = QSize(20, 16);
        data.sprite_source = QRect(2, 3, 17, 9);
        data.duration_ms = 42;
        const std::string text = data.json();
        const Json parsed = Json::parse(text);
        // Parsing and writing again with an indent of 2 must give the same bytes. This works
        // because ordered_json keeps the keys in the order read; a sorting type would move them
        // and fail on correct text.
        EXPECT_EQ(parsed.dump(2) + "\n", text) << c.stem;
        const Json& frames = parsed["frames"];
        ASSERT_EQ(frames.size(), static_cast<size_t>(c.count)) << c.stem;
        int i = 0;
        for (const auto& [name, frame] : frames.items()) {
            // Also fixes the order: sorted as text, frame 10 would come before frame 2.
            EXPECT_EQ(name, std::string(c.stem) + "_" + std::to_string(i)) << c.stem;
            EXPECT_EQ(frame["frame"]["x"], 17 * i);
            EXPECT_EQ(frame["trimmed"], c.trimmed);
            EXPECT_EQ(frame["spriteSourceSize"]["y"], 3);
            EXPECT_EQ(frame["duration"], 42);
            ++i;
        }
        EXPECT_EQ(parsed["meta"]["frameTags"][0]["to"], c.count - 1);
    }
}

TEST(FrameData, DurationFollowsTheSpeed)
{
    // Whole milliseconds, rounded to the nearest: 24 fps is 41.67 and gives 42, 60 fps is 16.67
    // and gives 17, and 30 fps is 33.33 and gives 33.
    const std::pair<int, int> speeds[] = {{1, 1000}, {3, 333}, {10, 100}, {24, 42}, {30, 33}, {60, 17}};
    // An empty origin is enough here, as the duration depends on the timing alone.
    for (const auto& [fps, ms] : speeds)
        EXPECT_EQ(FrameData::of(StripOrigin(), "s", "s.png", FrameTiming(fps)).duration_ms, ms) << fps;
}

// What the GIF shows of a frame: the colour where alpha is 128 or more,
// transparent black under it.
QImage as_gif_shows(const QImage& frame)
{
    QImage shown = frame.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < shown.height(); ++y) {
        // scanLine detaches the image when its buffer is shared, so the caller's frame stays as it
        // was even if the conversion above had nothing to convert.
        auto* line = reinterpret_cast<QRgb*>(shown.scanLine(y));
        // Colour is cleared together with alpha, since the hash covers the colour bytes of
        // transparent pixels too.
        for (int x = 0; x < shown.width(); ++x)
            line[x] = qAlpha(line[x]) < 128 ? 0u : line[x] | 0xff000000u;
    }
    return shown;
}

// Frames of few colours (under 255 in all, as sprites have): exact through the GIF.
FrameList few_colour_frames(int count, QSize size)
{
    return generated_frames(count, size, [](int x, int y, int i) {
        // One pixel in five, where x + y + i divides by 5, has alpha 40 and falls below the
        // threshold of 128; the rest are opaque. The pattern moves with i, so transparent places
        // differ from frame to frame.
        return qRgba((x / 8) * 40 % 256, (y / 6 + i) * 30 % 256, 90, (x + y + i) % 5 ? 255 : 40);
    });
}

TEST(GifEncoder, PillowReadsTheFramesColoursAlphaDelaysAndLoop)
{
    struct Case {
        FrameList frames;
        int fps;
        bool loop;
        const char* duration;
        const char* loop_text;
    };
    // A GIF counts its delay in hundredths of a second. 12 fps is 8.33 hundredths and is stored as
    // 8, which Pillow reports as 80 ms; 60 fps is 1.67 and becomes 2, or 20 ms. Without looping,
    // Pillow finds no loop entry and prints None.
    const Case cases[] = {
        {few_colour_frames(3, {17, 9}), 10, true, "100", "0"},
        {few_colour_frames(5, {40, 30}), 12, false, "80", "None"},
        {few_colour_frames(2, {8, 8}), 60, true, "20", "0"},
    };
    std::vector<QByteArray> files;
    for (const Case& c : cases)
        files.push_back(GifEncoder::encode(c.frames, FrameTiming(c.fps, c.loop)));
    const QByteArrayList lines = test::run_python_on(files,
        QStringLiteral("import hashlib, sys\nfrom PIL import Image\nfor path in sys.argv[1:]:\n"
                       "    im = Image.open(path)\n"
                       "    print(im.n_frames, im.info.get('loop'))\n"
                       "    for i in range(im.n_frames):\n"
                       "        im.seek(i)\n"
                       "        print(im.info['duration'], hashlib.sha256(im.convert('RGBA').tobytes()).hexdigest())"));
    int line = 0;
    for (size_t f = 0; f < std::size(cases); ++f) {
        const Case& c = cases[f];
        ASSERT_LT(line, lines.size()) << lines.join('\n').toStdString();
        EXPECT_EQ(lines[line++], QByteArray::number(int(c.frames.size())) + ' ' + c.loop_text) << f;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            ASSERT_LT(line, lines.size());
            // Compared with the frame as a GIF can show it, not with the source, because partial
            // alpha does not survive the format.
            EXPECT_EQ(lines[line++], QByteArray(c.duration) + ' ' + rgba_sha256(as_gif_shows(c.frames[i])))
                << "animation " << f << " frame " << i;
        }
    }
    EXPECT_EQ(line, lines.size()) << lines.join('\n').toStdString();
}

TEST(GifEncoder, DelaysInHundredthsAndSizesAGifHolds)
{
    const std::pair<int, int> delays[] = {{1, 100}, {3, 33}, {10, 10}, {12, 8}, {24, 4}, {30, 3}, {60, 2}};
    for (const auto& [fps, hundredths] : delays)
        EXPECT_EQ(FrameTiming(fps).gif_delay_centiseconds(), hundredths) << fps;
    // A GIF stores its sides in 16 bits, so 65535 is the largest; a height of 1 keeps the test
    // image small.
    QImage wide(70000, 1, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    // Caught by hand because the message is checked as well, which EXPECT_THROW alone would not
    // do. If nothing is thrown, ADD_FAILURE marks the test as failed and lets it go on.
    try {
        GifEncoder::encode({wide}, FrameTiming());
        ADD_FAILURE() << "a frame wider than a GIF holds was written";
    } catch (const ConversionError& e) {
        EXPECT_NE(std::string(e.what()).find("larger than a GIF holds (65535 a side)"), std::string::npos) << e.what();
    }
    EXPECT_THROW(GifEncoder::encode({}, FrameTiming()), ConversionError);
}

// Up to 255 colours stay exact; a gradient of 4096 comes back close: the
// mean error per channel at most 4 of 255 (median cut), and dithering keeps
// the mean of a region (its average colour) within 2.
TEST(PaletteQuantizer, ExactWhenTheColoursFitAndCloseWhenNot)
{
    const FrameList few = few_colour_frames(2, {30, 20});
    const PaletteQuantizer exact(few, false);
    // Stops the test if the palette is not exact, as the comparisons below expect each opaque
    // colour unchanged.
    ASSERT_TRUE(exact.exact());
    for (const QImage& frame : few) {
        const std::vector<std::uint8_t> indices = exact.indices(frame);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb p = frame.pixel(x, y);
                // The indices are packed one byte a pixel without padding between rows: in a frame
                // 30 wide, pixel (2, 1) is at 32.
                const int index = indices[size_t(y) * frame.width() + x];
                if (qAlpha(p) < 128)
                    EXPECT_EQ(index, exact.transparent_index());
                else
                    EXPECT_EQ(exact.colours()[index], p | 0xff000000u);
            }
    }

    QImage gradient(64, 64, QImage::Format_ARGB32); // 4096 colours
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            gradient.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    // Red and green alone tell the 64 x 64 pixels apart, which gives far more colours than a
    // palette holds.
    for (const bool dither : {false, true}) {
        const PaletteQuantizer cut({gradient}, dither);
        EXPECT_FALSE(cut.exact());
        // One byte has 256 values, so 255 colours leave one index for transparent pixels.
        EXPECT_LE(cut.colours().size(), 255);
        const std::vector<std::uint8_t> indices = cut.indices(gradient);
        double error = 0;
        std::array<double, 3> mean_in{}, mean_out{};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const QRgb in = gradient.pixel(x, y);
                const QRgb out = cut.colours()[indices[size_t(y) * 64 + x]];
                // Adds up the three channels' absolute differences, so that errors in opposite
                // directions do not cancel; the sums below keep the sign by comparing totals
                // instead.
                error += std::abs(qRed(in) - qRed(out)) + std::abs(qGreen(in) - qGreen(out))
                    + std::abs(qBlue(in) - qBlue(out));
                mean_in[0] += qRed(in), mean_in[1] += qGreen(in), mean_in[2] += qBlue(in);
                mean_out[0] += qRed(out), mean_out[1] += qGreen(out), mean_out[2] += qBlue(out);
            }
        const double per_channel = error / (64 * 64 * 3);
        // Dithering trades accuracy of single pixels for that of their surroundings, so this limit
        // applies without it; the check of the means below applies to both.
        if (!dither) {
            EXPECT_LE(per_channel, 4.0);
        }
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(mean_in[c] - mean_out[c]) / (64 * 64), 2.0) << dither << c;
    }
}

} // namespace
} // namespace sprite
