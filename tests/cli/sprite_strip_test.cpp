/*
 * Runs the command-line program as a child process in a temporary folder and judges it by its exit
 * code, its two output streams and the files it leaves. The fixture gives its tests a new folder
 * holding one small sheet, and tests add the sheets they need; relative names work on both sides
 * because the child's working directory is that folder. The program exits with 0 on success, 1
 * when a sheet fails and 2 when the arguments are refused. The plain TEST cases near the end skip
 * the program and call writable_format and write_image_atomically in this process.
 */
#include "codecs/image_file_writer.h"
#include "conversion/sprite_logic.h"
#include "image/core_errors.h"
#include "sprite_strip_runs.h"
#include "support/full_disk.h"
#include "support/grid_sheets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace sprite {
namespace {

// Builds a transparent image with one opaque red pixel at its middle. At 64 x 32 that pixel is at
// 32, 16, so in a grid of 2 rows and 4 columns one cell has content and the other seven are empty.
QImage sheet(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    // A QImage made from a size holds uninitialised memory, so it has to be filled before the
    // single pixel means anything.
    image.fill(QColor(0, 0, 0, 0));
    image.setPixel(size.width() / 2, size.height() / 2, qRgb(255, 0, 0));
    return image;
}

// Base of the tests that run the program. GoogleTest builds a new object for each test, so files
// written by one test are not seen by another.
class SpriteStrip : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the bodies may rely on the folder
    // and the sheet being there.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkdir("art"));
        ASSERT_TRUE(sheet({64, 32}).save(dir.filePath("art/walk.sheet.png")));
    }
    // Deletes the folder and what is in it when the fixture is destroyed.
    QTemporaryDir dir;
};

// The 64 x 32 sheet in 2 rows and 4 columns gives eight cells of 16 x 16, hence a strip of 128 x
// 16. Empty cells count as frames when the grid is given. The strip's name loses just the last
// extension: walk.sheet.png becomes walk.sheet_strip.png, in the sheet's own folder.
TEST_F(SpriteStrip, ConvertsBesideTheSheetAndReportsIt)
{
    const ProcessOutput run = sprite_strip({"-r", "2", "-c", "4", "art/walk.sheet.png"}, dir.path());
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(), "art/walk.sheet.png: 8 frames, 128x16 px -> art/walk.sheet_strip.png");
    const QImage strip(dir.filePath("art/walk.sheet_strip.png"));
    EXPECT_EQ(strip.size(), QSize(128, 16));
}

// The good sheet stands between one that is no image and one that does not exist, so its strip
// shows that the run went on past a failure. One failed sheet is enough for exit code 1.
TEST_F(SpriteStrip, OneFailureDoesNotStopTheOthers)
{
    QFile bad(dir.filePath("art/bad.png"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("nope");
    // Closing flushes the bytes to disk, so the child process sees the whole file.
    bad.close();

    const ProcessOutput run
        = sprite_strip({"-q", "-j", "2", "art/bad.png", "art/walk.sheet.png", "art/none.png"}, dir.path());

    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.isEmpty()) << "quiet prints failures only";
    EXPECT_TRUE(run.err.contains("art/bad.png")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("art/none.png")) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("art/walk.sheet_strip.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("art/bad_strip.png")));
}

// The output is spelled art/../art/walk.sheet.png, so comparing the two arguments as text would
// miss that they name the same file. The sheet's bytes are taken before both runs and compared
// after them.
TEST_F(SpriteStrip, NeverOverwritesItsInput)
{
    const QString input = dir.filePath("art/walk.sheet.png");
    const QByteArray before = [&] {
        QFile f(input);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const ProcessOutput run = sprite_strip({"-o", "art/../art/walk.sheet.png", "art/walk.sheet.png"}, dir.path());
    EXPECT_EQ(run.code, 1);
    // An animation aimed at the sheet is refused before the strip is written.
    const ProcessOutput animation = sprite_strip({"--apng", "art/walk.sheet.png", "art/walk.sheet.png"}, dir.path());
    EXPECT_EQ(animation.code, 1);
    EXPECT_TRUE(animation.err.contains("refusing to overwrite the sheet itself")) << animation.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("art/walk.sheet_strip.png")));
    QFile f(input);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// The memory limit counts every file a run writes and the detection, and
// refuses from the sheet's header, before anything is decoded: nothing is
// written, and the refusal names the option and the figure, never damage.
TEST_F(SpriteStrip, TheMemoryLimitHoldsForEveryOutputAndBeforeDecoding)
{
    QImage big(2048, 2048, QImage::Format_ARGB32); // 16 MiB decoded, a small file
    big.fill(Qt::transparent);
    big.setPixel(5, 5, qRgb(200, 10, 10));
    ASSERT_TRUE(big.save(dir.filePath("big.png")));
    // The decoded sheet takes 16 MiB and a one-frame strip as much again: 32 MiB pass under a
    // limit of 40, while an animation on top goes beyond it and the frame data does not. Under a
    // limit of 20 the sheet alone would fit, so those refusals come from what the strip or the
    // detection needs besides.
    const struct {
        QStringList args;
        bool refused;
    } cases[] = {
        {{"--memory-limit", "40", "-r", "1", "-c", "1", "big.png"}, false}, // sheet and strip: 32 MiB
        {{"--memory-limit", "40", "-r", "1", "-c", "1", "--apng", "-", "big.png"}, true},
        {{"--memory-limit", "40", "-r", "1", "-c", "1", "--gif", "-", "big.png"}, true},
        {{"--memory-limit", "40", "-r", "1", "-c", "1", "--json", "big.png"}, false},
        {{"--memory-limit", "20", "-r", "auto", "-c", "auto", "big.png"}, true},
        {{"--memory-limit", "20", "--frame-size", "512x512", "big.png"}, true},
        {{"--memory-limit", "20", "--detect", "big.png"}, true},
    };
    for (const auto& c : cases) {
        const std::string run_of = c.args.join(' ').toStdString();
        // An accepted case leaves a strip behind; unless it is removed, the check that a refused
        // case wrote nothing would find the earlier file.
        QFile::remove(dir.filePath("big_strip.png"));
        const ProcessOutput run = sprite_strip(c.args, dir.path());
        EXPECT_EQ(run.code, c.refused ? 1 : 0) << run_of << ": " << run.err.toStdString();
        if (!c.refused)
            continue;
        EXPECT_TRUE(run.err.contains(QLatin1String("(see --memory-limit)"))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String("would need about"))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QLatin1String("damaged"))) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath("big_strip.png"))) << run_of;
    }
}

