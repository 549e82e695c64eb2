/*
 * Drives real preview windows against a fake host, from opening through playback, hovering and
 * resizing to saving and closing. Each test builds a converted sheet, opens a window on it, acts
 * through its widgets or methods, and then checks the labels, the drawn pixels, the files written
 * and what the host and its dialogs recorded. Saves run in the background, so a test queues the
 * dialog's answer before it starts a save and waits until saving() is false before it looks at the
 * result. One temporary folder serves the whole run, while the owner widget and the host are new
 * for each test.
 */
#include "fake_preview_host.h"
#include "gui_test_registry.h"

#include "platform/error_log.h"
#include "preview/animation_player.h"
#include "preview/fading_notice.h"
#include "preview/key_coverage.h"
#include "preview/preview_window.h"
#include "preview/strip_display.h"
#include "preview/strip_facts.h"
#include "preview/transparency_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "support/full_disk.h" // POSIX: the test suite runs on Linux

namespace sprite {

// Qt Test calls init() and cleanup() around each test function and each row of its data table, and
// runs the slots in the order declared here. That order matters for dir_: the tests that list its
// files expect no leftovers, so they stand before those that leave files at its top level, such as
// windows_keep_their_own_state.
class PreviewWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void title_info_line_and_first_drawing();
    void fit_to_width_data();
    void fit_to_width();
    void strip_display_shows_the_board_through_transparency();
    void rows_stand_in_order();
    void save_suggests_the_name_beside_the_source_data();
    void save_suggests_the_name_beside_the_source();
    void cancelled_save_changes_nothing();
    void save_writes_the_strip_closes_then_asks();
    void failed_save_keeps_the_file_and_the_window_data();
    void failed_save_keeps_the_file_and_the_window();
    void close_button_runs_the_close_action_once();
    void windows_keep_their_own_state();
    void jitter_line_and_the_frames_boxes();
    void key_coverage_counts_and_tints();
    void save_as_writes_frame_data_or_an_animation();
    void save_as_lays_the_strip_out_for_an_engine();
    void a_save_runs_in_the_background_until_cancelled();
    void a_row_plays_alone();

private:
    PreviewWindow* open(ConvertedSheet sheet);
    // Finds a child by object name and type. A missing widget ends the whole run through qFatal,
    // since the callers use the result at once without a null check.
    template <typename T> T* widget(PreviewWindow* window, const char* name) const
    {
        T* found = window->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no widget named %s", name);
        return found;
    }
    // deleteLater() normally takes effect only when control returns to the event loop, and a test
    // function never returns there midway. Sending the DeferredDelete events by hand destroys
    // closed windows now, so that a QPointer to one can be tested for null.
    static void flush_deletions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Shared by all tests and never emptied between them. A test that counts files either removes
    // its own afterwards or uses a folder apart.
    QTemporaryDir dir_;
    // Parent of every window that open() makes, so resetting it deletes those still open.
    std::unique_ptr<QWidget> owner_;
    std::unique_ptr<test::FakePreviewHost> host_;
};

void PreviewWindowTest::init()
{
    owner_ = std::make_unique<QWidget>();
    host_ = std::make_unique<test::FakePreviewHost>();
}

void PreviewWindowTest::cleanup()
{
    // The windows were given a reference to the host, so they are destroyed here while it still
    // exists; init() replaces the host only before the next test.
    owner_.reset();
    flush_deletions();
}

// Returns a window that belongs to owner_, not to the caller. A test in which the window may close
// keeps it in a QPointer, which turns null once the window is destroyed.
PreviewWindow* PreviewWindowTest::open(ConvertedSheet sheet)
{
    auto* window = new PreviewWindow(owner_.get(), *host_, std::move(sheet));
    window->show();
    return window;
}

