/*
 * Runs sprite sheets through SpriteLogic and checks the ProcessResult: the frame count, the
 * separate frames and the strip that lays them side by side. Most tests write a sheet with
 * SheetFolder and hand its path to process_image, which decodes it, cuts the grid and optionally
 * keys, trims and resizes; one test starts from a decoded sheet with process_sheet. The refusal
 * tests look at the kind or text of the error instead. The memory limit is static state that
 * outlives a call, so the tests that change it put the old value back.
 */
#include "support/test_images.h"

#include "codecs/sheet_reader.h"
#include "conversion/sprite_logic.h"
#include "image/core_errors.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <gtest/gtest.h>

namespace sprite {
namespace {

using test::filled;
using test::SheetFolder;

// The frame field is the expected result, the sheet size divided by the grid and rounded down: 100
// x 50 in 3 rows and 3 columns gives 33 x 16, leaving 1 column and 2 rows of pixels unused.
struct GridCase {
    QSize sheet;
    int rows;
    int cols;
    QSize frame;
};

class GridArithmetic : public ::testing::TestWithParam<GridCase> { };

TEST_P(GridArithmetic, CutsEqualFramesAndDropsTheRemainder)
{
    const GridCase& c = GetParam();
    SheetFolder folder;
    const QString path = folder.write("sheet.png", filled(c.sheet, QColor(10, 20, 30, 255)));

    const ProcessResult result = SpriteLogic::process_image(path, c.rows, c.cols);

    ASSERT_EQ(result.count, c.rows * c.cols);
    ASSERT_EQ(result.frames.size(), static_cast<size_t>(c.rows * c.cols));
    for (const QImage& frame : result.frames)
        EXPECT_EQ(frame.size(), c.frame);
    // The strip is a single row of frames: 192 x 192 in a 4 x 4 grid becomes 16 frames of 48 x 48,
    // so 768 x 48. Its format is ARGB32 whatever the frames have.
    EXPECT_EQ(result.strip_img.size(), QSize(c.frame.width() * result.count, c.frame.height()));
    EXPECT_EQ(result.strip_img.format(), QImage::Format_ARGB32);
}

INSTANTIATE_TEST_SUITE_P(Sheets, GridArithmetic,
    ::testing::Values(GridCase{{192, 192}, 4, 4, {48, 48}}, GridCase{{100, 50}, 3, 3, {33, 16}},
        GridCase{{10, 7}, 1, 1, {10, 7}}, GridCase{{5, 5}, 1, 5, {1, 5}}, GridCase{{64, 30}, 2, 8, {8, 15}}),
    [](const auto& info) {
        // GoogleTest needs distinct names made of plain identifier characters, such as
        // sheet100x50_grid3x3. The expected frame size is not part of the name, so two cases with
        // the same sheet and grid would clash.
        const GridCase& c = info.param;
        return QStringLiteral("sheet%1x%2_grid%3x%4")
            .arg(c.sheet.width())
            .arg(c.sheet.height())
            .arg(c.rows)
            .arg(c.cols)
            .toStdString();
    });

// A 7 x 5 sheet of 2 rows and 3 columns of 2 x 2 cells, each in its own
// colour; the last column and row belong to no cell and are magenta.
TEST(ProcessImage, FramesFollowReadingOrderAndLeaveTheRemainderOut)
{
    const QColor cells[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::white};
    QImage sheet = filled({7, 5}, QColor(255, 0, 255));
    QPainter p(&sheet);
    // Cell k sits at column k % 3 and row k / 3, so k = 4 (cyan) is painted at (2, 2). What stays
    // unpainted is the magenta remainder, which would show up below if a cell were cut too wide or
    // shifted.
    for (int k = 0; k < 6; ++k)
        p.fillRect((k % 3) * 2, (k / 3) * 2, 2, 2, cells[k]);
    // The painter has to let go of the image before the sheet is written out.
    p.end();
    SheetFolder folder;

    const ProcessResult result = SpriteLogic::process_image(folder.write("sheet.png", sheet), 2, 3);

    ASSERT_EQ(result.count, 6);
    for (int k = 0; k < 6; ++k)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) {
                EXPECT_EQ(result.frames[k].pixel(x, y), cells[k].rgba()) << "frame " << k;
                EXPECT_EQ(result.strip_img.pixel(k * 2 + x, y), cells[k].rgba()) << "strip at frame " << k;
            }
}

// A strip of many frames, keyed as it is laid out or copied plainly: each
// frame lands in its place, keyed as the frames alone would be.
TEST(ProcessImage, ManyFramesLandInPlaceKeyedOrNot)
{
    constexpr int kRows = 5;
    constexpr int kCols = 9;
    QImage sheet(kCols * 3, kRows * 2, QImage::Format_ARGB32);
    // Red encodes x and green encodes y, with 26 * 9 = 234 and 9 * 25 = 225 still within a byte.
    // No two pixels are alike, so a frame that lands in the wrong place cannot pass.
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x)
            sheet.setPixel(x, y, qRgba(x * 9, y * 25, (x + y) % 3 * 20, 255));
    const ProcessResult plain = SpriteLogic::process_sheet(sheet, kRows, kCols);
    const TransparencySettings darkness{TransparencyMode::darkness};
    const ProcessResult keyed = SpriteLogic::process_sheet(sheet, kRows, kCols, {.transparency_settings = darkness});
    // Keying the plain frames afterwards gives an independent expectation for the strip that was
    // keyed during the conversion.
    const FrameList expected = SpriteLogic::apply_transparency(plain.frames, darkness);
    ASSERT_EQ(keyed.count, kRows * kCols);
    for (int k = 0; k < kRows * kCols; ++k)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                // Frame 10 is column 1 of row 1: its corner is (3, 2) in the sheet and (30, 0) in
                // the strip.
                const QPoint in_sheet((k % kCols) * 3 + x, (k / kCols) * 2 + y);
                ASSERT_EQ(plain.strip_img.pixel(k * 3 + x, y), sheet.pixel(in_sheet)) << "frame " << k;
                ASSERT_EQ(keyed.strip_img.pixel(k * 3 + x, y), expected[k].pixel(x, y)) << "keyed frame " << k;
            }
}

