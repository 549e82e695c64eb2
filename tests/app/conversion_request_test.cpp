/*
 * Drives a whole conversion from the typed entries to either an opened preview or one message box.
 * A fake set of dialogs records the boxes together with the log's content at that moment, and a
 * callback stands in for the preview and records what it was given. The sample files are made
 * once, while the dialogs, the log and the recorded previews start afresh before each test and
 * data row. The results are examined straight after run(), so the tests rely on the conversion
 * finishing within that call. The parsing of numbers and the cleaning of pasted paths are also
 * tested on their own.
 */
#include "gui_test_registry.h"
#include "platform/fake_dialogs.h"

#include "app/conversion_request.h"
#include "app/main_settings.h"
#include "app/pasted_path.h"
#include "platform/error_log.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace sprite {

// Qt Test finds the private slots by name: initTestCase() runs once at the start, init() before
// every test function and data row, and a slot ending in _data supplies the rows for its namesake.
class ConversionRequestTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void failures_and_successes_data();
    void failures_and_successes();
    void offset_and_spacing_reach_the_conversion();
    void empty_path_is_the_only_complaint();
    void failure_while_opening_the_preview_is_a_system_error();
    void read_integer_data();
    void read_integer();
    void pasted_paths_data();
    void pasted_paths();

private:
    // Holds the figures copied out of the callback's argument, so they can be compared after the
    // conversion has returned. The member order matters, because run() fills it by position.
    struct Opened {
        int count;
        QSize strip;
        QString path;
        int rows;
        int cols;
        std::optional<QSize> resize;
    };

    void run(const QString& path, const QString& rows, const QString& cols, bool resize, const QString& w,
        const QString& h, bool trim = false);
    QString log_text() const;

    QTemporaryDir dir_;
    QString sheet_;
    QString log_path_;
    test::FakeDialogs dialogs_;
    // One entry per preview opened; empty after a run means the conversion never got that far.
    std::vector<Opened> opened_;
};