// An offset and spacing place the cells, with counts or a frame size; bad
// values are usage errors, and a layout with no whole cell is refused.
TEST_F(SpriteStrip, OffsetAndSpacingPlaceTheCells)
{
    // Cells of 6 x 5 after a margin of 3, 2, with gaps of 2 across and 1 down.
    QImage sheet(3 + 4 * 6 + 3 * 2 + 1, 2 + 2 * 5 + 1, QImage::Format_ARGB32);
    // The sheet is 34 x 13 pixels. Magenta has a blue value of 255, which no cell pixel reaches,
    // so a margin or gap pixel that slips into a frame shows up in the comparison.
    sheet.fill(qRgb(255, 0, 255)); // margins and gutters
    for (int i = 0; i < 8; ++i) {
        // A step is the cell plus its gap, 6 + 2 across and 5 + 1 down: cell 5 is column 1 of row
        // 1 and starts at 3 + 8 = 11, 2 + 6 = 8.
        const QRect cell(3 + (i % 4) * 8, 2 + (i / 4) * 6, 6, 5);
        // bottom() and right() of a QRect are the last row and column inside it, hence <=: cell 5
        // covers x 11 to 16 and y 8 to 12. Red holds the cell's number and green and blue the
        // place within it, so a cut one pixel off or in the wrong order is noticed.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                sheet.setPixel(x, y, qRgb(i * 30, x - cell.left(), y - cell.top()));
    }
    ASSERT_TRUE(sheet.save(dir.filePath("gutters.png")));
    // Both ways of giving the grid must find the same cells. Past the offset 31 columns remain,
    // and four cells with three gaps take 30, so the spare column at the right has to stay out of
    // the frames.
    for (const QStringList& grid : {QStringList{"-r", "2", "-c", "4"}, QStringList{"--frame-size", "6x5"}}) {
        const ProcessOutput run
            = sprite_strip(grid + QStringList{"--offset", "3,2", "--spacing", "2,1", "gutters.png"}, dir.path());
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const QImage strip(dir.filePath("gutters_strip.png"));
        ASSERT_EQ(strip.size(), QSize(8 * 6, 5)) << grid.join(' ').toStdString();
        for (int i = 0; i < 8; ++i)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x)
                    ASSERT_EQ(strip.pixel(i * 6 + x, y), qRgb(i * 30, x, y)) << "frame " << i;
    }
    // An offset needs two numbers of 0 or more. The lone 3 is refused here, whereas the spacing
    // list below holds no lone positive number.
    for (const char* bad : {"-1,2", "a,b", "3", "3,-2"}) {
        const ProcessOutput run = sprite_strip({"--offset", bad, "gutters.png"}, dir.path());
        EXPECT_EQ(run.code, 2) << bad;
        EXPECT_TRUE(run.err.contains("--offset")) << run.err.toStdString();
    }
    for (const char* bad : {"-1", "x", "2,", "1,2,3"}) {
        const ProcessOutput run = sprite_strip({"--spacing", bad, "gutters.png"}, dir.path());
        EXPECT_EQ(run.code, 2) << bad;
    }
    // The offset is well formed but lies beyond the sheet's 34 columns. That cannot be told from
    // the arguments alone, so it is the sheet that fails, with exit code 1 and not 2.
    const ProcessOutput none = sprite_strip({"-r", "1", "-c", "4", "--offset", "40,0", "gutters.png"}, dir.path());
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.err.contains("leave no whole cell")) << none.err.toStdString();
}