// With a 1 x 1 grid nothing is cut, which leaves only the format rule to check: the frame keeps
// the RGB32 of the sheet, while the strip becomes ARGB32 with full alpha and unchanged colours.
TEST(ProcessImage, SingleCellGivesTheWholeSheetAsAnOpaqueStrip)
{
    QImage sheet = filled({5, 3}, QColor(0, 0, 0), QImage::Format_RGB32);
    sheet.setPixel(2, 1, qRgb(200, 100, 50));
    SheetFolder folder;

    const ProcessResult result = SpriteLogic::process_image(folder.write("rgb.png", sheet), 1, 1);

    EXPECT_EQ(result.frames.front().format(), QImage::Format_RGB32);
    EXPECT_EQ(result.strip_img, sheet.convertToFormat(QImage::Format_ARGB32));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(qAlpha(result.strip_img.pixel(x, y)), 255);
}

// Sheets in the formats decoders produce, each with empty margins and a
// coloured 3 x 2 block per frame. Trim and resize must keep the format.
struct FormatCase {
    const char* name;
    QImage sheet;
};

// Paints in ARGB32 and converts last, so one drawing serves the different formats. Where the
// target has no alpha the transparent margins turn into black, and the trim is expected to remove
// those too. Each 6 x 6 frame has its block in columns 1 to 3, but in rows 2 to 3 of the first and
// 1 to 2 of the second.
QImage block_sheet(QImage::Format format)
{
    QImage argb = filled({12, 6}, QColor(0, 0, 0, 0));
    QPainter p(&argb);
    p.fillRect(1, 2, 3, 2, QColor(250, 120, 30));
    p.fillRect(7, 1, 3, 2, QColor(40, 200, 90));
    p.end();
    return argb.convertToFormat(format);
}