void PreviewWindowTest::title_info_line_and_first_drawing()
{
    // A 192 x 192 sheet cut 4 x 4: sixteen 48 x 48 frames.
    PreviewWindow* window = open(test::sheet_of(std::vector<QColor>(16, Qt::darkCyan), QSize(48, 48)));
    QCOMPARE(window->windowTitle(), QStringLiteral("Preview - 16 Frames"));
    QVERIFY(window->isWindow());
    QCOMPARE(window->parentWidget(), owner_.get());
    QCOMPARE(widget<QLabel>(window, "lbl_info")->text(), QStringLiteral("Strip Result: 768x48 px"));
    const auto* display = widget<StripDisplay>(window, "lbl_img");
    // The strip is 16 * 48 = 768 px wide and is shrunk to 760. Its height becomes 48 * 760 / 768 =
    // 47.5, cut to 47.
    QCOMPARE(display->pixmap().size(), QSize(760, 47));
    // The scale is the exact ratio of the widths, not one worked back from the rounded height,
    // which would give 47 / 48.
    QCOMPARE(display->fit_scale(), 760.0 / 768.0);
    QCOMPARE(window->size(), QSize(1000, 900));
    QCOMPARE(host_->themes_applied, 1);
    QVERIFY2(host_->save_button_existed_at_theme, "the theme comes last");

    const TransparencyState transparency = window->transparency().state();
    QCOMPARE(transparency.trans_mode, TransparencyMode::none);
    QCOMPARE(transparency.trans_color, Rgb{});
    QVERIFY(!transparency.is_eyedropper && !transparency.color_selected);
    const PlayerState& playback = window->player().state();
    QCOMPARE(playback.scale, 1.0);
    QVERIFY(playback.is_playing);
    // idx names the frame to be drawn next, so drawing the first frame on opening has already
    // moved it on from 0.
    QCOMPARE(playback.idx, 1); // frame 0 is on screen
    QCOMPARE(widget<QLabel>(window, "lbl_anim")->pixmap().size(), QSize(48, 48));

    PreviewWindow* single = open(test::sheet_of({Qt::red}, QSize(10, 10)));
    QCOMPARE(single->windowTitle(), QStringLiteral("Preview - 1 Frames"));

    // The stored text is width x height followed by the position. The host is asked for it as each
    // window opens, so changing it here affects only the windows opened afterwards.
    host_->geometry = QStringLiteral("940x780+30+40");
    QCOMPARE(open(test::sheet_of({Qt::red}, QSize(10, 10)))->size(), QSize(940, 780));
    // Never smaller than the window's minimum, where every control shows whole.
    host_->geometry = QStringLiteral("500x400+30+40");
    PreviewWindow* small = open(test::sheet_of({Qt::red}, QSize(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(small));
    QVERIFY(small->width() > 500 && small->height() > 400);
    QCOMPARE(small->size(), small->minimumSize());
    // Text that doesn't parse as a geometry falls back to the default size instead of failing.
    host_->geometry = QStringLiteral("big");
    QCOMPARE(open(test::sheet_of({Qt::red}, QSize(10, 10)))->size(), QSize(1000, 900));
}

void PreviewWindowTest::fit_to_width_data()
{
    QTest::addColumn<QSize>("strip");
    QTest::addColumn<QSize>("shown");
    QTest::addColumn<double>("fit_scale");
    QTest::newRow("768 wide") << QSize(768, 48) << QSize(760, 47) << 760.0 / 768;
    // The limit itself is not scaled, and a height of 2000 makes no difference: only the width
    // decides.
    QTest::newRow("760 wide") << QSize(760, 2000) << QSize(760, 2000) << 1.0;
    QTest::newRow("500 wide") << QSize(500, 40) << QSize(500, 40) << 1.0;
    // 1126 * (760 / 1126) falls just short of 760 in double precision.
    QTest::newRow("759 case") << QSize(1126, 100) << QSize(759, 67) << 760.0 / 1126;
    // 5 * 0.076 = 0.38 would be cut to 0 and leave nothing to show, so the height is kept at 1 or
    // more.
    QTest::newRow("height below a pixel") << QSize(10000, 5) << QSize(760, 1) << 0.076;
}

void PreviewWindowTest::fit_to_width()
{
    QFETCH(QSize, strip);
    QFETCH(QSize, shown);
    QFETCH(double, fit_scale);
    // The calculation is static and is checked without a window first; the window opened below
    // then has to arrive at the same size.
    const StripDisplay::Fit fit = StripDisplay::fit_to_width(strip);
    QCOMPARE(fit.size, shown);
    QCOMPARE(fit.fit_scale, fit_scale);

    // The window opens on such a strip and shows it at that size.
    ConvertedSheet sheet = test::sheet_of({Qt::blue}, strip);
    PreviewWindow* window = open(std::move(sheet));
    QCOMPARE(widget<StripDisplay>(window, "lbl_img")->pixmap().size(), shown);
}

void PreviewWindowTest::strip_display_shows_the_board_through_transparency()
{
    PreviewWindow* window = open(test::sheet_of({QColor(255, 0, 0), QColor(0, 0, 0, 0)}, QSize(30, 30)));
    const QImage shown = widget<StripDisplay>(window, "lbl_img")->pixmap().toImage();
    // Two 30 px frames make a strip of 60 px, narrower than the limit, so strip coordinates and
    // shown coordinates are the same.
    QCOMPARE(shown.size(), QSize(60, 30));
    QCOMPARE(shown.pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(15, 5), qRgb(255, 0, 0));
    // The board runs on from the strip's left edge and does not restart with each frame. x = 35 is
    // in the fourth cell, which is white, though it is only 5 px into the second frame; x = 45 is
    // in the fifth, which is grey.
    QCOMPARE(shown.pixel(35, 5), qRgb(255, 255, 255));
    QCOMPARE(shown.pixel(45, 5), qRgb(204, 204, 204));
}

void PreviewWindowTest::rows_stand_in_order()
{
    PreviewWindow* window = open(test::sheet_of(std::vector<QColor>(4, Qt::green), QSize(40, 40)));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The widgets need not share a parent, so each top edge is mapped into the window's
    // coordinates before two are compared.
    auto top = [&](const char* name) { return widget<QWidget>(window, name)->mapTo(window, QPoint(0, 0)).y(); };
    const char* column[] = {"trans_frame", "lbl_info", "lbl_img", "sep", "ctrl_frame", "lbl_anim", "btn_save"};
    for (size_t i = 1; i < std::size(column); ++i)
        QVERIFY2(top(column[i - 1]) < top(column[i]), column[i]);
    QCOMPARE(widget<QGroupBox>(window, "trans_frame")->title(), QStringLiteral("Transparency Settings"));
    QCOMPARE(widget<QGroupBox>(window, "ctrl_frame")->title(), QStringLiteral("Animation Controls"));
    auto* save = widget<QPushButton>(window, "btn_save");
    QCOMPARE(save->text(), QStringLiteral("この内容で保存 (Save)"));
    QVERIFY(save->property("is_accent").toBool());
    QCOMPARE(save->cursor().shape(), Qt::PointingHandCursor);
    // Spare height goes to the animation display: Save sits at the bottom.
    QCOMPARE(save->geometry().bottom() + 1 + 10, window->height());
    QVERIFY(save->width() > 900);
    for (const char* name : {"lbl_img", "lbl_anim"})
        QVERIFY(widget<QLabel>(window, name)->property("is_preview_bg").toBool());
    // The strip display is centred.
    const QRect strip = widget<QWidget>(window, "lbl_img")->geometry();
    // The pixel of slack is for integer division: a strip over x = 420 to 579 has its centre at
    // 499, while half of a 1000 px window is 500.
    QVERIFY(qAbs(strip.center().x() - window->width() / 2) <= 1);
}

void PreviewWindowTest::save_suggests_the_name_beside_the_source_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "C:/art/walk.png"
                           << "C:/art"
                           << "walk_strip.png";
    // Only the last extension is dropped, so the earlier dot stays in the name.
    QTest::newRow("two dots") << "/art/walk.sheet.png"
                              << "/art"
                              << "walk.sheet_strip.png";
    QTest::newRow("no extension") << "/art/walk"
                                  << "/art"
                                  << "walk_strip.png";
    QTest::newRow("no folder") << "walk.png"
                               << ""
                               << "walk_strip.png";
    // A dot at the start belongs to the name. Taken as the start of an extension, it would leave
    // nothing before _strip.png.
    QTest::newRow("leading dot") << "/art/.walk"
                                 << "/art"
                                 << ".walk_strip.png";
}

void PreviewWindowTest::save_suggests_the_name_beside_the_source()
{
    QFETCH(QString, source);
    QFETCH(QString, folder);
    QFETCH(QString, name);
    PreviewWindow* window = open(test::sheet_of({Qt::red}, QSize(4, 4), source));
    // No answer is queued, so the request is recorded but nothing is saved. Only what the window
    // proposed to the dialog matters here.
    widget<QPushButton>(window, "btn_save")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    QCOMPARE(host_->fake_dialogs.save_requests.size(), size_t(1));
    const auto& request = host_->fake_dialogs.save_requests.front();
    QCOMPARE(request.folder, folder);
    QCOMPARE(request.file_name, name);
    QCOMPARE(request.default_suffix, QStringLiteral("png"));
    QCOMPARE(request.name_filter, QStringLiteral("PNG (*.png)"));
}

void PreviewWindowTest::cancelled_save_changes_nothing()
{
    QPointer<PreviewWindow> window = open(test::sheet_of({Qt::red}, QSize(4, 4), dir_.filePath("walk.png")));
    window->save();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    // Had the cancelled save closed the window, its deletion would still be pending. Flushing it
    // first makes the QPointer check below mean that the window really stayed.
    flush_deletions();
    QVERIFY(window && window->isVisible());
    QCOMPARE(host_->records, 0);
    QVERIFY(host_->fake_dialogs.boxes.empty());
    // Lists files only, at the top level of the shared folder, so it holds as long as earlier
    // tests have left none there.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList());
}

void PreviewWindowTest::save_writes_the_strip_closes_then_asks()
{
    struct Case {
        bool yes;
        bool folder_opens;
    };
    // Whether the folder opens matters only after a yes, so a no is tried once and three cases
    // cover the four combinations.
    for (const auto [yes, folder_opens] : {Case{true, true}, Case{true, false}, Case{false, true}}) {
        // One frame is half transparent and the other wholly so, which makes the comparison with
        // the file cover alpha as well as colour.
        ConvertedSheet sheet = test::sheet_of({QColor(255, 0, 0, 128), QColor(0, 0, 255, 0)}, QSize(3, 2));
        // Taken before the sheet is moved into the window, since the file is compared with it
        // after the window has gone.
        const QImage strip = sheet.result.strip_img;
        QPointer<PreviewWindow> window = open(std::move(sheet));
        window->player().change_zoom(2.0); // neither zoom, playback nor the checks reach the file
        for (const char* check : {"chk_boxes", "chk_onion"})
            window->findChild<QCheckBox*>(QLatin1String(check))->setChecked(true);
        QVERIFY(QDir(dir_.path()).mkpath("out"));
        const QString target = dir_.filePath(QStringLiteral("out/%1-%2.png").arg(yes).arg(folder_opens));
        auto& dialogs = host_->fake_dialogs;
        // Assigning in place keeps the reference valid while it clears the boxes and opened
        // folders of the case before. It also drops that case's when_asked hook, which refers to
        // variables that ended with its pass through the loop.
        dialogs = test::FakeDialogs();
        dialogs.save_answers = {target};
        dialogs.yes = yes;
        dialogs.folder_opens = folder_opens;
        // Starts as true so that the check below also fails if the question is never asked and the
        // hook never runs.
        bool open_at_question = true;
        dialogs.when_asked = [&] { open_at_question = window && window->isVisible(); };
        const int records_before = host_->records;

        widget<QPushButton>(window, "btn_save")->click();

        QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);

        QImageReader reader(target);
        const QImage written = reader.read();
        QVERIFY2(!written.isNull(), qPrintable(reader.errorString()));
        // A PNG may be read back in another pixel format, and images of different formats don't
        // compare equal, so it is converted first.
        QCOMPARE(written.convertToFormat(QImage::Format_ARGB32), strip);
        QCOMPARE(host_->records, records_before + 1);
        QVERIFY2(!open_at_question, "the window is gone before the question");
        // A folder no file manager takes is said, not silently dropped.
        QCOMPARE(dialogs.boxes.size(), size_t(yes && !folder_opens ? 2 : 1));
        QCOMPARE(dialogs.boxes.front().kind, QStringLiteral("question"));
        QCOMPARE(dialogs.boxes.front().title, QStringLiteral("完了"));
        QCOMPARE(dialogs.boxes.front().text, QStringLiteral("保存しました。\nフォルダを開きますか？"));
        // The folder that holds the file is what gets opened, and only after a yes.
        QCOMPARE(dialogs.opened_folders, yes ? QStringList{dir_.filePath("out")} : QStringList{});
        if (dialogs.boxes.size() == 2) {
            QCOMPARE(dialogs.boxes.back().kind, QStringLiteral("warning"));
            QVERIFY(dialogs.boxes.back().text.contains(dir_.filePath("out")));
        }
        flush_deletions();
        QVERIFY(!window);
    }
}