void ConversionRequestTest::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Every 48 x 48 cell holds a 20 x 30 opaque block on a transparent margin.
    QImage sheet(192, 192, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the margins are transparent only because of this fill.
    sheet.fill(Qt::transparent);
    for (int y = 0; y < 192; y += 48)
        for (int x = 0; x < 192; x += 48)
            for (int row = y + 10; row < y + 40; ++row)
                for (int col = x + 8; col < x + 28; ++col)
                    sheet.setPixel(col, row, qRgba(30, 60, 90, 255));
    sheet_ = dir_.filePath("walk cycle.png");
    QVERIFY(sheet.save(sheet_));
    // This file exists and can be read but holds plain text behind an image suffix, so it fails on
    // its content and not as missing.
    QFile text(dir_.filePath("notes.png"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    QVERIFY(QDir(dir_.path()).mkdir("folder"));
}

void ConversionRequestTest::init()
{
    // Each data row gets a log named after its tag. Tests without rows have no tag and share
    // "error-.log", so the file is removed before the log is installed, or an earlier test's
    // records could be read as this one's.
    log_path_ = dir_.filePath(QStringLiteral("error-%1.log").arg(QTest::currentDataTag()));
    QFile::remove(log_path_);
    ErrorLog::install(log_path_);
    dialogs_ = test::FakeDialogs();
    // Must follow the assignment above, which replaces the whole object and with it the path that
    // the boxes' log snapshots are read from.
    dialogs_.log_path = log_path_;
    opened_.clear();
}

void ConversionRequestTest::run(const QString& path, const QString& rows, const QString& cols, bool resize,
    const QString& w, const QString& h, bool trim)
{
    MainInputs inputs{path, rows, cols, resize, w, h, trim};
    ConversionRequest(std::move(inputs), dialogs_, nullptr, [this](const ConvertedSheet& sheet) {
        const ConversionParameters& p = sheet.parameters;
        // Runs only when a conversion succeeds. Its values are the parameters as parsed, not the
        // typed text, so a typed "2.9" arrives here as 2 rows.
        opened_.push_back(
            {sheet.result.count, sheet.result.strip_img.size(), p.original_path, p.rows, p.cols, p.resize_target});
    }).run();
}

// The entries' offset and spacing place the cells; a negative one is an input error.
void ConversionRequestTest::offset_and_spacing_reach_the_conversion()
{
    // The width is offset 2, a cell of 10, spacing 3 and a cell of 10, 25 in all; the height is
    // offset 1 plus 10. The cells start at x = 2 and x = 15, and side by side they make the 20 x
    // 10 strip expected below.
    QImage sheet(2 + 10 + 3 + 10, 11, QImage::Format_ARGB32);
    sheet.fill(Qt::red);
    const QString path = dir_.filePath("gutters.png");
    QVERIFY(sheet.save(path));
    MainInputs inputs{path, "1", "2", false, "32", "32", false};
    inputs.offset_x = "2";
    inputs.offset_y = "1";
    inputs.spacing_x = "3";
    std::optional<ConversionParameters> seen;
    // The inputs are passed as a copy, not moved, because the second half of the test changes one
    // entry and uses them again.
    ConversionRequest(inputs, dialogs_, nullptr, [&](const ConvertedSheet& converted) {
        seen = converted.parameters;
        QCOMPARE(converted.result.strip_img.size(), QSize(20, 10));
    }).run();
    QVERIFY(seen.has_value());
    QCOMPARE(seen->offset, QPoint(2, 1));
    QCOMPARE(seen->spacing, QSize(3, 0));
    QVERIFY(dialogs_.boxes.empty());

    inputs.spacing_y = "-1";
    // Cleared so that a value left from the first conversion can't pass for a preview opened by
    // the second.
    seen.reset();
    ConversionRequest(inputs, dialogs_, nullptr, [&](const ConvertedSheet& converted) {
        seen = converted.parameters;
    }).run();
    QVERIFY(!seen);
    QCOMPARE(dialogs_.boxes.size(), size_t(1));
    QCOMPARE(dialogs_.boxes.front().title, QStringLiteral("入力エラー"));
}

QString ConversionRequestTest::log_text() const
{
    QFile file(log_path_);
    // A file that can't be opened reads as empty, so a check that nothing was logged also holds
    // where no log file was ever created.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void ConversionRequestTest::failures_and_successes_data()
{
    QTest::addColumn<QString>("path"); // "sheet", "missing", "folder", "notes" or ""
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("cols");
    QTest::addColumn<bool>("resize");
    QTest::addColumn<QString>("w");
    QTest::addColumn<QString>("h");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QString>("title"); // of the one box shown; empty: a preview opened
    QTest::addColumn<QString>("text"); // the box's text, or its description line for system errors
    QTest::addColumn<int>("frames");

    const QString rows_cols = QStringLiteral("行数と列数は1以上の整数である必要があります。");
    const QString resize_size = QStringLiteral("リサイズサイズは1以上の整数である必要があります。");
    const QString system = QStringLiteral("システムエラー");
    const QString input = QStringLiteral("入力エラー");

    auto row = [](const char* name, const char* path, const char* rows, const char* cols, bool resize, const char* w,
                   const char* h, bool trim, const QString& title, const QString& text, int frames) {
        QTest::newRow(name) << QString(path) << QString(rows) << QString(cols) << resize << QString(w) << QString(h)
                            << trim << title << text << frames;
    };
    // The rows entry is unreadable too, yet the expected box is about the path, which fixes that
    // check as the first.
    row("empty path", "", "abc", "4", false, "32", "32", false, "警告", "ファイルを選択してください。", 0);
    row("missing file", "missing", "4", "4", false, "32", "32", false, "エラー", "ファイルが見つかりません。", 0);
    row("folder", "folder", "4", "4", false, "32", "32", false, system, "this is a folder, not an image file", 0);
    row("not an image", "notes", "4", "4", false, "32", "32", false, system, "notes.png", 0);
    row("rows 0", "sheet", "0", "4", false, "32", "32", false, input, rows_cols, 0);
    row("cols negative", "sheet", "4", "-3", false, "32", "32", false, input, rows_cols, 0);
    // Fractions are cut towards zero, so -0.7 becomes 0 and fails as a number below 1, not as
    // unreadable text.
    row("rows -0.7", "sheet", "-0.7", "4", false, "32", "32", false, input, rows_cols, 0);
    row("rows letters", "sheet", "abc", "4", false, "32", "32", false, system, "\"abc\"", 0);
    row("rows empty", "sheet", "", "4", false, "32", "32", false, system, "\"\"", 0);
    // Both entries are read before either is checked for its range: the unreadable "x" is reported
    // although the rows value of 0 is wrong as well.
    row("rows 0, cols letters", "sheet", "0", "x", false, "32", "32", false, system, "\"x\"", 0);
    // The sheet is 192 pixels high, so 200 rows would leave less than one pixel for each.
    row("grid finer than sheet", "sheet", "200", "4", false, "32", "32", false, input,
        "行数・列数が画像のサイズを超えています。", 0);
    row("resize width 0", "sheet", "4", "4", true, "0", "32", false, input, resize_size, 0);
    row("resize height -1", "sheet", "4", "4", true, "32", "-1", false, input, resize_size, 0);
    row("resize width letters", "sheet", "4", "4", true, "w", "32", false, system, "\"w\"", 0);
    // With resizing off the width and height are never parsed, so "w" and an empty entry do no
    // harm.
    row("resize off ignores its entries", "sheet", "4", "4", false, "w", "", false, "", "", 16);
    // 2.9 is cut to 2 rows, and 2 rows of 4 columns give 8 frames.
    row("rows 2.9", "sheet", "2.9", "4", false, "32", "32", false, "", "", 8);
    row("plain 4 x 4", "sheet", " 4", "+4", false, "32", "32", false, "", "", 16);
    row("resized", "sheet", "4", "4", true, "20", "10", false, "", "", 16);
    row("trimmed", "sheet", "4", "4", false, "32", "32", true, "", "", 16);
    row("trimmed, then resized", "sheet", "4", "4", true, "12", "10", true, "", "", 16);
}

void ConversionRequestTest::failures_and_successes()
{
    QFETCH(QString, path);
    QFETCH(QString, rows);
    QFETCH(QString, cols);
    QFETCH(bool, resize);
    QFETCH(QString, w);
    QFETCH(QString, h);
    QFETCH(bool, trim);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, frames);

    // "missing" and "folder" take the last branch and become paths in the test's folder, where
    // only the second exists. An empty path stays empty, as it would otherwise name the folder
    // itself.
    const QString full_path = path == "sheet" ? sheet_
        : path == "notes"                     ? dir_.filePath("notes.png")
        : path.isEmpty()                      ? QString()
                                              : dir_.filePath(path);
    run(full_path, rows, cols, resize, w, h, trim);

    // An empty title marks a row that must succeed: no box, exactly one preview and nothing in the
    // log.
    if (title.isEmpty()) {
        QCOMPARE(dialogs_.boxes.size(), size_t(0));
        QCOMPARE(opened_.size(), size_t(1));
        const Opened& o = opened_.front();
        QCOMPARE(o.count, frames);
        QCOMPARE(o.path, full_path);
        QCOMPARE(o.resize.has_value(), resize);
        // Trimmed, each 48 x 48 cell keeps its 20 x 30 block.
        const QSize frame = resize ? QSize(w.toInt(), h.toInt()) : trim ? QSize(20, 30) : QSize(192 / 4, 192 / o.rows);
        // Frames lie side by side, so the strip is as wide as all of them and as high as one. The
        // resize target wins over the trimmed size: "trimmed, then resized" gives 16 * 12 = 192 by
        // 10, and plain "trimmed" 16 * 20 = 320 by 30. For "rows 2.9" a frame is 48 x 96, so the
        // strip is 384 x 96. The divisor 4 is fixed because every successful row has 4 columns.
        QCOMPARE(o.strip, QSize(frame.width() * frames, frame.height()));
        QVERIFY(log_text().isEmpty());
        return;
    }

    // From here on the row expects a failure, which must show one box and open no preview.
    QCOMPARE(opened_.size(), size_t(0));
    QCOMPARE(dialogs_.boxes.size(), size_t(1));
    const test::FakeDialogs::Box& box = dialogs_.boxes.front();
    QCOMPARE(box.kind, title == "警告" ? QStringLiteral("warning") : QStringLiteral("error"));
    QCOMPARE(box.title, title);
    // Warnings and plain errors have a fixed text, compared whole, and leave the log empty. System
    // errors go on to the checks of the longer box and of the log record.
    if (title != "システムエラー") {
        QCOMPARE(box.text, text);
        QVERIFY2(log_text().isEmpty(), "only unexpected failures are logged");
        return;
    }
    // A system error's box has four lines: a heading, the failure, a blank line and a pointer to
    // the log. Only the second varies, so it is searched for the row's text, while the others must
    // match exactly.
    const QStringList lines = box.text.split(u'\n');
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("処理中にエラーが発生しました:"));
    QVERIFY2(lines[1].contains(text), qPrintable(lines[1]));
    QCOMPARE(lines[2], QString());
    QCOMPARE(lines[3], QStringLiteral("詳細は error.log を確認してください。"));

    // The dot doesn't match a line break, so the captured details must be a single line, and the
    // anchors leave no room for another record before or after it.
    const QRegularExpression record(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d,\\d{3} - ERROR - "
                                                   "変換処理中に予期せぬエラーが発生しました。\n(.+)\n$"));
    const QRegularExpressionMatch m = record.match(box.log_when_shown);
    QVERIFY2(m.hasMatch(), qPrintable("record on disk before the box: " + box.log_when_shown));
    // The log holds the core's description, which the box's line ends with
    // (after the kind's words, where the kind has its own).
    QVERIFY2(lines[1].endsWith(m.captured(1).section(QStringLiteral(": "), 1)), "the details hold the description");
    // The details read as a kind, a colon and the description, as in "std::runtime_error: window
    // could not be built".
    QVERIFY2(m.captured(1).contains(u':'), "the details name the kind");
}