std::vector<FormatCase> format_cases()
{
    const QList<QRgb> opaque = {qRgb(0, 0, 0), qRgb(250, 120, 30), qRgb(40, 200, 90)};
    // Entry 0 is the margin colour. The opaque table has black there and this one an entry with
    // alpha 0, so the trim is tried on both kinds of empty margin.
    const QList<QRgb> with_alpha = {qRgba(9, 9, 9, 0), qRgb(250, 120, 30), qRgb(40, 200, 90)};
    // QPainter cannot draw on an indexed image, so the blocks are set pixel by pixel as palette
    // indices. A single row per frame is enough for the trim to find.
    auto palette = [](const QList<QRgb>& table) {
        QImage image = test::indexed({12, 6}, table);
        for (int x = 1; x < 4; ++x)
            image.setPixel(x, 2, 1);
        for (int x = 7; x < 10; ++x)
            image.setPixel(x, 1, 2);
        return image;
    };
    QImage mono(12, 6, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(0);
    // One set pixel per frame, at (2, 2) in the first and at (2, 1) in the second, so a box around
    // both is 1 wide and 2 high.
    mono.setPixel(2, 2, 1);
    mono.setPixel(8, 1, 1);
    return {
        {"argb32", block_sheet(QImage::Format_ARGB32)},
        {"rgb32", block_sheet(QImage::Format_RGB32)},
        {"grayscale8", block_sheet(QImage::Format_Grayscale8)},
        {"grayscale16", block_sheet(QImage::Format_Grayscale16)},
        {"rgba64", block_sheet(QImage::Format_RGBA64)},
        {"palette", palette(opaque)},
        {"palette_with_alpha", palette(with_alpha)},
        {"mono", mono},
    };
}

TEST(ProcessImage, FramesKeepTheDecodedFormatThroughTrimAndResize)
{
    SheetFolder folder;
    for (const FormatCase& c : format_cases()) {
        SCOPED_TRACE(c.name);
        const QString path = folder.write(QString::fromLatin1(c.name) + ".png", c.sheet);
        // The expected format and palette come from the decoded file and not from the image
        // written, because a trip through PNG may change the format.
        const QImage decoded = read_sheet(path);
        ASSERT_FALSE(decoded.isNull());

        for (const std::optional<QSize>& target : {std::optional<QSize>(), std::optional(QSize(5, 7))}) {
            const ProcessResult result
                = SpriteLogic::process_image(path, 1, 2, {.trim_padding = true, .resize_target = target});
            ASSERT_EQ(result.count, 2);
            for (size_t i = 0; i < result.frames.size(); ++i) {
                const QImage& frame = result.frames[i];
                EXPECT_EQ(frame.format(), decoded.format());
                EXPECT_EQ(frame.colorTable(), decoded.colorTable());
                const QImage rgba = frame.convertToFormat(QImage::Format_ARGB32);
                // The strip is ARGB32, so a frame has to be converted before it can be compared
                // with its section of the strip.
                EXPECT_EQ(
                    result.strip_img.copy(static_cast<int>(i) * frame.width(), 0, frame.width(), frame.height()), rgba);
            }
            // With a target the frames are 5 wide in any case, so a width below 6 would say
            // nothing about the trim.
            if (!target) {
                EXPECT_LT(result.frames.front().width(), 6) << "the empty margins were not trimmed";
            }
        }
    }
}

// An RGB sheet of two 4 x 4 frames on white: a 2 x 2 red block in the first,
// one blue pixel in the second. White is content unless a mode removes it.
TEST(ProcessImage, TransparencyDecidesWhatTheTrimRemoves)
{
    QImage sheet = filled({8, 4}, Qt::white, QImage::Format_RGB32);
    QPainter p(&sheet);
    p.fillRect(1, 1, 2, 2, Qt::red);
    p.fillRect(4 + 2, 2, 1, 1, Qt::blue);
    p.end();
    SheetFolder folder;
    const QString path = folder.write("white.png", sheet);
    struct Case {
        TransparencySettings settings;
        QSize frame;
        QImage::Format format;
    };
    // The frames share one trim box. Red covers (1, 1) to (2, 2) of its frame and blue sits at (2,
    // 2) of the other, so the box is 2 x 2 once white is gone. Darkness leaves the white in place
    // and the size at 4 x 4, but the keying still turns the frames into ARGB32, whereas without a
    // mode they stay RGB32.
    const Case cases[] = {
        {{}, {4, 4}, QImage::Format_RGB32},
        {{TransparencyMode::brightness}, {2, 2}, QImage::Format_ARGB32},
        {{TransparencyMode::color, Rgb{255, 255, 255}}, {2, 2}, QImage::Format_ARGB32},
        {{TransparencyMode::darkness}, {4, 4}, QImage::Format_ARGB32},
    };
    for (const Case& c : cases) {
        const int mode = static_cast<int>(c.settings.mode);
        const ProcessResult result
            = SpriteLogic::process_image(path, 1, 2, {.transparency_settings = c.settings, .trim_padding = true});
        EXPECT_EQ(result.frames[0].size(), c.frame) << mode;
        EXPECT_EQ(result.frames[0].format(), c.format) << mode;
        EXPECT_EQ(result.strip_img.width(), c.frame.width() * 2) << mode;
    }
    // Keyed pixels are stored as transparent white; the blue pixel keeps its colour.
    const ProcessResult keyed = SpriteLogic::process_image(
        path, 1, 2, {.transparency_settings = {TransparencyMode::color, Rgb{255, 255, 255}}, .trim_padding = true});
    // The strip is 4 wide and its second frame starts at x = 2. That pixel comes from (5, 1) of
    // the sheet, which is white, and strip pixel (3, 1) comes from (6, 2), the blue one.
    EXPECT_EQ(keyed.strip_img.pixel(2, 0), qRgba(255, 255, 255, 0));
    EXPECT_EQ(keyed.strip_img.pixel(3, 1), qRgb(0, 0, 255));
    EXPECT_EQ(keyed.strip_img.pixel(0, 0), qRgb(255, 0, 0));
}

// Shared pixels would tie a frame to the lifetime of the sheet buffer. The stride reveals it: a 10
// x 10 RGB32 frame of its own needs 40 bytes a line, while a view into the 30-wide sheet would
// report 120. The flat grey has no margins, so trimming keeps the size, and both settings must
// still give owned pixels.
TEST(ProcessImage, FramesOwnTheirPixels)
{
    SheetFolder folder;
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_Grayscale8, QImage::Format_Grayscale16}) {
        const QString path = folder.write("sheet.png", filled({30, 20}, QColor(90, 90, 90), format));
        const QImage::Format decoded = read_sheet(path).format(); // 8 bits a channel
        for (const bool trim : {false, true}) {
            const ProcessResult result = SpriteLogic::process_image(path, 2, 3, {.trim_padding = trim});
            ASSERT_EQ(result.frames.front().format(), decoded);
            // A frame cut out of the sheet without a copy would keep the sheet's stride.
            for (const QImage& frame : result.frames)
                EXPECT_EQ(frame.bytesPerLine(), QImage(frame.size(), decoded).bytesPerLine()) << format;
        }
    }
}