// A four-direction character sheet: one tag a row in the frame data, or one
// aligned strip a row, each with its own files.
TEST_F(SpriteStrip, RowsBecomeAnimations)
{
    // 4 rows x 3 columns of 16 x 16; each row's figure sits elsewhere in its cells.
    QImage sheet(48, 64, QImage::Format_ARGB32);
    sheet.fill(Qt::transparent);
    // Row r's figure is 4 x 8 pixels, moved r pixels right and down: row 0 covers x 3 to 6 and y 2
    // to 9 of its cell, row 3 covers x 6 to 9 and y 5 to 12. Red tells the row and green the
    // column.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            for (int y = 2 + r; y < 10 + r; ++y)
                for (int x = 3 + r; x < 7 + r; ++x)
                    sheet.setPixel(c * 16 + x, r * 16 + y, qRgb(60 * r, 80 * c, 200));
    ASSERT_TRUE(sheet.save(dir.filePath("hero.png")));
    // Gives an empty object when the file cannot be opened, so a missing file turns into failed
    // comparisons on absent values and not a crash.
    const auto json_of = [&](const char* name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    };

    const ProcessOutput tagged
        = sprite_strip({"-r", "4", "-c", "3", "--json", "--tags", "rows", "hero.png"}, dir.path());
    ASSERT_EQ(tagged.code, 0) << tagged.err.toStdString();
    const QJsonArray tags = json_of("hero_strip.json")["meta"].toObject()["frameTags"].toArray();
    // One tag for the whole sheet comes first, then one for each of the four rows. The count is
    // asserted because the loop below indexes the array.
    ASSERT_EQ(tags.size(), 5);
    EXPECT_EQ(tags[0].toObject()["name"].toString(), "hero");
    // Row names count from 1 but frame numbers from 0, and the end is inclusive: row 2 runs from
    // (2 - 1) * 3 = 3 to 2 * 3 - 1 = 5.
    for (int r = 1; r <= 4; ++r) {
        const QJsonObject tag = tags[r].toObject();
        EXPECT_EQ(tag["name"].toString(), QStringLiteral("hero_row%1").arg(r));
        EXPECT_EQ(tag["from"].toInt(), (r - 1) * 3);
        EXPECT_EQ(tag["to"].toInt(), r * 3 - 1);
    }

    const ProcessOutput split = sprite_strip(
        {"-r", "4", "-c", "3", "-t", "--split", "rows", "--json", "--apng", "-", "hero.png"}, dir.path());
    ASSERT_EQ(split.code, 0) << split.err.toStdString();
    EXPECT_TRUE(split.out.contains("12 frames, 4 strips of 21x11 px")) << split.out.toStdString();
    // The trim box is the whole sheet's (x 3 to 9, y 2 to 12 of a cell): every row's strip is as large.
    for (int r = 1; r <= 4; ++r) {
        const QString stem = QStringLiteral("hero_row%1").arg(r);
        const QImage strip(dir.filePath(stem + "_strip.png"));
        // Trimming each row by itself would give frames of 4 x 8 and lose how the rows line up;
        // the shared box gives 7 x 11. Row 3's figure starts at 5, 4 of its cell, and less the
        // box's corner at 3, 2 that is 2, 2, which is r - 1 both ways.
        ASSERT_EQ(strip.size(), QSize(3 * 7, 11)) << r;
        // The row's figure, where it sits in the shared box.
        EXPECT_EQ(strip.pixel(r - 1, r - 1), qRgb(60 * (r - 1), 0, 200)) << r;
        EXPECT_TRUE(QFile::exists(dir.filePath(stem + "_anim.png"))) << r;
        // The joined name is a temporary that lives until the end of this statement, so the
        // pointer from qPrintable stays valid while json_of runs.
        const QJsonObject data = json_of(qPrintable(stem + "_strip.json"));
        // The data must name its own row's strip, and frame numbers start again in each file: row
        // 4 ends with hero_row4_2, not with hero_row4_11.
        EXPECT_EQ(data["meta"].toObject()["image"].toString(), stem + "_strip.png");
        EXPECT_TRUE(data["frames"].toObject().contains(stem + "_2")) << r;
    }
    for (const char* bad : {"--tags", "--split"}) {
        const ProcessOutput run = sprite_strip({bad, "columns", "hero.png"}, dir.path());
        EXPECT_EQ(run.code, 2) << bad;
    }
}

// Each failure names the sheet and says why in plain words, and nothing the
// image library prints itself comes through.
TEST_F(SpriteStrip, FailuresSayWhy)
{
    // A folder may carry an image's extension, so the name alone cannot tell the program that
    // there is nothing to read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    QFile text(dir.filePath("notes.png"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    QFile whole(dir.filePath("art/walk.sheet.png"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(dir.filePath("cut.png"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The first half of a real PNG keeps a valid signature, so the file is recognised as an image
    // and fails later than notes.png does, with a different reason.
    cut.write(whole.read(whole.size() / 2));
    cut.close();

    // The last case asks for 500 rows of a sheet 32 pixels high, which leaves less than one pixel
    // a row.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"folder.png"}, "cannot convert folder.png: this is a folder, not an image file"},
        {{"missing.png"}, "cannot convert missing.png: no such file"},
        {{"notes.png"}, "cannot convert notes.png: not an image in a format this tool reads"},
        {{"cut.png"}, "cannot convert cut.png: the file is cut short: it ends before its image does"},
        {{"-r", "500", "art/walk.sheet.png"}, "the grid is finer than the sheet"},
    };
    for (const auto& c : cases) {
        const ProcessOutput run = sprite_strip(QStringList{"-q"} + c.args, dir.path());
        EXPECT_EQ(run.code, 1) << c.says;
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(QLatin1String("行数"))) << "English only on the command line";
        // This is the category under which Qt logs what its image code has to say; finding it
        // would mean that a library message came through beside the program's own line.
        EXPECT_FALSE(run.err.contains(QLatin1String("qt.gui.imageio"))) << run.err.toStdString();
        // Exactly one line for one failed sheet, even with -q. lines_of_ours counts blank lines
        // too, so a stray line end would fail this.
        EXPECT_EQ(lines_of_ours(run.err), 1) << run.err.toStdString();
    }
}