void ConversionRequestTest::empty_path_is_the_only_complaint()
{
    // Every other entry is wrong as well, so a second box would show that checking went on after
    // the empty path.
    MainInputs inputs{QString(), "x", "0", true, "-1", "y", true};
    ConversionRequest(std::move(inputs), dialogs_, nullptr, [](auto&&...) {}).run();
    QCOMPARE(dialogs_.boxes.size(), size_t(1));
    QCOMPARE(dialogs_.boxes.front().title, QStringLiteral("警告"));
}

void ConversionRequestTest::failure_while_opening_the_preview_is_a_system_error()
{
    MainInputs inputs{sheet_, "4", "4"};
    // The conversion itself succeeds here and the callback throws. The exception has to be caught
    // inside run() and reported like any unexpected failure, with its type and message in the log
    // before the box appears.
    ConversionRequest(std::move(inputs), dialogs_, nullptr, [](auto&&...) {
        throw std::runtime_error("window could not be built");
    }).run();
    QCOMPARE(dialogs_.boxes.size(), size_t(1));
    QCOMPARE(dialogs_.boxes.front().title, QStringLiteral("システムエラー"));
    QVERIFY(dialogs_.boxes.front().text.contains("window could not be built"));
    QVERIFY(dialogs_.boxes.front().log_when_shown.contains("std::runtime_error: window could not be built"));
}