TEST(ProcessImage, ReadsTheFormatsTheOpenDialogOffers)
{
    SheetFolder folder;
    const QImage sheet = filled({64, 32}, QColor(40, 90, 160), QImage::Format_RGB32);
    for (const char* name : {"sheet.png", "sheet.jpg", "sheet.jpeg", "sheet.bmp"}) {
        const ProcessResult result = SpriteLogic::process_image(folder.write(name, sheet), 2, 4);
        EXPECT_EQ(result.strip_img.size(), QSize(16 * 8, 16)) << name;
        // The point lies in the middle of the third 16 x 16 frame. The tolerance of 4 allows for
        // the loss in JPEG compression.
        const QRgb centre = result.strip_img.pixel(40, 8);
        EXPECT_NEAR(qBlue(centre), 160, 4) << name;
        EXPECT_EQ(qAlpha(centre), 255) << name;
    }
}

TEST(ProcessImage, FramesAndStripAreIndependentValues)
{
    SheetFolder folder;
    const QString path = folder.write("sheet.png", filled({4, 2}, QColor(10, 20, 30, 200)));
    ProcessResult result = SpriteLogic::process_image(path, 1, 2);
    // A plain assignment would share the buffer with the strip, and a stray write into it could
    // then change both sides of the comparison. The deep copy cannot be affected.
    const QImage strip_before = result.strip_img.copy();

    result.frames[0].setPixel(0, 0, qRgba(1, 2, 3, 4));
    EXPECT_EQ(result.strip_img, strip_before);
    EXPECT_EQ(result.frames[1].pixel(0, 0), qRgba(10, 20, 30, 200));

    // Strip pixel (3, 1) shows pixel (1, 1) of the second frame, so the write would be visible
    // there if the two shared memory.
    result.strip_img.setPixel(3, 1, qRgba(9, 9, 9, 9));
    EXPECT_EQ(result.frames[1].pixel(1, 1), qRgba(10, 20, 30, 200));
}