void PreviewWindowTest::failed_save_keeps_the_file_and_the_window_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("disk_full");
    QTest::addColumn<bool>("is_sheet");
    // The name ends in an extension that no image writer handles, so this save fails because of
    // the format and not because of the disk.
    QTest::newRow("extension without a writer") << "kept.sheet" << false << false;
    QTest::newRow("write fails midway") << "kept.png" << true << false;
    QTest::newRow("read-only file") << "read-only.png" << false << false;
    // The strip is never written over the sheet it was cut from.
    QTest::newRow("the sheet itself") << "walk.png" << false << true;
}

void PreviewWindowTest::failed_save_keeps_the_file_and_the_window()
{
    QFETCH(QString, name);
    QFETCH(bool, disk_full);
    QFETCH(bool, is_sheet);
    const QString target = dir_.filePath(name);
    // The target exists beforehand with known bytes, so a save that truncates it, replaces it or
    // writes it in part shows up when the bytes are read back.
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("an earlier strip");
    existing.close();
    if (name.startsWith(QLatin1String("read-only")))
        QVERIFY(existing.setPermissions(QFileDevice::ReadOwner));

    // Noise compresses badly, so the file outgrows the size limit set below;
    // Save encodes the strip from the frames.
    const QImage noise = test::noise_image(256, 64);
    ConvertedSheet sheet = test::sheet_of({Qt::red}, noise.size(), is_sheet ? target : QStringLiteral("/art/walk.png"));
    // The strip and the single frame are both replaced by the same noise. At 256 x 64 that is
    // 16384 pixels to encode under a limit of 4096 bytes.
    sheet.result.strip_img = noise;
    sheet.result.frames = {noise};
    QPointer<PreviewWindow> window = open(std::move(sheet));
    host_->fake_dialogs.save_answers = {target};
    const QTemporaryDir log_folder; // apart from the folder whose files are counted
    const QString log = log_folder.filePath(QStringLiteral("error.log"));
    // Installed before the save, so that the record of the failure goes to this log and can be
    // counted.
    ErrorLog::install(log);
    host_->fake_dialogs.log_path = log;

    if (disk_full) {
#ifdef Q_OS_UNIX
        // The limit object lives to the end of this block, so the wait for the background save has
        // to stay inside it. Otherwise the object could be gone before the write reaches the
        // limit.
        const test::FileSizeLimit full_disk(4096);
        QVERIFY(full_disk.active());
        window->save();
        QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
#else
        QSKIP("needs a file size limit");
#endif
    } else {
        window->save();
        QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    }

    QFile kept(target);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("an earlier strip"));
    // Exactly one file means that no temporary or partial file was left beside the target.
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), QStringList{name});
    const auto& boxes = host_->fake_dialogs.boxes;
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes.front().kind, QStringLiteral("error"));
    QVERIFY2(boxes.front().text.contains(target), qPrintable(boxes.front().text));
    // The text must be longer than the prefix and the path with a few characters between them, so
    // something that explains the failure has to follow, whatever its wording.
    QVERIFY2(boxes.front().text.size() > QString("保存エラー: ").size() + target.size() + 3, "names the reason");
    // One error record with the path, on disk before the box.
    const QString& logged = boxes.front().log_when_shown;
    QCOMPARE(logged.count(QStringLiteral(" - ERROR - ")), 1);
    QVERIFY2(logged.contains(QStringLiteral("保存処理中にエラーが発生しました。\n") + target), qPrintable(logged));
    flush_deletions();
    QVERIFY(window && window->isVisible());
    QCOMPARE(host_->records, 0);
    // The read-only row took away the right to write. It is given back and the file removed,
    // because the next row expects to find only its own file in dir_.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(QFile::remove(target));
}