void ConversionRequestTest::read_integer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("whole") << "12" << true << 12;
    QTest::newRow("negative") << "-3" << true << -3;
    QTest::newRow("blanks and plus") << " +7 " << true << 7;
    QTest::newRow("fraction") << "2.9" << true << 2;
    // Tells cutting towards zero from rounding down, which would give -1; the row above rules out
    // rounding to the nearest, which would give 3.
    QTest::newRow("negative fraction") << "-0.7" << true << 0;
    QTest::newRow("exponent") << "1e2" << true << 100;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("letters") << "four" << false << 0;
    QTest::newRow("mixed") << "4px" << false << 0;
    // Above 2147483647, the largest 32-bit int, so it is refused and not wrapped or clamped.
    QTest::newRow("too large") << "99999999999" << false << 0;
    // Many floating-point parsers accept this text, but it has no integer value.
    QTest::newRow("not finite") << "inf" << false << 0;
}

void ConversionRequestTest::read_integer()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // The same text goes through both readers, which must agree: the settings answer a failure
    // with an empty optional, the conversion with an exception.
    QCOMPARE(MainSettings::read_integer(text), ok ? std::optional(value) : std::nullopt);
    // A conversion reports the text it could not read.
    try {
        QCOMPARE(ConversionRequest::entry_integer(text), value);
        // Rows that must fail carry the value 0, so a reader that wrongly returned 0 would pass
        // the comparison above and is caught only here.
        QVERIFY(ok);
    } catch (const IntegerReadError& e) {
        QVERIFY2(!ok, e.what());
        QVERIFY(QString::fromUtf8(e.what()).contains(u'"' + text + u'"'));
    }
}