// Several workers failing at once still give one whole line each.
TEST_F(SpriteStrip, ParallelFailuresEachGetTheirLine)
{
    QFile whole(dir.filePath("art/walk.sheet.png"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray half = whole.read(whole.size() / 2);
    QStringList sheets{"-q", "-j", "4"};
    // The QFile closes at the end of each pass, so the forty files are complete before the program
    // starts. Their full paths go on the command line.
    for (int i = 0; i < 40; ++i) {
        QFile cut(dir.filePath(QStringLiteral("cut%1.png").arg(i)));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(half);
        sheets << cut.fileName();
    }
    const ProcessOutput run = sprite_strip(sheets, dir.path());
    EXPECT_EQ(run.code, 1);
    // Counting the phrase shows that no failure was lost or reported twice; the line count below
    // adds that no two messages share a line or break across lines.
    EXPECT_EQ(run.err.count(QLatin1String("cannot convert")), 40) << run.err.toStdString();
#if !defined(SPRITE_ADDRESS_SANITIZER)
    // Sanitizer builds leave libpng's lines in, and those can split ours.
    EXPECT_EQ(lines_of_ours(run.err), 40) << run.err.toStdString();
#endif
}

// With several sheets at once, each sheet's lines come in the order the
// sheets were given, a slow first sheet's first, and --detect's alike.
TEST_F(SpriteStrip, LinesComeInTheOrderOfTheSheets)
{
    // The first sheet has over four million pixels and the others 256, so with three workers the
    // small ones are likely to finish first. Lines printed as soon as a sheet is done would then
    // come out of order.
    QImage slow(2048, 2048, QImage::Format_ARGB32);
    // qRgba keeps the low 8 bits of each value, so the large products wrap into a busy pattern
    // that is slow to compress. The ^ binds more loosely than *, so it joins the two products.
    for (int y = 0; y < slow.height(); ++y)
        for (int x = 0; x < slow.width(); ++x)
            slow.setPixel(x, y, qRgba(x * 7 ^ y * 13, x * y, (x + y) * 3, 255));
    ASSERT_TRUE(slow.save(dir.filePath("art/big.png")));
    QStringList args{"-j", "3", "-r", "2", "-c", "2", "art/big.png"};
    QStringList expected{"art/big.png:"};
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("art/small%1.png").arg(i);
        ASSERT_TRUE(sheet({16, 16}).save(dir.filePath(name)));
        args << name;
        expected << name + u':';
    }
    // A sheet that fails says so in its turn too.
    args.insert(8, QStringLiteral("art/none.png"));
    // In args the six option words and big.png fill places 0 to 6 and small0 place 7, so inserting
    // at 8 makes none.png the third sheet. The expected list holds no options, so there the same
    // sheet goes in at 2.
    expected.insert(2, QStringLiteral("sprite-strip: cannot convert art/none.png:"));
    for (const bool detect : {false, true}) {
        QStringList run_args = args;
        // The option goes into this pass's copy, so args stays as it was for the other mode.
        if (detect)
            run_args.prepend(QStringLiteral("--detect"));
        const ProcessOutput run = sprite_strip(run_args, dir.path());
        EXPECT_EQ(run.code, 1) << run.err.toStdString();
        QStringList lines = (run.out + run.err).split(u'\n', Qt::SkipEmptyParts);
        // stdout and stderr arrive apart: the order is checked within each.
        QStringList out_order = run.out.split(u'\n', Qt::SkipEmptyParts);
        // The failed sheet has no line on stdout, so seven of the eight expected lines are there.
        // The assertion also keeps the index o below within bounds.
        ASSERT_EQ(out_order.size(), expected.size() - 1) << run.out.toStdString();
        for (qsizetype i = 0, o = 0; i < expected.size(); ++i) {
            if (expected[i].startsWith(QLatin1String("sprite-strip:")))
                continue;
            EXPECT_TRUE(out_order[o].startsWith(expected[i]))
                << out_order[o].toStdString() << " in place of " << expected[i].toStdString()
                << (detect ? " (detect)" : "");
            ++o;
        }
        // Both streams together must hold eight lines; with seven on stdout that leaves exactly
        // one for the failure.
        EXPECT_EQ(lines.size(), expected.size()) << (run.out + run.err).toStdString();
    }
}

// Outputs that would collide are refused before anything is converted.
TEST_F(SpriteStrip, CollidingOutputsAreRefusedUpFront)
{
    ASSERT_TRUE(sheet({64, 32}).save(dir.filePath("a.png")));
    // This file is a sheet in its own right and also the default output name for a.png, so
    // converting both in one run would destroy an input.
    ASSERT_TRUE(sheet({32, 32}).save(dir.filePath("a_strip.png")));
    ASSERT_TRUE(sheet({64, 32}).save(dir.filePath("b.png")));
    ASSERT_TRUE(sheet({64, 32}).save(dir.filePath("b.jpg"), "JPG"));
    ASSERT_TRUE(sheet({64, 32}).save(dir.filePath("c.png")));
    // The content is PNG under a GIF name because Qt's GIF plugin reads but does not write. The
    // collision case needs a sheet with this name, whatever its encoding.
    ASSERT_TRUE(sheet({64, 32}).save(dir.filePath("b_anim.gif"), "PNG"));
    // c's strip is a link to a's: both would land in one file.
    ASSERT_TRUE(QFile::link(dir.filePath("a_strip.png"), dir.filePath("c_strip.png")));
    QFile strip(dir.filePath("a_strip.png"));
    ASSERT_TRUE(strip.open(QIODevice::ReadOnly));
    // The bytes are kept for comparison after the runs, as both a.png and, through the link, c.png
    // aim at this file.
    const QByteArray before = strip.readAll();

    // The first four cases clash between two sheets and the last three within one. In the final
    // case the frame data takes the strip's name with the extension json, so a strip called s.json
    // would claim the same file.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"a.png", "a_strip.png"}, "the strip of a.png would replace a_strip.png"},
        {{"b.png", "b.jpg"}, "b.png and b.jpg would both write b_strip.png"},
        {{"a.png", "c.png"}, "a.png and c.png would both write c_strip.png"},
        // The animation counts as well as the strip.
        {{"--gif", "-", "b.png", "b_anim.gif"}, "the GIF of b.png would replace b_anim.gif"},
        // One sheet's own outputs each need a file of their own.
        {{"-o", "x.png", "--apng", "x.png", "a.png"}, "the strip and the animated PNG of a.png would both be x.png"},
        {{"--gif", "y.gif", "--apng", "y.gif", "a.png"}, "the animated PNG and the GIF of a.png would both be y.gif"},
        {{"-o", "s.json", "--json", "a.png"}, "the strip and the frame data of a.png would both be s.json"},
    };
    for (const auto& c : cases) {
        const ProcessOutput run = sprite_strip(c.args, dir.path());
        // Exit code 2 marks these as errors in the arguments, unlike a sheet that fails during
        // conversion.
        EXPECT_EQ(run.code, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.says))) << run.err.toStdString();
    }
    QFile after(dir.filePath("a_strip.png"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    // Had any b.png run gone ahead it would have left b_strip.png, and the first case would have
    // left a_strip_strip.png for its second sheet.
    EXPECT_FALSE(QFile::exists(dir.filePath("b_strip.png")));
    EXPECT_FALSE(QFile::exists(dir.filePath("a_strip_strip.png")));
}

// Targets that cannot take the strip: each says why and leaves what stood there.
TEST_F(SpriteStrip, UnwritableTargetsSayWhyAndKeepWhatWasThere)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    QFile read_only(dir.filePath("read-only.png"));
    ASSERT_TRUE(read_only.open(QIODevice::WriteOnly));
    read_only.write("kept");
    read_only.close();
    // The permissions change after the file is written and closed. They leave out the owner's
    // write right, so even the account running the test may not write to it.
    ASSERT_TRUE(read_only.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // For the folder and the missing directory just the target's name is pinned, since the reason
    // after it may be worded by the system; the read-only case is checked in full.
    const std::pair<const char*, const char*> cases[] = {
        {"folder.png", "folder.png: "},
        {"missing/strip.png", "missing/strip.png: "},
        {"read-only.png", "read-only.png: the file is read-only"},
    };
    for (const auto& [target, says] : cases) {
        const ProcessOutput run = sprite_strip({"-q", "-o", target, "art/walk.sheet.png"}, dir.path());
        EXPECT_EQ(run.code, 1) << target;
        EXPECT_TRUE(run.err.contains(QLatin1String(says))) << run.err.toStdString();
        // "Unknown error" is the text a Qt file object gives when no error was recorded, so it
        // would show that the reason was lost on the way to the message.
        EXPECT_FALSE(run.err.contains(QLatin1String("Unknown error"))) << run.err.toStdString();
    }
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.png")).isDir());
    // The missing directory must not be created to make the write succeed.
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
    ASSERT_TRUE(read_only.open(QIODevice::ReadOnly));
    EXPECT_EQ(read_only.readAll(), QByteArray("kept"));
    // On Unix a rename can replace a read-only file, because it needs rights on the folder and not
    // on the file. The content and the missing write permission are both checked, so a replacement
    // would not go unseen.
    EXPECT_EQ(read_only.permissions() & QFileDevice::WriteOwner, 0);
}

// Three kinds of bad argument: a row count that is no number, a memory limit of zero, and one
// output name given for two inputs.
TEST_F(SpriteStrip, UsageErrorsExitWithTwo)
{
    EXPECT_EQ(sprite_strip({"--rows", "x", "art/walk.sheet.png"}, dir.path()).code, 2);
    EXPECT_EQ(sprite_strip({"--memory-limit", "0", "art/walk.sheet.png"}, dir.path()).code, 2);
    EXPECT_EQ(sprite_strip({"-o", "a.png", "art/walk.sheet.png", "art/walk.sheet.png"}, dir.path()).code, 2);
}

// The command line's policy: the extension names the format, and a name
// whose extension names none we write still gets a PNG file.
TEST_F(SpriteStrip, DetectPrintsEachSheetsGridAndConvertsNothing)
{
    ASSERT_TRUE(test::grid_sheet({.rows = 3, .cols = 5, .cell = {48, 40}}).save(dir.filePath("art/run.png")));
    ASSERT_TRUE(test::noise_image({120, 90}).save(dir.filePath("art/noise.png")));
    // The output is matched from start to end, so there can be no second line. The confidence may
    // be anything from 0.50 to 1.00 in two decimals, which leaves room for changes in the exact
    // score.
    const ProcessOutput found = sprite_strip({"--detect", "-j", "1", "art/run.png"}, dir.path());
    EXPECT_EQ(found.code, 0) << found.err.toStdString();
    // The grid, then how sure detection is of it.
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^art/run.png: 3 rows x 5 columns, frames 48x40 px, confidence (0\\.[5-9][0-9]|1\\.00)\n$"))
                    .match(found.out)
                    .hasMatch())
        << found.out.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("art/run_strip.png")));

    // A sheet without a grid is a result of detection, so its line goes to stdout among the
    // others, yet the exit code is 1. A sheet that cannot be read, as in the next run, is reported
    // on stderr.
    const ProcessOutput mixed = sprite_strip({"--detect", "-j", "1", "art/run.png", "art/noise.png"}, dir.path());
    EXPECT_EQ(mixed.code, 1);
    EXPECT_TRUE(mixed.out.contains("art/noise.png: no regular grid found: no cuts part the frames and nothing "
                                   "repeats at a regular pitch\n"))
        << mixed.out.toStdString();
    const ProcessOutput missing = sprite_strip({"--detect", "art/none.png"}, dir.path());
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.err.contains("cannot read art/none.png: no such file")) << missing.err.toStdString();
}