void PreviewWindowTest::close_button_runs_the_close_action_once()
{
    QPointer<PreviewWindow> window = open(test::sheet_of({Qt::red, Qt::blue}, QSize(4, 4)));
    // close() hides the window and counts one geometry record at once, but the object stays until
    // its deferred deletion is flushed. The checks up to the flush run in that gap.
    QVERIFY(window->close());
    QCOMPARE(host_->records, 1);
    QVERIFY(!window->isVisible());
    // A tick that comes before the window is destroyed draws nothing.
    const qint64 shown = widget<QLabel>(window, "lbl_anim")->pixmap().cacheKey();
    const int idx = window->player().state().idx;
    // Called directly to stand for a timer tick that arrives late. An unchanged idx and an
    // unchanged pixmap cache key together show that it neither moved on nor drew again.
    window->player().animate_loop();
    QCOMPARE(window->player().state().idx, idx);
    QCOMPARE(widget<QLabel>(window, "lbl_anim")->pixmap().cacheKey(), shown);
    flush_deletions();
    QVERIFY(!window);
    // Destroying the window must not record the geometry a second time.
    QCOMPARE(host_->records, 1);
}

void PreviewWindowTest::windows_keep_their_own_state()
{
    PreviewWindow* first = open(test::sheet_of({Qt::red, Qt::blue}, QSize(4, 4)));
    QPointer<PreviewWindow> second = open(test::sheet_of({Qt::green}, QSize(8, 8), dir_.filePath("b.png")));
    // The argument is added to the scale, not multiplied with it: 1.0 + 1.5 = 2.5.
    first->player().change_zoom(1.5);
    QCOMPARE(first->player().state().scale, 2.5);
    QCOMPARE(second->player().state().scale, 1.0);
    QCOMPARE(widget<QLabel>(second, "lbl_zoom")->text(), QStringLiteral("x1.0"));

    host_->fake_dialogs.save_answers = {dir_.filePath("b_strip.png")};
    // Both windows share one host and one owner, so this shows that a finished save closes only
    // the window it was started from.
    second->save();
    QTRY_VERIFY_WITH_TIMEOUT(!second || !second->saving(), 20000);
    flush_deletions();
    QVERIFY(!second);
    QVERIFY(first->isVisible());
}

// Frames of 20 x 20 with an opaque box each, or none; the cells untrimmed.
void PreviewWindowTest::jitter_line_and_the_frames_boxes()
{
    // The box in the sheet's pixels, and the frames' size where a resize
    // changed it, since the movement is counted in the frames' pixels.
    FrameBoxes measured;
    measured.frame = QSize(64, 64);
    measured.boxes = {QRect(0, 0, 64, 64)};
    const QImage sheet_image(1000, 500, QImage::Format_ARGB32);
    // The line names cells where the trim box fills the whole 500 x 500 cell, and the trim box
    // otherwise. The shown size is added only where it differs from that box, as with 449 x 437
    // shown at 64 x 64.
    const struct {
        QRect trim_box;
        QSize frame;
        const char* expected;
    } scales[] = {
        {QRect(20, 30, 449, 437), {64, 64}, "trim box 449 × 437 px (shown at 64 × 64)"},
        {QRect(0, 0, 500, 500), {64, 64}, "cells 500 × 500 px (shown at 64 × 64)"},
        {QRect(20, 30, 64, 64), {64, 64}, "trim box 64 × 64 px"},
        {QRect(0, 0, 500, 500), {500, 500}, "cells 500 × 500 px"},
    };
    for (const auto& c : scales) {
        measured.frame = c.frame;
        const StripOrigin origin(sheet_image, 1, 2, QSize(500, 500), c.trim_box, c.frame);
        // Only the part before the first semicolon is compared; the movement and the empty frames
        // that follow it are checked on a window below.
        QCOMPARE(StripFacts::jitter_line(measured, origin).section(u';', 0, 0), QString::fromUtf8(c.expected));
    }

    // The left edges 2, 8 and 5 span 6 px and the top edges 5, 5 and 2 span 3 px, which are the
    // movements the line reports. The frame without a box takes no part in that and is named by
    // its position counted from one, so index 2 is frame 3.
    const std::vector<std::optional<QRect>> boxes
        = {QRect(2, 5, 8, 10), QRect(8, 5, 8, 10), std::nullopt, QRect(5, 2, 8, 10)};
    ConvertedSheet sheet = test::sheet_of(std::vector<QColor>(boxes.size(), Qt::transparent), QSize(20, 20));
    // Each box is painted twice, into the strip at the frame's offset of 20 px per index and into
    // the frame itself, because the strip display and the animation are both sampled later.
    QPainter painter(&sheet.result.strip_img);
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i]) {
            const QRect in_strip = boxes[i]->translated(int(i) * 20, 0);
            painter.fillRect(in_strip, Qt::darkRed);
            QPainter(&sheet.result.frames[i]).fillRect(*boxes[i], Qt::darkRed);
        }
    // Painting has to end before the sheet is moved into the window, since a painter must not stay
    // active on an image that is handed on.
    painter.end();
    PreviewWindow* window = open(std::move(sheet));
    auto* line = widget<QLabel>(window, "lbl_jitter");
    // This has to come before anything that runs the event loop, as the wait for exposure does;
    // after that the measurement may already have replaced the text.
    QCOMPARE(line->text(), QStringLiteral("measuring…")); // until the background says
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(line->text(),
        QStringLiteral(
            "cells 20 × 20 px; frames' own boxes move up to 6 px across, 3 px up and down; frame 3 is empty"));
    QVERIFY(widget<QWidget>(window, "lbl_info")->y() < line->y());
    QVERIFY(line->y() < widget<QWidget>(window, "lbl_img")->y());

    // Outlined while "Show boxes" is ticked, on the strip and on the frame played.
    auto* display = widget<QLabel>(window, "lbl_img");
    const QColor mark = display->palette().color(QPalette::Link);
    // Grabs the widget as painted, so marks drawn over the pixmap are included. The strip starts 2
    // px inside the label, hence the offset on both axes.
    const auto strip_at = [&](int x, int y) { return display->grab().toImage().pixelColor(x + 2, y + 2); };
    // Frame 1 starts at x = 20 and its box at (8, 5) within it, so x = 28 is the box's left edge
    // and y = 9 lies partway down it.
    QCOMPARE(strip_at(20 + 8, 9), QColor(Qt::darkRed)); // frame 1's box, unmarked
    auto* boxes_on = window->findChild<QCheckBox*>(QStringLiteral("chk_boxes"));
    QCOMPARE(boxes_on->text(), QStringLiteral("枠を表示 (Show boxes)"));
    boxes_on->setChecked(true);
    QCOMPARE(strip_at(20 + 8, 9), mark);
    // An 8 x 10 box ends 7 px right of and 9 px below its first pixel, so this is (35, 14). The
    // pixel checked next, one in from the left edge, shows that the outline is 1 px wide.
    QCOMPARE(strip_at(20 + 8 + 7, 5 + 9), mark); // its bottom-right corner
    QCOMPARE(strip_at(20 + 9, 9), QColor(Qt::darkRed)); // inside stays
    auto* anim = widget<QLabel>(window, "lbl_anim");
    // Paused on frame 0, whatever frame a slow build had reached by now.
    if (window->player().state().is_playing)
        window->player().toggle_play();
    // Draws frame 0 afresh, now with the boxes switched on. The outline is looked for in the
    // label's pixmap here, so no 2 px offset is added.
    window->player().go_to_first();
    QCOMPARE(anim->pixmap().toImage().pixelColor(2, 5), mark); // frame 0's box at x1.0
    boxes_on->setChecked(false);
    QCOMPARE(strip_at(20 + 8, 9), QColor(Qt::darkRed));
}