TEST(ProcessImage, EveryCallReadsTheFileAfresh)
{
    SheetFolder folder;
    const QString path = folder.write("sheet.png", filled({4, 4}, Qt::red));
    const ProcessResult first = SpriteLogic::process_image(path, 2, 2);
    const ProcessResult again = SpriteLogic::process_image(path, 2, 2);
    EXPECT_EQ(first.strip_img, again.strip_img);

    // Same path, new content: a result remembered by path alone would still be red.
    folder.write("sheet.png", filled({4, 4}, Qt::blue));
    const ProcessResult replaced = SpriteLogic::process_image(path, 2, 2);
    EXPECT_EQ(replaced.strip_img.pixel(0, 0), QColor(Qt::blue).rgba());
}

// Each cell is 50 x 50 and the block lies wholly in the first one, so the shared box is 20 x 30
// and also applies to the three empty frames. Resizing stretches it to 64 x 64 without keeping its
// proportions.
TEST(ProcessImage, ResizeAppliesToTheTrimmedBox)
{
    QImage sheet = filled({100, 100}, QColor(0, 0, 0, 0));
    QPainter(&sheet).fillRect(10, 20, 20, 30, Qt::green);
    SheetFolder folder;
    const QString path = folder.write("sheet.png", sheet);

    const ProcessResult result
        = SpriteLogic::process_image(path, 2, 2, {.trim_padding = true, .resize_target = QSize(64, 64)});

    EXPECT_EQ(result.strip_img.size(), QSize(64 * 4, 64));
    // The box was the green block alone, so it fills the resized frame.
    EXPECT_EQ(result.frames[0].pixel(32, 32), QColor(Qt::green).rgba());
    // An opaque corner shows that the trim came first. A resize of the untrimmed cell would leave
    // the block starting near x = 13 and the corner transparent.
    EXPECT_EQ(qAlpha(result.frames[0].pixel(0, 0)), 255);
}