TEST_F(SpriteStrip, AutoAndFrameSizeCountTheFramesFromTheSheet)
{
    // 5 x 3 cells of 48 x 40, with 7 and 5 pixels to spare: rows and
    // columns sharing the rest among the cells would put them 49 x 41 px
    // apart, and the figures would drift from frame to frame. The cells sit
    // at the figures' pitch, placed so that every figure is whole.
    ASSERT_TRUE(test::grid_sheet({.rows = 3, .cols = 5, .cell = {48, 40}, .padding = {7, 5}})
                    .save(dir.filePath("art/run.png")));
    // The padded sheet is 247 x 125 pixels and 247 / 5 is 49, so a strip of exactly 15 * 48 = 720
    // by 40 shows that the padding did not widen the cells.
    const ProcessOutput detected
        = sprite_strip({"-r", "auto", "-c", "auto", "-o", "auto.png", "art/run.png"}, dir.path());
    EXPECT_EQ(detected.code, 0) << detected.err.toStdString();
    EXPECT_EQ(QImage(dir.filePath("auto.png")).size(), QSize(15 * 48, 40));
    // A sheet detection is unsure of: refused, naming the guess.
    ASSERT_TRUE(
        test::grid_sheet({.rows = 1, .cols = 4, .cell = {48, 40}, .frames = 3}).save(dir.filePath("art/three.png")));
    // Three figures in four cells leave the last one empty. Detection still names 1 x 4 as its
    // guess, but with a confidence of 0.00 the conversion stops and no strip is written.
    const ProcessOutput unsure
        = sprite_strip({"-r", "auto", "-c", "auto", "-o", "three.png", "art/three.png"}, dir.path());
    EXPECT_EQ(unsure.code, 1);
    EXPECT_TRUE(unsure.err.contains("cannot convert art/three.png: no regular grid found: the last cells are empty"))
        << unsure.err.toStdString();
    EXPECT_TRUE(unsure.err.contains("(best guess 1 rows x 4 columns, frames 48x40 px, confidence 0.00)"))
        << unsure.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("three.png")));
    // Frames that end before the sheet does (a texture of a power of two):
    // the frames' own size, and the cut leaves the empty rest out.
    QImage wide(256, 40, QImage::Format_ARGB32);
    // Four frames take 192 of the 256 columns, which leaves the 64 that the report below calls
    // empty.
    wide.fill(Qt::transparent);
    const QImage frames = test::grid_sheet({.rows = 1, .cols = 4, .cell = {48, 40}});
    // The painter is a temporary destroyed at the end of this statement, which ends the painting
    // before the image is saved.
    QPainter(&wide).drawImage(0, 0, frames);
    ASSERT_TRUE(wide.save(dir.filePath("art/wide.png")));
    const ProcessOutput wide_found = sprite_strip({"--detect", "art/wide.png"}, dir.path());
    EXPECT_TRUE(wide_found.out.startsWith("art/wide.png: 1 rows x 4 columns, frames 48x40 px, confidence "))
        << wide_found.out.toStdString();
    const ProcessOutput wide_cut
        = sprite_strip({"-r", "auto", "-c", "auto", "-o", "wide_strip.png", "art/wide.png"}, dir.path());
    EXPECT_EQ(wide_cut.out.trimmed(),
        "art/wide.png: 4 frames, 192x40 px -> wide_strip.png (empty: 64 px dropped at the right)")
        << wide_cut.err.toStdString();
    // A sheet of one row is already a strip, so the output must equal the four frames as drawn.
    // QImage's comparison also takes the pixel format into account, so both sides are converted
    // first.
    EXPECT_EQ(QImage(dir.filePath("wide_strip.png")).convertToFormat(QImage::Format_ARGB32),
        frames.convertToFormat(QImage::Format_ARGB32));
    // With only a pixel or two to spare, the cells sit at the figures' pitch.
    ASSERT_TRUE(test::grid_sheet({.rows = 3, .cols = 5, .cell = {48, 40}, .padding = {2, 1}})
                    .save(dir.filePath("art/tight.png")));
    const ProcessOutput tight
        = sprite_strip({"-r", "auto", "-c", "auto", "-o", "tight.png", "art/tight.png"}, dir.path());
    EXPECT_EQ(tight.code, 0) << tight.err.toStdString();
    EXPECT_EQ(QImage(dir.filePath("tight.png")).size(), QSize(15 * 48, 40));

    // With the size given there is no detection: 247 x 125 holds five cells of 48 and three of 40,
    // and the 7 and 5 pixels left over are reported as dropped.
    const ProcessOutput sized = sprite_strip({"--frame-size", "48x40", "-o", "sized.png", "art/run.png"}, dir.path());
    EXPECT_EQ(sized.code, 0) << sized.err.toStdString();
    EXPECT_EQ(sized.out.trimmed(),
        "art/run.png: 15 frames, 720x40 px -> sized.png (7 px dropped at the right, 5 px at the bottom)");
    EXPECT_EQ(QImage(dir.filePath("sized.png")).size(), QSize(720, 40));

    ASSERT_TRUE(test::landscape({300, 200}).save(dir.filePath("art/view.png")));
    const ProcessOutput none = sprite_strip({"-r", "auto", "art/view.png"}, dir.path());
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.err.contains("cannot convert art/view.png: no regular grid found")) << none.err.toStdString();
    // One side too large is enough: 400 exceeds the sheet's 300 columns although a height of 10
    // would fit.
    const ProcessOutput too_big = sprite_strip({"--frame-size", "400x10", "art/view.png"}, dir.path());
    EXPECT_EQ(too_big.code, 1);
    EXPECT_TRUE(too_big.err.contains("larger than the sheet (300x200)")) << too_big.err.toStdString();
}