// What a key would remove: counted over the strip, tinted on the displays,
// said in the info line while the eyedropper hovers.
void PreviewWindowTest::key_coverage_counts_and_tints()
{
    ConvertedSheet sheet = test::sheet_of({Qt::red, Qt::black, Qt::red, Qt::white}, QSize(10, 10));
    // Counts from the origin, which leads back to the sheet's own pixels, with the strip's size
    // saying how many there are: four frames of 10 x 10, so 400.
    const KeyCoverage coverage = KeyCoverage::of(sheet.result.origin, sheet.result.strip_img.size());
    QCOMPARE(coverage.pixels(), 400);
    QCOMPARE(coverage.keyed_by(Rgb{255, 0, 0}), 200);
    QCOMPARE(coverage.keyed_by(Rgb{0, 0, 255}), 0);
    // Only the black frame goes wholly by darkness and only the white one by brightness; the red
    // frames count for neither.
    QCOMPARE(coverage.cleared_by_darkness(), 100);
    QCOMPARE(coverage.cleared_by_brightness(), 100);
    // The strip is 40 x 10 and the tint is asked for at 20 x 5, so each frame is 5 px wide: x = 2
    // falls in frame 0, x = 7 in frame 1 and x = 12 in frame 2.
    const QImage tint = KeyCoverage::tint(sheet.result.origin, QSize(40, 10), QSize(20, 5), Rgb{255, 0, 0});
    QCOMPARE(tint.size(), QSize(20, 5));
    QVERIFY(qAlpha(tint.pixel(2, 2)) > 0); // frame 0, red
    QCOMPARE(qAlpha(tint.pixel(7, 2)), 0); // frame 1, black
    QVERIFY(qAlpha(tint.pixel(12, 2)) > 0); // frame 2, red

    PreviewWindow* window = open(std::move(sheet));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* info = widget<QLabel>(window, "lbl_info");
    auto* display = widget<StripDisplay>(window, "lbl_img");
    QTRY_VERIFY(!widget<QLabel>(window, "lbl_jitter")->text().isEmpty()); // measured
    window->transparency().toggle_eyedropper();
    // The pointer goes 5 px into the first frame, past the label's 2 px offset, so the colour
    // hovered is red. Half of the strip is red, which gives the 200 px and 50.0 % expected next.
    QTest::mouseMove(display, QPoint(2 + 5, 2 + 5));
    QTRY_COMPARE(
        info->text(), QStringLiteral("Strip Result: 40x10 px · 200 px would become transparent (50.0 % of the strip)"));
    const QColor tinted = display->grab().toImage().pixelColor(2 + 5, 2 + 5);
    QVERIFY(tinted != QColor(Qt::red));
    // x = 15 lies in the black frame, which a red key leaves untouched.
    QCOMPARE(display->grab().toImage().pixelColor(2 + 15, 2 + 5), QColor(Qt::black));
    // The frame played shows the same tint.
    window->player().toggle_play();
    window->player().go_to_first();
    auto* anim = widget<QLabel>(window, "lbl_anim");
    QVERIFY(anim->pixmap().toImage().pixelColor(2 + 5, 2 + 5) != QColor(Qt::red));
    // Gone when the eyedropper is.
    window->transparency().toggle_eyedropper();
    // Compared at once, without waiting: switching the eyedropper off clears the line and both
    // tints before the call returns.
    QCOMPARE(info->text(), QStringLiteral("Strip Result: 40x10 px"));
    QCOMPARE(display->grab().toImage().pixelColor(2 + 5, 2 + 5), QColor(Qt::red));
    QCOMPARE(anim->pixmap().toImage().pixelColor(2 + 5, 2 + 5), QColor(Qt::red));

    // Over Darkness and Brightness: what each would clear wholly.
    auto* darkness = widget<QWidget>(window, "rb_darkness");
    // Sent straight to the button, so the result doesn't depend on where the real pointer is. The
    // counts are shown for as long as the hover lasts and need no eyedropper.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(darkness, &enter);
    QCOMPARE(
        info->text(), QStringLiteral("Strip Result: 40x10 px · 100 px would become transparent (25.0 % of the strip)"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(darkness, &leave);
    QCOMPARE(info->text(), QStringLiteral("Strip Result: 40x10 px"));

    // Pixels transparent already are none that a choice would clear: a key
    // picked on them changes nothing, and says so.
    ConvertedSheet clear = test::sheet_of({Qt::black, QColor(0, 0, 0, 0), QColor(255, 255, 255, 0)}, QSize(10, 10));
    const KeyCoverage clear_coverage = KeyCoverage::of(clear.result.origin, clear.result.strip_img.size());
    // Transparent pixels still count towards the total, and so towards the percentage: the 100
    // black pixels checked at the end are 33.3 % of 300. The second frame is black as well, but
    // its alpha of 0 keeps it out of the count for black.
    QCOMPARE(clear_coverage.pixels(), 300);
    QCOMPARE(clear_coverage.keyed_by(Rgb{0, 0, 0}), 100);
    QCOMPARE(clear_coverage.cleared_by_darkness(), 100);
    QCOMPARE(clear_coverage.cleared_by_brightness(), 0);
    // Deleted outright instead of closed, so nothing waits for a later flush. info and display
    // pointed into this window, which is why both are looked up again in the new one.
    delete window;
    window = open(std::move(clear));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    info = widget<QLabel>(window, "lbl_info");
    display = widget<StripDisplay>(window, "lbl_img");
    QTRY_VERIFY(!widget<QLabel>(window, "lbl_jitter")->text().isEmpty());
    window->transparency().toggle_eyedropper();
    // x = 25 is in the third frame, whose white is transparent already, so picking it would clear
    // nothing.
    QTest::mouseMove(display, QPoint(2 + 25, 2 + 5));
    QTRY_COMPARE(info->text(), QStringLiteral("Strip Result: 30x10 px · nothing would change"));
    // Nor is anything tinted: the stripes mark what the key would change.
    QCOMPARE(
        qAlpha(
            KeyCoverage::tint(window->state().origin, QSize(30, 10), QSize(30, 10), Rgb{255, 255, 255}).pixel(25, 5)),
        0);
    QTest::mouseMove(display, QPoint(2 + 5, 2 + 5));
    QCOMPARE(
        info->text(), QStringLiteral("Strip Result: 30x10 px · 100 px would become transparent (33.3 % of the strip)"));
}

// A save runs beside the window: Save becomes its Cancel, and a save
// cancelled leaves no file and says nothing.
void PreviewWindowTest::a_save_runs_in_the_background_until_cancelled()
{
    // Frames of noise make a GIF slow enough to be stopped.
    ConvertedSheet sheet = test::sheet_of(std::vector<QColor>(16, Qt::red), QSize(256, 256));
    // Only the frames are replaced and the strip stays plain red, so the work that slows the save
    // comes from encoding the frames.
    for (QImage& frame : sheet.result.frames)
        frame = test::noise_image(256, 256);
    QPointer<PreviewWindow> window = open(std::move(sheet));
    auto* save = widget<QPushButton>(window, "btn_save");
    auto* save_as = widget<QPushButton>(window, "btn_save_as");
    const QTemporaryDir folder; // its own: the others' files are not counted
    const QString gif = folder.filePath("walk.gif");
    // The number is the position of the chosen kind in the list offered by the dialog: 0 is the
    // strip with JSON, 1 the Godot resource, 2 the animated PNG and 3 the GIF.
    host_->fake_dialogs.save_as_answers = {{gif, 3}};
    save_as->click();
    // Checked straight after the click, with no wait in between, so that the buttons are seen
    // while the save is still under way.
    QVERIFY(window->saving());
    QCOMPARE(save->text(), QStringLiteral("キャンセル (Cancel)"));
    QVERIFY(save->isEnabled());
    QVERIFY(!save_as->isEnabled());
    // The same button now cancels. saving() turns false only once the job has stopped, so the wait
    // comes before the folder is checked for leftovers.
    save->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window->saving(), 20000);
    QCOMPARE(save->text(), QStringLiteral("この内容で保存 (Save)"));
    QVERIFY(save_as->isEnabled());
    QVERIFY(host_->fake_dialogs.boxes.empty());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());

    // Left to run, the same save writes its GIF.
    host_->fake_dialogs.save_as_answers = {{gif, 3}};
    save_as->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window->saving(), 20000);
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"walk.gif"});
    QCOMPARE(QImageReader(gif).imageCount(), 16);
}