void ConversionRequestTest::pasted_paths_data()
{
    QTest::addColumn<QString>("typed"); // DIR stands for the test's folder, HOME for the home folder
    QTest::addColumn<QString>("used");
    QTest::newRow("as it is") << "DIR/walk.png"
                              << "DIR/walk.png";
    QTest::newRow("blanks around") << "  DIR/walk.png \t"
                                   << "DIR/walk.png";
    QTest::newRow("double quotes") << "\"DIR/walk.png\""
                                   << "DIR/walk.png";
    QTest::newRow("single quotes and blanks") << " 'DIR/walk.png' "
                                              << "DIR/walk.png";
    // DIR becomes an absolute path with its own leading slash, which completes the URL's three
    // slashes; %20 is decoded to a blank.
    QTest::newRow("file URL") << "file://DIR/run%20cycle.png"
                              << "DIR/run cycle.png";
    QTest::newRow("home") << "~/walk.png"
                          << "HOME/walk.png";
    // A name that really ends in a blank is taken as written.
    QTest::newRow("a name ending in a blank") << "DIR/blank .png "
                                              << "DIR/blank .png ";
    // No file matches with or without the leading blank, so the text is expected back unchanged,
    // blank included.
    QTest::newRow("nothing there") << " DIR/none.png"
                                   << " DIR/none.png";
}

void ConversionRequestTest::pasted_paths()
{
    QFETCH(QString, typed);
    QFETCH(QString, used);
    const QTemporaryDir home;
    const QByteArray old_home = qgetenv("HOME");
    // The home folder is redirected to an empty temporary one, so the "~" row never touches the
    // real one.
    qputenv("HOME", home.path().toLocal8Bit());
    // Restores the variable on every way out, including the early return a failed QCOMPARE makes.
    // Being declared after the temporary home, the guard also runs before that folder is deleted.
    const auto restore = qScopeGuard([&] { qputenv("HOME", old_home); });
    QImage sheet(8, 8, QImage::Format_ARGB32);
    sheet.fill(Qt::red);
    // One of the names ends in a blank, so its suffix is no known image format; naming "PNG" in
    // save() spares Qt from deriving the format from it.
    for (const QString& name : {dir_.filePath("walk.png"), dir_.filePath("run cycle.png"), dir_.filePath("blank .png "),
             home.filePath("walk.png")})
        QVERIFY(sheet.save(name, "PNG"));
    const auto place = [&](QString text) {
        return text.replace(QLatin1String("DIR"), dir_.path()).replace(QLatin1String("HOME"), home.path());
    };
    QCOMPARE(usable_path(place(typed)), place(used));

    // The press converts what the path names, and the preview knows it by that path.
    if (used.contains(QLatin1String("none")))
        return;
    // Cuts the 8 x 8 sheet into 2 x 2 cells. The size entries may stay empty because resizing is
    // off.
    run(place(typed), "2", "2", false, "", "");
    QVERIFY(dialogs_.boxes.empty());
    QCOMPARE(opened_.size(), size_t(1));
    // The preview gets the cleaned path: for the URL row that is the plain file path with its
    // blank, not the text that was typed.
    QCOMPARE(opened_.front().path, place(used));
}

} // namespace sprite

// The class declares Q_OBJECT in a .cpp file, so the .moc file included below has to bring in its
// meta-object, through which Qt Test finds the slots.
SPRITE_GUI_TEST(conversion_request_test, sprite::ConversionRequestTest);
#include "conversion_request_test.moc"