// The frame data's rectangles cut the written strip back into the frames,
// whatever the sheet's kind; the animation goes beside the sheet.
TEST_F(SpriteStrip, FrameDataAndAnimationBesideTheStrip)
{
    QImage rgba = test::grid_sheet({.rows = 2, .cols = 3, .cell = {20, 16}, .margin = 3});
    // The same picture is stored in four pixel formats, since trimming and cutting must work on
    // palette, grey and opaque sheets as well as on one with transparency. The palette version
    // passes through RGB32 first, which drops the alpha channel.
    const struct {
        const char* name;
        QImage sheet;
    } kinds[] = {
        {"rgba.png", rgba},
        {"palette.png",
            rgba.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither)},
        {"grey.png", rgba.convertToFormat(QImage::Format_Grayscale8)},
        {"rgb.png", rgba.convertToFormat(QImage::Format_RGB32)},
    };
    for (const auto& kind : kinds) {
        ASSERT_TRUE(kind.sheet.save(dir.filePath(QStringLiteral("art/") + kind.name))) << kind.name;
        const QString sheet = QStringLiteral("art/") + kind.name;
        // Drops the four characters of ".png", which leaves the stem from which the output names
        // are built.
        const QString stem = QString::fromLatin1(kind.name).chopped(4);
        // A "-" after --apng or --gif asks for the default name, which puts art/rgba_anim.png and
        // art/rgba_anim.gif beside art/rgba.png.
        const ProcessOutput run = sprite_strip(
            {"-r", "2", "-c", "3", "-t", "--json", "--apng", "-", "--gif", "-", "--fps", "12", sheet}, dir.path());
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(
            QStringLiteral("-> art/%1_strip.png, art/%1_strip.json, art/%1_anim.png, art/%1_anim.gif").arg(stem)))
            << run.out.toStdString();
        QFile data_file(dir.filePath(QStringLiteral("art/%1_strip.json").arg(stem)));
        ASSERT_TRUE(data_file.open(QIODevice::ReadOnly));
        const QJsonObject data = QJsonDocument::fromJson(data_file.readAll()).object();
        // The image is named without the art/ folder, so the data and the strip can be moved
        // together and still match.
        EXPECT_EQ(data["meta"].toObject()["image"].toString(), stem + "_strip.png");
        const QImage strip
            = QImage(dir.filePath(QStringLiteral("art/%1_strip.png").arg(stem))).convertToFormat(QImage::Format_ARGB32);
        // The expected frames come from calling the core directly with the same grid and trimming.
        // Cutting the strip at the rectangles from the JSON must then give these images back,
        // pixel for pixel.
        const FrameList frames = SpriteLogic::prepare_frames(dir.filePath(sheet), 2, 3, {.trim_padding = true});
        const QJsonObject all = data["frames"].toObject();
        ASSERT_EQ(all.size(), 6) << kind.name;
        for (int i = 0; i < 6; ++i) {
            const QJsonObject r = all[QStringLiteral("%1_%2").arg(stem).arg(i)].toObject()["frame"].toObject();
            const QImage cut = strip.copy(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
            EXPECT_EQ(cut, frames[size_t(i)].convertToFormat(QImage::Format_ARGB32)) << kind.name << " frame " << i;
        }
        EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("art/%1_anim.png").arg(stem))));
        EXPECT_EQ(QImage(dir.filePath(QStringLiteral("art/%1_anim.gif").arg(stem))).size(), frames.front().size());
    }
    // An extra file that cannot be written is named, and the files of the
    // set written before it keep what they held.
    const auto bytes_of = [&](const char* name) {
        QFile file(dir.filePath(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray strip_before = bytes_of("art/rgba_strip.png");
    const QByteArray data_before = bytes_of("art/rgba_strip.json");
    ASSERT_FALSE(strip_before.isEmpty());
    // Cut to 10 bytes the file is no longer valid frame data, so a run that wrote it anew could
    // not leave the same bytes by chance.
    ASSERT_TRUE(QFile(dir.filePath("art/rgba_strip.json")).resize(10)); // told apart from a rewrite
    const QByteArray cut_data = bytes_of("art/rgba_strip.json");
    // The strip and the JSON could be written here; the GIF's folder does not exist. The set has
    // to fail as a whole, with the two earlier files left as they were.
    const ProcessOutput nowhere
        = sprite_strip({"-r", "2", "-c", "3", "--json", "--gif", "art/none/x.gif", "art/rgba.png"}, dir.path());
    EXPECT_EQ(nowhere.code, 1);
    EXPECT_TRUE(nowhere.err.contains("art/none/x.gif")) << nowhere.err.toStdString();
    EXPECT_FALSE(nowhere.err.contains("written:")) << nowhere.err.toStdString();
    EXPECT_EQ(bytes_of("art/rgba_strip.png"), strip_before);
    EXPECT_EQ(bytes_of("art/rgba_strip.json"), cut_data);
    // Shows that the cut above really changed the file; otherwise the comparison before it would
    // prove little.
    EXPECT_NE(cut_data, data_before);
    // Frames wider than a GIF holds are refused before any work: no strip either.
    ASSERT_TRUE(QFile::remove(dir.filePath("art/rgba_strip.png")));
    // A GIF stores its width and height in 16 bits, so 70000 columns cannot be held. The strip was
    // removed just before, so its absence afterwards shows that this run did not write one.
    const ProcessOutput wide
        = sprite_strip({"-r", "1", "-c", "1", "-s", "70000x4", "--gif", "-", "art/rgba.png"}, dir.path());
    EXPECT_EQ(wide.code, 1);
    EXPECT_TRUE(wide.err.contains("frames of 70000 x 4 pixels are larger than a GIF holds (65535 a side)"))
        << wide.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("art/rgba_strip.png")));
    // A trim may bring them within bounds: then the GIF is written.
    QImage wide_sheet(70000, 4, QImage::Format_ARGB32);
    wide_sheet.fill(Qt::transparent);
    // Ten coloured pixels in row 1, from x 100 to 109, trim the 70000 x 4 cell to 10 x 1. The size
    // check therefore has to look at the trimmed frames and not at the sheet's cells.
    for (int x = 100; x < 110; ++x)
        wide_sheet.setPixel(x, 1, qRgb(200, 30, 30));
    ASSERT_TRUE(wide_sheet.save(dir.filePath("art/wide.png")));
    const ProcessOutput trimmed = sprite_strip({"-r", "1", "-c", "1", "-t", "--gif", "-", "art/wide.png"}, dir.path());
    EXPECT_EQ(trimmed.code, 0) << trimmed.err.toStdString();
    EXPECT_EQ(QImage(dir.filePath("art/wide_anim.gif")).size(), QSize(10, 1));
}