// Conversions too large to finish are refused from the header alone, before
// anything is decoded: a tiny file that declares a huge sheet, a resize that
// multiplies the memory, a strip wider than an image file may be.
TEST(ProcessImage, OversizedConversionsAreRefusedUpFront)
{
    SheetFolder folder;
    QFile huge(folder.path("huge.png"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(test::png_file(32767, 32767, 8, 6, QByteArray::fromHex("789c636000000001000100")));
    huge.close();
    const QString small = folder.write("small.png", filled({64, 64}, Qt::red));
    struct Case {
        QString path;
        int rows;
        int cols;
        std::optional<QSize> resize;
        ErrorKind kind;
    };
    // The first case needs about 4 GiB for its ARGB32 strip alone. The second exceeds both bounds,
    // with 256 frames giving a width of 5120000, and must report the strip, so the width decides
    // before the memory does. The third is 80000 wide, which is allowed, but takes 6.4 GB. The
    // last needs only about 4.8 MB, yet is 1200000 wide.
    const Case cases[] = {
        {huge.fileName(), 1, 1, {}, ErrorKind::over_memory_limit},
        {small, 16, 16, QSize(20000, 20000), ErrorKind::strip_too_large},
        {small, 2, 2, QSize(20000, 20000), ErrorKind::over_memory_limit},
        {small, 1, 2, QSize(600000, 1), ErrorKind::strip_too_large},
    };
    for (const Case& c : cases) {
        QElapsedTimer clock;
        clock.start();
        try {
            SpriteLogic::process_image(c.path, c.rows, c.cols, {.resize_target = c.resize});
            ADD_FAILURE() << "no refusal for " << c.path.toStdString();
        } catch (const InputError& e) {
            EXPECT_EQ(e.kind(), c.kind) << e.detail();
            EXPECT_FALSE(e.detail().empty());
        }
        EXPECT_LT(clock.elapsed(), 5000) << "refused before any work";
    }
    // The limit can be raised and lowered.
    const qint64 before = SpriteLogic::memory_limit();
    // At 1 MiB the 1000 x 1000 result, 4000000 bytes in ARGB32, no longer fits. The same call must
    // succeed again after the old limit is back, which later tests rely on as well.
    SpriteLogic::set_memory_limit(qint64{1} << 20);
    EXPECT_THROW(SpriteLogic::process_image(small, 1, 1, {.resize_target = QSize(1000, 1000)}), InputError);
    SpriteLogic::set_memory_limit(before);
    EXPECT_EQ(SpriteLogic::process_image(small, 1, 1, {.resize_target = QSize(1000, 1000)}).strip_img.size(),
        QSize(1000, 1000));
}

// A GIF declares its first image's size but decodes to its whole screen: the
// budget is checked again on the decoded sheet, before any frame is cut.
TEST(ProcessImage, ASheetLargerThanDeclaredIsRefusedAfterDecoding)
{
    SheetFolder folder;
    QByteArray gif("GIF87a", 6);
    // GIF stores its numbers low byte first: 4000 is 0x0FA0 and is written as A0, then 0F.
    const auto u16 = [&gif](int value) { gif.append(char(value & 0xff)).append(char(value >> 8)); };
    u16(4000); // the screen: 4000 x 64
    u16(64);
    // The length is given explicitly because the data contains zero bytes, at which a plain C
    // string would end.
    gif.append("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9); // two colours
    gif.append('\x2c');
    for (const int field : {0, 0, 1, 1}) // a first image of 1 x 1
        u16(field);
    gif.append("\x00\x02\x02\x44\x01\x00\x3b", 7);
    QFile file(folder.path("screen.gif"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(gif);
    file.close();

    const qint64 before = SpriteLogic::memory_limit();
    // The limit has to lie between the two sizes: the declared 1 x 1 image passes the first check
    // easily, and 4000 * 64 * 4 = 1024000 bytes fail the second.
    SpriteLogic::set_memory_limit(qint64{512} << 10); // the decoded screen alone is 1000 KiB
    try {
        SpriteLogic::process_image(file.fileName(), 1, 1);
        ADD_FAILURE() << "no refusal";
    } catch (const InputError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::over_memory_limit) << e.detail();
    }
    SpriteLogic::set_memory_limit(before);
    // Success under the old limit shows that the file itself is readable and that only the budget
    // caused the refusal. The result has the size of the screen, not of the declared image.
    EXPECT_EQ(SpriteLogic::process_image(file.fileName(), 1, 1).strip_img.size(), QSize(4000, 64));
}

TEST(ProcessImage, InputErrorsCarryTheirKind)
{
    SheetFolder folder;
    const QString path = folder.write("sheet.png", filled({8, 8}, Qt::red));
    struct Case {
        int rows;
        int cols;
        std::optional<QSize> resize;
        ErrorKind kind;
    };
    // A grid finer than the sheet would leave frames without pixels, as 8 / 9 rounds down to 0.
    // The resize case uses a valid 2 x 2 grid so that the target alone is at fault, and one side
    // of 0 is enough to be refused.
    const Case cases[] = {
        {0, 4, {}, ErrorKind::grid_not_positive},
        {4, -1, {}, ErrorKind::grid_not_positive},
        {9, 1, {}, ErrorKind::grid_finer_than_sheet},
        {1, 9, {}, ErrorKind::grid_finer_than_sheet},
        {2, 2, QSize(0, 5), ErrorKind::resize_not_positive},
    };
    for (const Case& c : cases) {
        try {
            SpriteLogic::process_image(path, c.rows, c.cols, {.resize_target = c.resize});
            ADD_FAILURE() << "no error for " << c.rows << " x " << c.cols;
        } catch (const InputError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.rows << " x " << c.cols;
        }
    }
}

TEST(ProcessImage, UnreadableSourcesFailWithThePathAndReason)
{
    SheetFolder folder;
    QFile text(folder.path("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image at all");
    text.close();
    // The first 60 bytes still hold the PNG signature and header chunk, 33 bytes together, so the
    // size can be read and the failure only comes with the pixel data.
    const QString truncated = folder.write("cut.png", filled({64, 64}, Qt::red));
    QFile cut(truncated);
    ASSERT_TRUE(cut.resize(60));

    for (const QString& path : {folder.path("missing.png"), folder.path("notes.png"), folder.path(""), truncated}) {
        try {
            SpriteLogic::process_image(path, 1, 1);
            ADD_FAILURE() << "no error for " << path.toStdString();
        } catch (const ConversionError& e) {
            const std::string what = e.what();
            const std::string prefix = path.toStdString() + ": ";
            // Searching backwards from position 0 can only match at the very start, so a result of
            // 0 means that the message begins with the path.
            EXPECT_EQ(what.rfind(prefix, 0), 0u) << what;
            EXPECT_GT(what.size(), prefix.size() + 3) << "the reader's reason follows the path";
        }
    }
}

} // namespace
} // namespace sprite