// Save as…'s layout reaches the strip and the files that point into it, and
// the Godot resource comes with its strip, named after it.
void PreviewWindowTest::save_as_lays_the_strip_out_for_an_engine()
{
    const std::vector<QColor> colours{Qt::red, Qt::green, Qt::blue};
    PreviewWindow* window = open(test::sheet_of(colours, QSize(8, 6)));
    auto& dialogs = host_->fake_dialogs;
    dialogs.save_as_answers = {{dir_.filePath("hero.tres"), 1}};
    // The layout is the widest row, the padding and the extrusion. An 8 x 6 frame with its edges
    // doubled takes 10 x 8, so two fit in 10 + 2 + 10 = 22 of the 25 px and a third would need 34.
    dialogs.save_as_layouts = {{25, 2, 1}}; // two frames a row, 2 px apart, edges doubled
    window->save_as();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    QVERIFY(dialogs.boxes.empty());
    QCOMPARE(dialogs.save_as_requests.back().layout->max_width, 0); // one row at first
    const QImage strip(dir_.filePath("hero.png"));
    // Two columns and two rows with one gap each way give 22 x 18. The width is what the frames
    // use, not the 25 px allowed.
    QCOMPARE(strip.size(), QSize(2 * 10 + 2, 2 * 8 + 2));
    QCOMPARE(strip.pixelColor(0, 0), QColor(Qt::red)); // the extruded corner
    QCOMPARE(strip.pixelColor(10, 4).alpha(), 0); // padding
    QCOMPARE(strip.pixelColor(4, 10), QColor(Qt::blue)); // the second row's frame, extruded above
    QFile resource(dir_.filePath("hero.tres"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(resource.readAll());
    QVERIFY2(text.contains(QStringLiteral("path=\"hero.png\"")), qPrintable(text));
    // A region leaves out the extruded edge: the second frame starts at 10 + 2 + 1 = 13, and the
    // third, on the next row, at y = 8 + 2 + 1 = 11.
    QVERIFY2(text.contains(QStringLiteral("region = Rect2(13, 1, 8, 6)")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("region = Rect2(1, 11, 8, 6)")), qPrintable(text));
    // The next Save as… starts from the layout chosen.
    window->save_as();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    QCOMPARE(dialogs.save_as_requests.back().layout->padding, 2);

    // A row narrower than one extruded frame is refused, with nothing written.
    dialogs.save_as_answers = {{dir_.filePath("narrow.png"), 0}};
    // An extruded frame is 8 + 2 = 10 px wide, one more than the 9 px allowed here.
    dialogs.save_as_layouts = {{9, 0, 1}};
    window->save_as();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QVERIFY2(dialogs.boxes.front().text.contains(QStringLiteral("narrower than one frame (10 px")),
        qPrintable(dialogs.boxes.front().text));
    QVERIFY(!QFile::exists(dir_.filePath("narrow.png")));
}

// Save as… writes the strip with its frame data, or the animation, from the
// window's frames, FPS and Loop; the window stays open.
void PreviewWindowTest::save_as_writes_frame_data_or_an_animation()
{
    PreviewWindow* window = open(test::sheet_of({Qt::red, Qt::green, Qt::blue}, QSize(8, 6)));
    auto& dialogs = host_->fake_dialogs;
    window->findChild<QSlider*>(QStringLiteral("sld_fps"))->setValue(20);
    QCOMPARE(widget<QPushButton>(window, "btn_save_as")->text(), QStringLiteral("形式を選んで保存 (Save as…)"));

    dialogs.save_as_answers = {{dir_.filePath("out.png"), 0}};
    widget<QPushButton>(window, "btn_save_as")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    // Each kind suggests its own name, so that none is a click away from
    // replacing the strip; the first time, beside the sheet.
    const std::vector<std::pair<QString, QString>> offered{{"PNG strip + JSON (*.png)", "walk_strip.png"},
        {"Godot SpriteFrames (*.tres)", "walk_strip.tres"}, {"Animated PNG (*.png)", "walk_anim.png"},
        {"GIF (*.gif)", "walk_anim.gif"}};
    QCOMPARE(dialogs.save_as_requests.back().choices.size(), offered.size());
    for (size_t i = 0; i < offered.size(); ++i) {
        QCOMPARE(dialogs.save_as_requests.back().choices[i].filter, offered[i].first);
        QCOMPARE(dialogs.save_as_requests.back().choices[i].file_name, offered[i].second);
    }
    QCOMPARE(dialogs.save_as_requests.back().folder, QStringLiteral("/art"));
    // What was written, said in a line that fades.
    auto* notice = widget<QLabel>(window, "lbl_notice");
    QVERIFY(notice->isVisible());
    // Formats the size of the file as written in the same way as the notice does, so the expected
    // text doesn't depend on how well the PNG compressed.
    const auto size_of = [&](const char* name) {
        return QLocale::c().formattedDataSize(QFileInfo(dir_.filePath(name)).size(), 1, QLocale::DataSizeSIFormat);
    };
    QCOMPARE(notice->text(),
        QStringLiteral("Saved out.png, %1 and out.json, %2").arg(size_of("out.png"), size_of("out.json")));
    // Waits for the notice to be shown and to fade, with two seconds to spare for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isVisible(), FadingNotice::kShownMs + FadingNotice::kFadeMs + 2000);
    QCOMPARE(QImage(dir_.filePath("out.png")).convertToFormat(QImage::Format_ARGB32), window->state().current_img);
    QFile data_file(dir_.filePath("out.json"));
    QVERIFY(data_file.open(QIODevice::ReadOnly));
    const QJsonObject data = QJsonDocument::fromJson(data_file.readAll()).object();
    QCOMPARE(data["meta"].toObject()["image"].toString(), QStringLiteral("out.png"));
    // Frames are named after the sheet, walk, and not after the file chosen, out. They are
    // numbered from 0, so walk_1 is the second one and starts at x = 8.
    const QJsonObject second = data["frames"].toObject()["walk_1"].toObject();
    QCOMPARE(second["frame"].toObject()["x"].toInt(), 8);
    QCOMPARE(second["duration"].toInt(), 50); // 1000 / 20
    QVERIFY(window->isVisible());

    // The animation: its frames, looping or not as Loop says.
    const auto plays_of = [](const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::pair(-1, -1);
        const QByteArray bytes = file.readAll();
        // acTL is the chunk of an animated PNG that holds the number of frames and then the number
        // of plays, both as big-endian 32-bit values right after the four letters. A play count of
        // 0 means to loop for ever. A file without the chunk gives -1 for both, which matches no
        // expected pair.
        const qsizetype at = bytes.indexOf("acTL");
        const auto u32 = [&](qsizetype i) { return int(qFromBigEndian<quint32>(bytes.constData() + i)); };
        return at < 0 ? std::pair(-1, -1) : std::pair(u32(at + 4), u32(at + 8));
    };
    dialogs.save_as_answers = {{dir_.filePath("loop.png"), 2}};
    window->save_as();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    QCOMPARE(dialogs.save_as_requests.back().folder, dir_.path()); // where the last one went
    QCOMPARE(plays_of(dir_.filePath("loop.png")), std::pair(3, 0));
    window->findChild<QCheckBox*>(QStringLiteral("chk_loop"))->setChecked(false);
    dialogs.save_as_answers = {{dir_.filePath("once.png"), 2}};
    window->save_as();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    // With Loop off, the same three frames are written with a play count of 1.
    QCOMPARE(plays_of(dir_.filePath("once.png")), std::pair(3, 1));
    // A GIF; a name that is no GIF's is refused, not renamed over another file.
    dialogs.save_as_answers = {{dir_.filePath("anim.gif"), 3}};
    window->save_as();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    QImageReader gif(dir_.filePath("anim.gif"));
    QCOMPARE(gif.format(), QByteArray("gif"));
    QCOMPARE(gif.imageCount(), 3);
    QVERIFY(dialogs.boxes.empty());
    dialogs.save_as_answers = {{dir_.filePath("still.png"), 3}};
    window->save_as();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QVERIFY(dialogs.boxes.front().text.endsWith(QStringLiteral("a GIF is saved under a name ending in .gif")));
    QVERIFY(!QFile::exists(dir_.filePath("still.png")));
    dialogs.boxes.clear();

    // The command line's checks hold here too: two files of one save on one
    // name, or a file on the sheet itself, are refused before anything is written.
    dialogs.save_as_answers = {{dir_.filePath("both.json"), 0}};
    window->save_as();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    // The strip takes the chosen name as it stands, and the frame data takes that name with a
    // .json ending. For both.json the two are the same file.
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QVERIFY2(dialogs.boxes.front().text.contains(QStringLiteral("the strip and the frame data of")),
        qPrintable(dialogs.boxes.front().text));
    QVERIFY(!QFile::exists(dir_.filePath("both.json")));
    dialogs.boxes.clear();
    const QString sheet = dir_.filePath("sheet.png");
    QFile sheet_file(sheet);
    QVERIFY(sheet_file.open(QIODevice::WriteOnly));
    // The sheet on disk is plain text and not an image. The window gets its frames from memory,
    // and only the path and these bytes matter to the check.
    const QByteArray sheet_bytes("the sheet");
    sheet_file.write(sheet_bytes);
    sheet_file.close();
    PreviewWindow* on_disk = open(test::sheet_of({Qt::red, Qt::green}, QSize(4, 4), sheet));
    dialogs.save_as_answers = {{sheet, 2}};
    on_disk->save_as();
    QTRY_VERIFY_WITH_TIMEOUT(!on_disk || !on_disk->saving(), 20000);
    QCOMPARE(dialogs.boxes.size(), size_t(1));
    QVERIFY(dialogs.boxes.front().text.endsWith(QStringLiteral("refusing to overwrite the sheet itself")));
    QVERIFY(sheet_file.open(QIODevice::ReadOnly));
    QCOMPARE(sheet_file.readAll(), sheet_bytes);
    dialogs.boxes.clear();

    // Cancelled: nothing written.
    const QStringList before = QDir(dir_.path()).entryList(QDir::Files);
    // No answer is left in the queue, so the dialog counts as cancelled.
    window->save_as();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    QCOMPARE(QDir(dir_.path()).entryList(QDir::Files), before);
}

// A sheet of several rows (a character's four directions) plays one row
// alone, chosen beside the frame counter; the strip stays whole.
void PreviewWindowTest::a_row_plays_alone()
{
    const QSize cell(10, 10);
    const std::vector<QColor> colours{Qt::red, Qt::green, Qt::blue, Qt::cyan, Qt::magenta, Qt::yellow};
    ConvertedSheet sheet = test::sheet_of(colours, cell);
    // The sheet is a 30 x 20 grid of three columns and two rows, while the strip made by sheet_of
    // is a single row of 60 x 10. Positions in the two therefore differ from the fourth frame on.
    QImage grid(cell.width() * 3, cell.height() * 2, QImage::Format_ARGB32);
    QPainter painter(&grid);
    for (int i = 0; i < 6; ++i)
        painter.fillRect(QRect(QPoint((i % 3) * cell.width(), (i / 3) * cell.height()), cell), colours[size_t(i)]);
    painter.end();
    // Replaces the one-row origin that sheet_of set. The grid, the rows and columns given here and
    // those in the parameters have to agree.
    sheet.result.origin = StripOrigin(grid, 2, 3, cell, QRect(QPoint(0, 0), cell), cell);
    sheet.parameters.rows = 2;
    sheet.parameters.cols = 3;
    // Copied before the sheet is moved, to compare with the frames the player holds later.
    const FrameList all = sheet.result.frames;
    PreviewWindow* window = open(std::move(sheet));
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto* rows = widget<QComboBox>(window, "cmb_rows");
    QVERIFY(rows->isVisible());
    // One entry for all rows and one for each of the two rows, so index 2 is row 2.
    QCOMPARE(rows->count(), 3);
    QCOMPARE(rows->itemText(0), QStringLiteral("all rows"));
    QCOMPARE(rows->itemText(2), QStringLiteral("row 2"));
    AnimationPlayer& player = window->player();
    // Playback is stopped so that no tick moves idx between choosing a row and checking it.
    if (player.state().is_playing)
        player.toggle_play();
    rows->setCurrentIndex(2);
    // Row 2 holds frames 3 to 5. Choosing it also goes back to its first frame, which the counter
    // gives as 1 and idx as 0.
    QCOMPARE(player.state().current_frames, FrameList(all.begin() + 3, all.end()));
    QCOMPARE(player.state().idx, 0);
    QCOMPARE(widget<QLabel>(window, "lbl_counter")->text(), QStringLiteral("1 / 3"));
    QCOMPARE(widget<QLabel>(window, "lbl_anim")->pixmap().toImage().pixelColor(5, 5), QColor(Qt::cyan));
    // The eyedropper on the animation lands on that row's frame in the strip.
    const std::optional<QPoint> at = player.strip_pixel(QPoint(2 + 5, 2 + 5));
    QVERIFY(at);
    // The first frame of row 2 is the fourth of the strip, so 30 px come before it. The label's 2
    // px offset has been taken off.
    QCOMPARE(*at, QPoint(30 + 5, 5));
    // Strip position (35, 5) leads back to (5, 15) in the grid, in the first cell of the second
    // row, which is cyan.
    QCOMPARE(window->state().origin.sheet_colour(*at), (Rgb{0, 255, 255}));
    // All rows again: every frame.
    rows->setCurrentIndex(0);
    QCOMPARE(player.state().current_frames, all);
    QCOMPARE(widget<QLabel>(window, "lbl_counter")->text(), QStringLiteral("1 / 6"));

    // Save as… offers the strip with a frame tag a row, and a strip a row.
    auto& dialogs = host_->fake_dialogs;
    // The two answers are used in turn, the first by the save just below and the second by the one
    // further down.
    dialogs.save_as_answers = {{dir_.filePath("tagged.png"), 4}, {dir_.filePath("rows.png"), 5}};
    window->save_as();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    // A reference into the latest request. It is read in full before the next save_as() adds a
    // request, which could move the ones stored.
    const std::vector<SaveChoice>& offered = dialogs.save_as_requests.back().choices;
    QCOMPARE(offered.size(), size_t(6));
    QCOMPARE(offered[4].filter, QStringLiteral("PNG strip + JSON, a tag a row (*.png)"));
    QCOMPARE(offered[5].filter, QStringLiteral("PNG strip + JSON a row (*.png)"));
    QCOMPARE(offered[5].file_name, QStringLiteral("walk_strip.png"));
    QFile tagged(dir_.filePath("tagged.json"));
    QVERIFY(tagged.open(QIODevice::ReadOnly));
    QStringList tags;
    for (const QJsonValue tag : QJsonDocument::fromJson(tagged.readAll())["meta"]["frameTags"].toArray())
        tags << tag["name"].toString() + QStringLiteral(" %1-%2").arg(tag["from"].toInt()).arg(tag["to"].toInt());
    // The first tag spans the whole strip and one follows for each row. Frames count from 0 with
    // both ends included, while the rows in the names count from 1.
    QCOMPARE(tags, QStringList({"walk 0-5", "walk_row1 0-2", "walk_row2 3-5"}));
    window->save_as();
    QTRY_VERIFY_WITH_TIMEOUT(!window || !window->saving(), 20000);
    QVERIFY(dialogs.boxes.empty());
    for (int row = 0; row < 2; ++row) {
        const QImage strip(dir_.filePath(QStringLiteral("rows_row%1.png").arg(row + 1)));
        QCOMPARE(strip.size(), QSize(30, 10));
        // Samples the middle of each 10 px frame. Row and column give the index into the colours:
        // the first frame of the second row is 1 * 3 + 0 = 3, cyan.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(strip.pixelColor(i * 10 + 5, 5), colours[size_t(row * 3 + i)]);
        QVERIFY(QFile::exists(dir_.filePath(QStringLiteral("rows_row%1.json").arg(row + 1))));
    }
    // Two strips and two JSON files make four, and the notice gives their number instead of naming
    // each one. Only its first 14 characters are compared, which leaves out what follows the
    // comma.
    QCOMPARE(widget<QLabel>(window, "lbl_notice")->text().left(14), QStringLiteral("Saved 4 files,"));

    // A sheet of one row has no chooser.
    PreviewWindow* single = open(test::sheet_of({Qt::red, Qt::green}, cell));
    // Children of a window not yet shown are never visible, so waiting for it first makes the
    // check below mean that the chooser itself is hidden. The chooser still exists, or widget()
    // would have ended the run.
    QVERIFY(QTest::qWaitForWindowExposed(single));
    QVERIFY(!widget<QComboBox>(single, "cmb_rows")->isVisible());
}

} // namespace sprite

SPRITE_GUI_TEST(preview_window_test, sprite::PreviewWindowTest);
#include "preview_window_test.moc"