TEST_F(SpriteStrip, OutputFormatFollowsTheExtensionElsePng)
{
    const std::pair<const char*, QByteArray> cases[] = {
        {"strip.bmp", "BM"},
        {"strip.PNG", "\x89PNG"},
        {"strip.sheet", "\x89PNG"},
        {"strip", "\x89PNG"},
    };
    for (const auto& [name, magic] : cases) {
        const ProcessOutput run
            = sprite_strip({"-q", "-r", "2", "-c", "4", "-o", name, "art/walk.sheet.png"}, dir.path());
        EXPECT_EQ(run.code, 0) << name << run.err.toStdString();
        QFile written(dir.filePath(name));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << name;
        EXPECT_TRUE(written.readAll().startsWith(magic)) << name;
    }
}

// The last extension decides, so a.sheet.PNG gives png, and jpeg stays jpeg and is not shortened.
// A name with no extension, an unknown one or just a trailing dot gives no value. The paths are
// plain text here; none of these files is created.
TEST(WritableFormat, TheExtensionLowerCaseWhenAWriterTakesIt)
{
    const std::pair<const char*, std::optional<QByteArray>> cases[] = {
        {"a.png", "png"},
        {"/x/a.sheet.PNG", "png"},
        {"a.bmp", "bmp"},
        {"a.jpeg", "jpeg"},
        {"a.sheet", std::nullopt},
        {"a", std::nullopt},
        {"a.", std::nullopt},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(writable_format(QString::fromUtf8(path)), format) << path;
}

TEST(WriteImageAtomically, AFailedWriteLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("strip.png");
    QImage good(4, 4, QImage::Format_ARGB32);
    good.fill(Qt::green);
    write_image_atomically(good, path, "png");

    // A null image has no pixels to encode, so this write fails although the target itself is
    // fine. The good image from the first write must still be there.
    EXPECT_THROW(write_image_atomically(QImage(), path, "png"), ConversionError);
    EXPECT_EQ(QImage(path), good);
    // The exact listing would also show a half-written file under another name, which looking for
    // strip.png alone would miss.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"strip.png"}) << "no temporary file left";

    // A missing folder is reported by an exception as well.
    EXPECT_THROW(write_image_atomically(good, dir.filePath("missing/strip.png"), "png"), ConversionError);
}

// A disk that fills up: writes past a small file-size limit fail, as on a
// full disk, even for root. Whether the write fails early or only at its
// final buffered bytes, nothing replaces the old file.
TEST(WriteImageAtomically, AFullDiskLeavesTheOldFileWholeAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("strip.png");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old strip");
    old.close();
    // Noise hardly compresses, so the side length sets the file's size: 1600 pixels against
    // 160000, both under the same limit of 4096 bytes.
    for (const int side : {40, 400}) { // a little over the limit, and far over it
        const QImage noise = test::noise_image(side, side);
        // Declared outside the inner block so that the text outlives full_disk, whose life ends
        // before the old file is read back and the folder is listed.
        std::string message;
        {
            const test::FileSizeLimit full_disk(4096);
            // Without a working limit the write would succeed and replace the old file, so the
            // test stops here if it could not be set.
            ASSERT_TRUE(full_disk.active());
            // The exception is caught by hand because its text is checked. If nothing is thrown
            // the message stays empty, and the search for the path below fails.
            try {
                write_image_atomically(noise, path, "png");
            } catch (const ConversionError& e) {
                message = e.what();
            }
        }
        EXPECT_NE(message.find(path.toStdString()), std::string::npos) << side << ": " << message;
        EXPECT_EQ(message.find("Unknown error"), std::string::npos) << message;
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("the old strip")) << side;
        // The failed write must also clear away whatever it had begun, so that the folder holds
        // the old strip and nothing else.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"strip.png"}) << side;
    }
}

} // namespace
} // namespace sprite
