/*
 * Drives the converter's main window through its own widgets, found by object name, and checks
 * what reaches the entries, the previews, the dialogs, the log and the settings file. init()
 * clears the stored settings, renews the fake dialogs and builds a window; a test that needs other
 * settings, another folder or no drop support prepares that and calls build() again. A conversion
 * runs beside the event loop, so tests press, wait until converting() is false and only then look
 * at previews(). Where a job must still be running, a slow converter takes the place of the real
 * one.
 */
#include "gui_test_registry.h"
#include "platform/fake_dialogs.h"
#include "preview/slow_converter.h"
#include "support/grid_sheets.h"
#include "temporary_working_directory.h"
#include "test_programs.h"

#include "app/about_window.h"
#include "app/root_window.h"
#include "app/sheet_view.h"
#include "app/sprite_tool_app.h"
#include "platform/error_log.h"
#include "platform/window_geometry.h"
#include "preview/job_progress_bar.h"
#include "preview/preview_window.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace sprite {

// Counts the times a widget it watches is shown.
class ShowCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The comparison adds 1 for a show event and 0 for any other.
        count += event->type() == QEvent::Show;
        // False passes the event on, so the watched widget behaves as it would unwatched.
        return false;
    }
};

// One object serves all the tests, so dir_, working_ and dialogs_ outlive each of them, and files
// saved in dir_ stay there. init() therefore has to undo whatever could reach the next test.
class SpriteToolAppTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void start_state();
    void notice_only_without_drop_support();
    void window_icon_comes_from_the_working_directory();
    void rows_follow_the_layout();
    void resize_entries_follow_their_check_box();
    void select_file_keeps_the_path_when_cancelled();
    void drop_text_rule_data();
    void drop_text_rule();
    void drop_data_text_data();
    void drop_data_text();
    void files_dropped_on_the_window_fill_the_path();
    void a_drag_the_window_takes_lights_the_drop_label();
    void return_in_an_entry_converts_once_data();
    void return_in_an_entry_converts_once();
    void return_on_a_focused_button_presses_it();
    void a_sheet_named_at_start_fills_the_path();
    void converting_opens_a_preview_per_press();
    void closing_the_main_window_ends_the_previews();
    void a_running_conversion_can_be_cancelled_and_not_doubled();
    void a_quick_conversion_shows_no_progress();
    void closing_the_main_window_mid_conversion_is_safe();
    void previews_opening_on_one_spot_cascade();
    void detect_grid_fills_the_entries_only_when_pressed();
    void return_on_a_check_box_converts_and_escape_closes_about();
    void window_geometry_is_remembered();
    void unusable_stored_geometry_falls_back_data();
    void unusable_stored_geometry_falls_back();
    void save_records_the_preview_before_asking();

private:
    void build(bool dnd_available);
    // Ends the whole run when nothing matches, so callers use the result unchecked. The type
    // counts as well as the name: a label is not found when a line edit is asked for. After
    // build() earlier results point into the deleted window and must be fetched again.
    template <typename T> T* widget(const char* name) const
    {
        T* found = root_->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no widget named %s", name);
        return found;
    }
    // Previews are windows of their own but children of root_. One is listed for as long as its
    // object exists, whether it is visible or not.
    QList<PreviewWindow*> previews() const { return root_->findChildren<PreviewWindow*>(); }

    QString settings_text() const;
    void write_settings(const QByteArray& text) const;
    PreviewWindow* convert();
    // A sheet in the path entry, ready to convert.
    void enter_sheet();
    // A new QFileInfo each time reads the size afresh; a log not yet written counts as 0.
    qint64 log_size() const { return QFileInfo(dir_.filePath("error.log")).size(); }
    // A press right after another counts as a double click's second.
    static void wait_out_a_double_click() { QTest::qWait(QApplication::doubleClickInterval()); }
    // Waiting runs the event loop, which the end of a job needs in order to be noticed. A timeout
    // marks the test as failed but returns only from this helper, so the caller's next lines still
    // run.
    void wait_for_conversion() const
    {
        if (!QTest::qWaitFor([this] { return !app_->converting(); }, 10000))
            QFAIL("the conversion did not end");
    }

    QTemporaryDir dir_;
    test::TemporaryWorkingDirectory working_; // where the settings file lives
    // Answers are queued here before a press, and the calls, folders and message boxes are read
    // back after it. An empty boxes list means that no message was shown.
    test::FakeDialogs dialogs_;
    std::unique_ptr<RootWindow> root_;
    // Holds a pointer to root_ and uses dialogs_, so it is declared after both and is destroyed
    // before them.
    std::unique_ptr<SpriteToolApp> app_;
};

QString SpriteToolAppTest::settings_text() const
{
    QFile file(QStringLiteral("app_settings.json"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

void SpriteToolAppTest::write_settings(const QByteArray& text) const
{
    QVERIFY(test::write_settings_file(text));
}

// Converts a small sheet and returns the last preview in child order, which is the newest. Gives
// nullptr when the sheet cannot be saved, the job outlasts ten seconds or no preview exists. An
// older preview still open would be returned if this press had opened none, so tests that call it
// repeatedly also compare position or size.
PreviewWindow* SpriteToolAppTest::convert()
{
    QImage sheet(64, 64, QImage::Format_ARGB32);
    sheet.fill(Qt::red);
    const QString path = dir_.filePath("geometry.png");
    if (!sheet.save(path))
        return nullptr;
    widget<QLineEdit>("entry_path")->setText(path);
    // The caller may have converted a moment ago, and a press that soon after would be ignored as
    // the second half of a double click.
    wait_out_a_double_click();
    widget<QPushButton>("btn_preview")->click();
    if (!QTest::qWaitFor([this] { return !app_->converting(); }, 10000))
        return nullptr;
    const QList<PreviewWindow*> all = previews();
    return all.isEmpty() ? nullptr : all.back();
}

void SpriteToolAppTest::init()
{
    QFile::remove(QStringLiteral("app_settings.json"));
    // Replaced as a whole, not just emptied: a when_asked callback set by an earlier test refers
    // to that test's local variables, which no longer exist.
    dialogs_ = test::FakeDialogs();
    ErrorLog::install(dir_.filePath("error.log"));
    build(true);
}

void SpriteToolAppTest::cleanup()
{
    // The same order as in build(): the app points to the window, so the window goes last.
    app_.reset();
    root_.reset();
}

// Can be called repeatedly within a test. Settings, the icon and the current folder have to be in
// place beforehand, since they are looked up during construction. The new window is left hidden;
// tests that need focus, layout or events show it themselves.
void SpriteToolAppTest::build(bool dnd_available)
{
    // Assigning root_ deletes the old window, which the old app still points to, so the app is
    // ended first.
    app_.reset();
    root_ = std::make_unique<RootWindow>();
    app_ = std::make_unique<SpriteToolApp>(root_.get(), dialogs_, dnd_available);
}

void SpriteToolAppTest::start_state()
{
    QCOMPARE(root_->windowTitle(), QStringLiteral("ORBEK Sprite Sheet Converter"));
    QCOMPARE(root_->size(), QSize(700, 920));
    QCOMPARE(widget<QLineEdit>("entry_path")->text(), QString());
    QCOMPARE(widget<QLineEdit>("entry_rows")->text(), QStringLiteral("4"));
    QCOMPARE(widget<QLineEdit>("entry_cols")->text(), QStringLiteral("4"));
    // The resize box starts unticked, so the size entries show their values but take no input.
    for (const char* name : {"entry_w", "entry_h"}) {
        QCOMPARE(widget<QLineEdit>(name)->text(), QStringLiteral("32"));
        QVERIFY(!widget<QLineEdit>(name)->isEnabled());
    }
    QVERIFY(!widget<QCheckBox>("chk_trim")->isChecked());
    QVERIFY(!widget<QCheckBox>("chk_resize")->isChecked());
    QCOMPARE(widget<QCheckBox>("chk_trim")->text(), QStringLiteral("余白を自動削除 (Trim Padding)"));
    QCOMPARE(widget<QCheckBox>("chk_resize")->text(), QStringLiteral("リサイズ:"));
    QCOMPARE(widget<QPushButton>("btn_browse")->text(), QStringLiteral("参照"));
    QCOMPARE(widget<QPushButton>("btn_theme")->text(), QStringLiteral("🌗 Theme"));
    QCOMPARE(widget<QPushButton>("btn_info")->text(), QStringLiteral("ℹ️ Info"));
    QCOMPARE(widget<QLabel>("lbl_dnd")->text(), QStringLiteral("📂 ここに画像をドラッグ & ドロップ"));
    QCOMPARE(widget<QGroupBox>("setting_frame")->title(), QStringLiteral("2. 分割設定"));
    QCOMPARE(widget<QGroupBox>("process_frame")->title(), QStringLiteral("3. 加工オプション"));
    // Qt shows "&&" as one "&"; a single one would become a shortcut and vanish.
    QCOMPARE(widget<QGroupBox>("file_frame")->title(), QStringLiteral("1. ファイル選択 (Drag && Drop)"));
    QCOMPARE(widget<QPushButton>("btn_preview")->text(), QStringLiteral("プレビュー && 保存 (Preview && Save)"));
    QVERIFY(widget<QLabel>("lbl_dnd")->property("is_dnd_area").toBool());
    QVERIFY(widget<QPushButton>("btn_preview")->property("is_accent").toBool());
    for (const char* name : {"btn_browse", "btn_preview", "btn_theme", "btn_info", "lbl_dnd", "chk_trim"})
        QCOMPARE(widget<QWidget>(name)->cursor().shape(), Qt::PointingHandCursor);
}

void SpriteToolAppTest::notice_only_without_drop_support()
{
    // init() built this window with drop support, so the notice must not exist at all, not merely
    // be hidden.
    QVERIFY(!root_->findChild<QLabel*>(QStringLiteral("lbl_dnd_notice")));
    build(false);
    const QLabel* notice = widget<QLabel>("lbl_dnd_notice");
    QCOMPARE(notice->text(), QStringLiteral("※DnD機能無効 (ドラッグ&ドロップ未インストール)"));
    QCOMPARE(notice->parentWidget(), widget<QWidget>("file_frame"));
}

void SpriteToolAppTest::window_icon_comes_from_the_working_directory()
{
    const QString before = QDir::currentPath();
    QTemporaryDir here;
    QVERIFY(QDir::setCurrent(here.path()));
    // Declared after the temporary folder, so it runs before that folder is deleted, and it runs
    // on a failed check too. The process thus never stands in a folder being removed, and later
    // tests find their settings file where they expect it.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(before); });

    build(true);
    QVERIFY(root_->windowIcon().isNull());

    // Bytes that are no picture have to leave the window without an icon, just as a missing file
    // does.
    QFile bogus(here.filePath("icon.ico"));
    QVERIFY(bogus.open(QIODevice::WriteOnly));
    bogus.write("not an icon");
    bogus.close();
    build(true);
    QVERIFY(root_->windowIcon().isNull());

    QVERIFY(QFile::remove(here.filePath("icon.ico")));
    // A folder with the icon's name exists but cannot be read as a file; it too must end in no
    // icon.
    QVERIFY(QDir(here.path()).mkdir("icon.ico"));
    build(true);
    QVERIFY(root_->windowIcon().isNull());

    QVERIFY(QDir(here.path()).rmdir("icon.ico"));
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(here.filePath("icon.ico")));
    build(true);
    // The counterpart to the three cases above: a readable picture is taken up, so their empty
    // icons come from the bad input and not from a window that never looks.
    QVERIFY(!root_->windowIcon().isNull());
}

void SpriteToolAppTest::rows_follow_the_layout()
{
    // Built without drop support so that the notice exists and its place in the column can be
    // checked as well.
    build(false);
    root_->show();
    QVERIFY(QTest::qWaitForWindowExposed(root_.get()));
    // The widgets sit in different group boxes, so their own positions cannot be compared; mapping
    // to the window gives them one origin.
    auto top = [&](const char* name) { return widget<QWidget>(name)->mapTo(root_.get(), QPoint(0, 0)).y(); };
    auto left = [&](const char* name) { return widget<QWidget>(name)->mapTo(root_.get(), QPoint(0, 0)).x(); };

    QVERIFY(left("btn_theme") > left("btn_info"));
    // The theme button's right edge lies less than 40 pixels from the window's: at a width of 700
    // it has to end beyond 660.
    QVERIFY(left("btn_theme") + widget<QWidget>("btn_theme")->width() > root_->width() - 40);
    const char* column[] = {"btn_theme", "file_frame", "entry_path", "lbl_dnd", "lbl_dnd_notice", "setting_frame",
        "entry_rows", "process_frame", "chk_trim", "chk_resize", "btn_preview"};
    // Each widget is compared with the one named before it, and a failure names the lower of the
    // two. A widget inside a frame counts as below the frame's own top, so the frames and their
    // contents fit in one list.
    for (size_t i = 1; i < std::size(column); ++i)
        QVERIFY2(top(column[i - 1]) < top(column[i]), column[i]);
    QCOMPARE(top("entry_rows"), top("entry_cols"));
    QVERIFY(left("entry_rows") < left("entry_cols"));
    QVERIFY(left("entry_path") < left("btn_browse"));
    QVERIFY(left("entry_w") < left("entry_h"));
    // The path entry and the main button stretch across their containers.
    QVERIFY(widget<QWidget>("entry_path")->width() > 400);
    QVERIFY(widget<QWidget>("btn_preview")->width() > 600);
    QVERIFY(widget<QWidget>("lbl_dnd")->height() >= 40);
}

void SpriteToolAppTest::resize_entries_follow_their_check_box()
{
    auto* check = widget<QCheckBox>("chk_resize");
    auto* w = widget<QLineEdit>("entry_w");
    auto* h = widget<QLineEdit>("entry_h");
    // The first click ticks the box and the second unticks it. Unticking only disables the
    // entries: the 64 and 48 typed in between stay for the next time.
    check->click();
    QVERIFY(w->isEnabled() && h->isEnabled());
    w->setText("64");
    h->setText("48");
    check->click();
    QVERIFY(!w->isEnabled() && !h->isEnabled());
    QCOMPARE(w->text(), QStringLiteral("64"));
    QCOMPARE(h->text(), QStringLiteral("48"));
}

void SpriteToolAppTest::select_file_keeps_the_path_when_cancelled()
{
    // One answer is used per press. The empty second one stands for a cancelled dialog, which must
    // leave the path from the first.
    dialogs_.open_answers = {QStringLiteral("/art/walk.png"), QString()};
    widget<QPushButton>("btn_browse")->click();
    QCOMPARE(widget<QLineEdit>("entry_path")->text(), QStringLiteral("/art/walk.png"));
    widget<QPushButton>("btn_browse")->click();
    QCOMPARE(dialogs_.open_calls, 2);
    QCOMPARE(widget<QLineEdit>("entry_path")->text(), QStringLiteral("/art/walk.png"));
    // It opens in the folder of the sheet named, else where the last one was found.
    QTemporaryDir elsewhere;
    widget<QLineEdit>("entry_path")->setText(elsewhere.filePath(QStringLiteral("run.png")));
    widget<QPushButton>("btn_browse")->click();
    // One folder per press: none at first, as the entry was empty; /art from the path chosen
    // first, still there at the second press; then the folder of the path typed in last.
    QCOMPARE(dialogs_.open_folders, QStringList({QString(), "/art", elsewhere.path()}));
}

// The outer braces go only when the text both starts and ends with one, and nothing is looked for
// in between. A lone brace is part of the name and stays.
void SpriteToolAppTest::drop_text_rule_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "D:/art/walk.png"
                           << "D:/art/walk.png";
    QTest::newRow("braced") << "{D:/art/walk cycle.png}"
                            << "D:/art/walk cycle.png";
    QTest::newRow("opening only") << "{D:/art/walk.png"
                                  << "{D:/art/walk.png";
    QTest::newRow("closing only") << "D:/art/walk.png}"
                                  << "D:/art/walk.png}";
    // Only the first and last characters are removed, so two braced names stay one text with the
    // inner braces left in: it is not split into files.
    QTest::newRow("two braced files") << "{a b.png} {c d.png}"
                                      << "a b.png} {c d.png";
    QTest::newRow("two files") << "a.png {c d.png}"
                               << "a.png {c d.png}";
    // Nothing is left between the braces, and the entry is emptied rather than left as it was.
    QTest::newRow("empty braces") << "{}"
                                  << "";
}

void SpriteToolAppTest::drop_text_rule()
{
    QFETCH(QString, data);
    QFETCH(QString, path);
    // Text from before, so that a drop which changes nothing cannot pass for one that wrote the
    // expected path.
    widget<QLineEdit>("entry_path")->setText("earlier");
    app_->drop_file(data);
    QCOMPARE(widget<QLineEdit>("entry_path")->text(), path);
}

// Names are joined by a blank, and a name that contains a blank gets braces, the form that
// drop_file() takes apart again for a single file. A URL that is no local file adds nothing.
void SpriteToolAppTest::drop_data_text_data()
{
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("text");
    QTest::newRow("one file") << QList<QUrl>{QUrl::fromLocalFile("/art/walk.png")} << "/art/walk.png";
    QTest::newRow("with a blank") << QList<QUrl>{QUrl::fromLocalFile("/art/walk cycle.png")} << "{/art/walk cycle.png}";
    QTest::newRow("two files") << QList<QUrl>{QUrl::fromLocalFile("/a.png"), QUrl::fromLocalFile("/b c.png")}
                               << "/a.png {/b c.png}";
    QTest::newRow("not a file") << QList<QUrl>{QUrl("https://example.org/a.png")} << "";
}

void SpriteToolAppTest::drop_data_text()
{
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, text);
    QCOMPARE(RootWindow::drop_data_text(urls), text);
}

void SpriteToolAppTest::files_dropped_on_the_window_fill_the_path()
{
    // Delivered to the window as the platform does, so Qt picks the widget
    // under the point: here the rows entry, which must leave it to the window.
    auto drop = [&](QMimeData& data) {
        // The window handle that the events are sent to exists only once the window has been
        // shown. Showing it again for the second drop does no harm, and after build() it is needed
        // anew.
        root_->show();
        if (!QTest::qWaitForWindowExposed(root_.get()))
            return false;
        const QPoint at = widget<QWidget>("entry_rows")->mapTo(root_.get(), QPoint(2, 2));
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(root_->windowHandle(), &enter);
        // A drag refused on entry is never followed by a drop on a real desktop, so the helper
        // stops here and reports it as not taken.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(root_->windowHandle(), &dropped);
        return dropped.isAccepted();
    };
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile("/art/walk cycle.png")});
    QVERIFY(drop(file));
    QCOMPARE(widget<QLineEdit>("entry_path")->text(), QStringLiteral("/art/walk cycle.png"));

    // A line edit would normally accept dropped text itself. Refusing it here shows that the rows
    // entry under the pointer leaves drops to the window, and that the window wants files only.
    QMimeData text;
    text.setText("/not/a/file.png");
    QVERIFY(!drop(text));
    QCOMPARE(widget<QLineEdit>("entry_path")->text(), QStringLiteral("/art/walk cycle.png"));

    build(false);
    QVERIFY(!drop(file));
    // Empty rather than the earlier path because build() made a new window; the refused drop added
    // nothing to it.
    QCOMPARE(widget<QLineEdit>("entry_path")->text(), QString());
}

void SpriteToolAppTest::a_drag_the_window_takes_lights_the_drop_label()
{
    root_->show();
    QVERIFY(QTest::qWaitForWindowExposed(root_.get()));
    auto* label = widget<QLabel>("lbl_dnd");
    // Samples the left edge of the label halfway down, where its border is drawn, well away from
    // the corners.
    auto ring = [&] {
        const QImage image = label->grab().toImage();
        return image.pixelColor(0, image.height() / 2);
    };
    const QColor normal = ring();
    const QPoint at = label->mapTo(root_.get(), QPoint(5, 5));
    QMimeData text;
    text.setText("not a file");
    // The window refuses this drag, so the label must not light up and promise a drop that would
    // fail.
    QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(root_->windowHandle(), &refused);
    QCOMPARE(ring(), normal);

    QMimeData file;
    file.setUrls({QUrl::fromLocalFile("/art/walk.png")});
    QDragEnterEvent enter(at, Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(root_->windowHandle(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(ring(), QColor(0x00, 0xbc, 0xd4)); // the accent colour
    QDragLeaveEvent leave;
    // Leaving without a drop has to put the normal border back.
    QCoreApplication::sendEvent(root_.get(), &leave);
    QCOMPARE(ring(), normal);

    // Lit a second time, because a drop arrives without a leave event and must clear the border on
    // its own as well as fill the path.
    QCoreApplication::sendEvent(root_->windowHandle(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(root_->windowHandle(), &drop);
    QCOMPARE(ring(), normal);
    QCOMPARE(widget<QLineEdit>("entry_path")->text(), QStringLiteral("/art/walk.png"));
}

void SpriteToolAppTest::return_in_an_entry_converts_once_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("key");
    // The size entries are included, which works only because the test ticks the resize box first:
    // a disabled entry cannot take the focus.
    for (const char* name : {"entry_path", "entry_rows", "entry_cols", "entry_w", "entry_h"})
        QTest::newRow(name) << QString(name) << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << "entry_cols" << int(Qt::Key_Enter);
}

void SpriteToolAppTest::return_in_an_entry_converts_once()
{
    QFETCH(QString, entry);
    QFETCH(int, key);
    QImage sheet(64, 64, QImage::Format_ARGB32);
    sheet.fill(Qt::red);
    const QString path = dir_.filePath("keys.png");
    QVERIFY(sheet.save(path));
    widget<QCheckBox>("chk_resize")->click(); // so the size entries take focus
    widget<QLineEdit>("entry_path")->setText(path);
    root_->show();
    root_->activateWindow();
    // Focus goes to a widget only in an active window, so without this wait the key could arrive
    // before the entry is ready for it.
    QVERIFY(QTest::qWaitForWindowActive(root_.get()));
    auto* target = root_->findChild<QLineEdit*>(entry);
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key));
    wait_for_conversion();
    // One key press gives exactly one preview, and the empty box list shows that no message was
    // needed to get there.
    QCOMPARE(previews().size(), 1);
    QVERIFY(dialogs_.boxes.empty());
}

void SpriteToolAppTest::return_on_a_focused_button_presses_it()
{
    root_->show();
    root_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(root_.get()));
    auto* browse = widget<QPushButton>("btn_browse");
    // Tab from the path entry reaches the browse button.
    QCOMPARE(QApplication::focusWidget(), widget<QWidget>("entry_path"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), browse);
    QTest::keyClick(browse, Qt::Key_Return);
    // Retried because the press may reach the dialog only after the key event has returned.
    QTRY_COMPARE(dialogs_.open_calls, 1);
    QTest::mouseClick(widget<QPushButton>("btn_theme"), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), browse); // a click does not take the focus
}

void SpriteToolAppTest::a_sheet_named_at_start_fills_the_path()
{
    app_->set_sheet_path(QStringLiteral("/art/walk cycle.png"));
    QCOMPARE(widget<QLineEdit>("entry_path")->text(), QStringLiteral("/art/walk cycle.png"));
    // The program itself answers --help and --version without a display.
    QProcess gui;
    // An empty environment carries no display variable, so an option that needed a display would
    // fail here.
    gui.setProcessEnvironment(QProcessEnvironment());
    // Each pair holds an option and the text its output must start with. The version row includes
    // the line end, so nothing may follow the version on that line; the help row checks the usage
    // line only.
    for (const auto& [option, first] : {std::pair{"--version", "sprite-strip-gui " SPRITE_TOOL_VERSION "\n"},
             std::pair{"--help", "Usage: sprite-strip-gui [options] [sheet]"}}) {
        gui.start(QStringLiteral(SPRITE_STRIP_GUI_PATH), {QString::fromLatin1(option)});
        // One QProcess object runs both options, so the first run has to be over before the next
        // start.
        QVERIFY(gui.waitForFinished(10000));
        QCOMPARE(gui.exitCode(), 0);
        QVERIFY2(gui.readAllStandardOutput().startsWith(first), option);
    }
}

void SpriteToolAppTest::converting_opens_a_preview_per_press()
{
    QImage sheet(192, 192, QImage::Format_ARGB32);
    sheet.fill(QColor(200, 100, 50, 255));
    const QString path = dir_.filePath("sheet.png");
    QVERIFY(sheet.save(path));
    root_->show();
    widget<QLineEdit>("entry_path")->setText(path);

    widget<QPushButton>("btn_preview")->click();
    wait_for_conversion();
    // The first conversion used the starting 4 rows and 4 columns, so 16 frames; 2 rows now give 2
    // x 4 = 8. The first preview must keep its 16 beside the new one.
    widget<QLineEdit>("entry_rows")->setText("2");
    wait_out_a_double_click();
    widget<QPushButton>("btn_preview")->click();
    wait_for_conversion();

    // The message may be put together even when the check passes, so the first box is read only if
    // there is one.
    QVERIFY2(dialogs_.boxes.empty(), dialogs_.boxes.empty() ? "" : qPrintable(dialogs_.boxes.front().text));
    QStringList titles;
    for (const PreviewWindow* preview : previews()) {
        QVERIFY(preview->isVisible());
        // A child of the main window, yet a window in its own right.
        QVERIFY(preview->isWindow());
        titles << preview->windowTitle();
    }
    // Sorted so that the order of creation does not matter. The order is that of text, not of
    // numbers, which puts 16 before 8.
    titles.sort();
    QCOMPARE(titles, QStringList({"Preview - 16 Frames", "Preview - 8 Frames"}));
}

void SpriteToolAppTest::closing_the_main_window_ends_the_previews()
{
    QImage sheet(64, 64, QImage::Format_ARGB32);
    sheet.fill(Qt::red);
    const QString path = dir_.filePath("sheet.png");
    QVERIFY(sheet.save(path));
    root_->show();
    widget<QLineEdit>("entry_path")->setText(path);
    // Each round waits out the double click first, or the second press would be ignored and only
    // one preview would open.
    for (int press = 0; press < 2; ++press) {
        wait_out_a_double_click();
        widget<QPushButton>("btn_preview")->click();
        wait_for_conversion();
    }
    QCOMPARE(previews().size(), 2);
    // Gone at once, deleted rather than closed: the shutdown that follows
    // would otherwise close each one and run its close action.
    QVERIFY(root_->close());
    QVERIFY(previews().isEmpty());
}

void SpriteToolAppTest::enter_sheet()
{
    QImage sheet(64, 64, QImage::Format_ARGB32);
    sheet.fill(Qt::red);
    const QString path = dir_.filePath("sheet.png");
    QVERIFY(sheet.save(path));
    widget<QLineEdit>("entry_path")->setText(path);
}

void SpriteToolAppTest::a_running_conversion_can_be_cancelled_and_not_doubled()
{
    test::SlowRuns runs;
    // The slow converter keeps the job running for as long as the test looks at it, and counts in
    // runs how many jobs started and how many were stopped.
    app_->set_converter(test::slow_converter(runs));
    enter_sheet();
    root_->show();
    const qint64 log_before = log_size();
    auto* button = widget<QPushButton>("btn_preview");
    auto* progress = root_->findChild<JobProgressBar*>();
    QVERIFY(progress);

    QVERIFY(QTest::qWaitForWindowExposed(root_.get()));
    // A double click, as a hurried user presses.
    QTest::mouseClick(button, Qt::LeftButton);
    // The button already reads Cancel by now. This second press of the double click must neither
    // cancel the job just started nor start another.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(app_->converting());
    QCOMPARE(button->text(), QStringLiteral("キャンセル (Cancel)"));
    // The bar is held back at the start of a job, so that a quick one does not make it flash;
    // further down it is waited for.
    QVERIFY(!progress->isVisible());
    // Return converts when the window is idle, but during a job it must neither queue a second one
    // nor cancel the first. The single start counted below covers this key as well as the double
    // click.
    QTest::keyClick(widget<QLineEdit>("entry_rows"), Qt::Key_Return);
    widget<QLineEdit>("entry_rows")->setText("2"); // editable, and no part of this job
    QTRY_VERIFY(progress->isVisible());
    QVERIFY2(progress->text().startsWith(QStringLiteral("読み込み / reading")), qPrintable(progress->text()));
    QCOMPARE(runs.started.load(), 1);

    // Only a press clearly apart from the double click counts as a wish to cancel.
    wait_out_a_double_click();
    button->click();
    wait_for_conversion();
    // The job noticed the request and ended itself. A cancel is no error: it leaves no preview, no
    // message box and no new line in the log, and the button and pointer return to their idle
    // state.
    QCOMPARE(runs.stopped.load(), 1);
    QVERIFY(previews().isEmpty());
    QVERIFY(dialogs_.boxes.empty());
    QCOMPARE(log_size(), log_before);
    QVERIFY(!progress->isVisible());
    QCOMPARE(button->text(), QStringLiteral("プレビュー && 保存 (Preview && Save)"));
    QCOMPARE(root_->cursor().shape(), Qt::ArrowCursor);

    // The next press converts with the inputs as they read then.
    app_->set_converter(convert_sheet);
    button->click();
    wait_for_conversion();
    QCOMPARE(previews().size(), 1);
    // The rows entry was set to 2 during the cancelled job, so this press cuts 2 x 4 = 8 frames.
    QCOMPARE(previews().front()->windowTitle(), QStringLiteral("Preview - 8 Frames"));
}

void SpriteToolAppTest::a_quick_conversion_shows_no_progress()
{
    enter_sheet();
    root_->show();
    auto* progress = root_->findChild<JobProgressBar*>();
    ShowCounter shows;
    // Counts showings as they happen; a bar that appeared briefly and went again would be missed
    // by looking only at the end.
    progress->installEventFilter(&shows);
    QElapsedTimer since_press;
    // Started before the press, so the time measured is never shorter than the real gap between
    // the presses. If a slow machine uses up the interval, the next press would rightly count as a
    // new one, and the test is skipped rather than failed.
    since_press.start();
    widget<QPushButton>("btn_preview")->click();
    wait_for_conversion();
    QCOMPARE(previews().size(), 1);
    QCOMPARE(shows.count, 0);
    // The double click's second press comes after this quick conversion ended.
    if (since_press.elapsed() >= QApplication::doubleClickInterval())
        QSKIP("the conversion outlasted a double click");
    // By now the job is over and the button is back to converting, so only the short time since
    // the first press tells the app to ignore this one.
    widget<QPushButton>("btn_preview")->click();
    QVERIFY(!app_->converting());
    QCOMPARE(previews().size(), 1);
    QVERIFY(!progress->isVisible());
}

void SpriteToolAppTest::closing_the_main_window_mid_conversion_is_safe()
{
    test::SlowRuns runs;
    app_->set_converter(test::slow_converter(runs));
    enter_sheet();
    root_->show();
    widget<QPushButton>("btn_preview")->click();
    // A visible bar means that the job is well under way, so the close below really falls in the
    // middle of it.
    QTRY_VERIFY(root_->findChild<JobProgressBar*>()->isVisible());
    // The close does not wait for the job: it returns while the job is held.
    runs.held = true;
    QVERIFY(root_->close());
    // The app has let go of the job although its thread still runs: no stop has been counted while
    // it is held.
    QVERIFY(!app_->converting());
    QCOMPARE(runs.stopped.load(), 0);
    // Released before waiting, since a held job does not end. The wait then makes sure that no
    // thread still uses the local runs when the test returns, and the count shows that the job was
    // stopped rather than finished.
    runs.held = false;
    JobThreads::wait_for_all();
    QCOMPARE(runs.stopped.load(), 1);
    QTest::qWait(50); // nothing left to arrive
    QVERIFY(previews().isEmpty());
    QVERIFY(dialogs_.boxes.empty());
    app_.reset(); // and the controller goes with nothing running
}

void SpriteToolAppTest::previews_opening_on_one_spot_cascade()
{
    write_settings(R"({"preview_geometry": "500x400+40+50"})");
    build(true);
    root_->show();
    // Each further preview moves right and down by one title bar, so the bars of those beneath
    // stay in reach. The height depends on the platform and is therefore asked for, not written
    // down.
    const int step = title_bar_height(*root_);
    QVERIFY(step > 0);
    QList<QPoint> corners;
    for (int i = 0; i < 3; ++i) {
        PreviewWindow* preview = convert();
        QVERIFY(preview);
        corners << preview->pos();
    }
    // With a title bar of 30 pixels, say, the corners are 40, 50, then 70, 80, then 100, 110. All
    // three previews start from the same stored spot and step on from those already open.
    QCOMPARE(corners, QList<QPoint>({{40, 50}, {40 + step, 50 + step}, {40 + 2 * step, 50 + 2 * step}}));
    // A spot freed by a closed window is taken again.
    QVERIFY(previews().front()->close());
    // Carries out the pending deletion now, so that the closed window is gone before the next
    // preview looks for a free spot.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Closing a preview stores its geometry, so the known spot is written again before the next
    // one opens.
    write_settings(R"({"preview_geometry": "500x400+40+50"})");
    QCOMPARE(convert()->pos(), QPoint(40, 50));
}

void SpriteToolAppTest::detect_grid_fills_the_entries_only_when_pressed()
{
    root_->show();
    auto* rows = widget<QLineEdit>("entry_rows");
    auto* cols = widget<QLineEdit>("entry_cols");
    auto* view = widget<SheetView>("sheet_view");
    const QString sheet = dir_.filePath("run.png");
    QVERIFY(test::grid_sheet({.rows = 3, .cols = 5}).save(sheet));
    widget<QLineEdit>("entry_path")->setText(sheet);
    // The sheet shows first; its grid is searched for after.
    QTRY_VERIFY(view->sheet() && !view->reading());
    QCOMPARE(rows->text(), QStringLiteral("4")); // found, but not filled in
    // The sheet is 5 x 64 = 320 by 3 x 64 = 192 pixels. Cut by the untouched 4 and 4 this gives 16
    // frames of 80 x 48, although detection would say 3 and 5.
    QCOMPARE(widget<QLabel>("lbl_sheet_caption")->text(), QStringLiteral("16 frames of 80 × 48 px"));
    widget<QPushButton>("btn_detect")->click();
    // Compared at once, without a retry: the sheet has been read by now, so the press is answered
    // before click() returns.
    QCOMPARE(rows->text(), QStringLiteral("3"));
    QCOMPARE(cols->text(), QStringLiteral("5"));
    QCOMPARE(widget<QLabel>("lbl_sheet_caption")->text(), QStringLiteral("15 frames of 64 × 64 px"));

    const QString view_path = dir_.filePath("view.png");
    QVERIFY(test::landscape({320, 200}).save(view_path));
    widget<QLineEdit>("entry_path")->setText(view_path);
    widget<QPushButton>("btn_detect")->click(); // while reading: answered when read
    QTRY_VERIFY(widget<QLabel>("lbl_sheet_caption")->text().endsWith(QStringLiteral("no regular grid found")));
    // Finding no grid leaves the entries as they were, here with the 3 and 5 of the sheet before.
    QCOMPARE(rows->text(), QStringLiteral("3"));
    QCOMPARE(cols->text(), QStringLiteral("5"));

    // Cells with a few pixels to spare after them: placed so that every
    // figure is whole, at the figures' own pitch, and filled in.
    const QString spare = dir_.filePath("spare.png");
    QVERIFY(test::grid_sheet({.rows = 2, .cols = 5, .cell = {48, 40}, .padding = {7, 5}}).save(spare));
    widget<QLineEdit>("entry_path")->setText(spare);
    widget<QPushButton>("btn_detect")->click();
    // Retried, because the press came while the sheet was still being read and is answered only
    // afterwards.
    QTRY_COMPARE(rows->text(), QStringLiteral("2"));
    QCOMPARE(cols->text(), QStringLiteral("5"));
    QTRY_VERIFY2(widget<QLabel>("lbl_sheet_caption")->text().startsWith(QStringLiteral("10 frames of 48 × 40 px")),
        qPrintable(widget<QLabel>("lbl_sheet_caption")->text()));

    // Frames that may end before the sheet does, three breathing sprites
    // too few to tell their pitch: shown as a guess, marked unsure, never
    // filled in.
    const QString packed = dir_.filePath("packed.png");
    QVERIFY(test::grid_sheet({.rows = 1, .cols = 4, .cell = {48, 40}, .frames = 3}).save(packed));
    widget<QLineEdit>("entry_path")->setText(packed);
    widget<QPushButton>("btn_detect")->click();
    QTRY_VERIFY(widget<QLabel>("lbl_sheet_caption")->text().contains(QStringLiteral("no regular grid found")));
    QVERIFY2(widget<QLabel>("lbl_sheet_caption")
                 ->text()
                 .endsWith(QStringLiteral("(the last cells are empty: the frames end before the sheet does) · unsure "
                                          "guess: 1 × 4 of 48 × 40 px, confidence 0.00")),
        qPrintable(widget<QLabel>("lbl_sheet_caption")->text()));
    // Still the 2 and 5 of the sheet before: the guess of 1 x 4 stands in the caption only.
    QCOMPARE(rows->text(), QStringLiteral("2"));
    QCOMPARE(cols->text(), QStringLiteral("5"));

    // Cells detection is sure of but rows and columns cannot cut (cells of
    // their own size): a guess too, saying why. Four frames in a picture
    // twice their width leave whole empty cells; the same frames a gutter
    // apart after a margin leave a rest the cut would share out.
    const struct {
        const char* name;
        // The wide sheet's 384 pixels are twice 4 x 48, so the frames end at 192. The other is 3 +
        // 204 + 9 = 216 wide: four columns would cut it into cells of 54, not 48.
        QSize sheet;
        QPoint first;
        // Blank pixels between two frames. With 3 the frames start 51 apart, at 3, 54, 105 and
        // 156, and the last ends at 204, 12 pixels short of the edge.
        int gutter;
        const char* why;
    } own_sizes[] = {
        {"wide.png", {384, 40}, {0, 0}, 0, "(the last cells are empty: the frames end before the sheet does)"},
        {"gutters.png", {3 + 4 * 51 + 9, 40}, {3, 0}, 3,
            "(rows and columns cannot place cells of this size on the sheet)"},
    };
    const QImage frames = test::grid_sheet({.rows = 1, .cols = 4, .cell = {48, 40}});
    for (const auto& c : own_sizes) {
        QImage sheet(c.sheet, QImage::Format_ARGB32);
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        for (int k = 0; k < 4; ++k) {
            // Each frame's ground spans it: only its own place keeps it whole.
            const QPoint at = c.first + QPoint(k * (48 + c.gutter), 0);
            // Copies frame k out of the tightly packed row, where it starts at k x 48, to its own
            // place on this sheet.
            painter.drawImage(at, frames.copy(k * 48, 0, 48, 40));
            painter.fillRect(QRect(at + QPoint(0, 36), QSize(48, 4)), QColor(90, 60, 30));
        }
        // Ended before saving, so that the image is no longer being painted on when it is written.
        painter.end();
        const QString path = dir_.filePath(QString::fromLatin1(c.name));
        QVERIFY(sheet.save(path));
        widget<QLineEdit>("entry_path")->setText(path);
        widget<QPushButton>("btn_detect")->click();
        QTRY_VERIFY2(widget<QLabel>("lbl_sheet_caption")->text().contains(QString::fromUtf8(c.why)),
            qPrintable(widget<QLabel>("lbl_sheet_caption")->text()));
        QVERIFY2(widget<QLabel>("lbl_sheet_caption")->text().contains(QStringLiteral("unsure guess: 1 × 4 of ")),
            qPrintable(widget<QLabel>("lbl_sheet_caption")->text()));
        // Checked in each round: a sure cell size that rows and columns cannot express must not be
        // written into the entries either.
        QCOMPARE(rows->text(), QStringLiteral("2"));
    }
    // Through all of these sheets the caption was the only place for bad news; no message box was
    // opened.
    QVERIFY(dialogs_.boxes.empty());
}

void SpriteToolAppTest::return_on_a_check_box_converts_and_escape_closes_about()
{
    enter_sheet();
    root_->show();
    root_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(root_.get()));
    auto* trim = widget<QCheckBox>("chk_trim");
    trim->setFocus();
    QTest::keyClick(trim, Qt::Key_Space); // ticked by keyboard, the focus stays
    QVERIFY(trim->isChecked());
    QTest::keyClick(trim, Qt::Key_Return);
    // Either state proves that Return started a conversion: a sheet this small may be finished
    // before the check is made.
    QVERIFY(app_->converting() || !previews().isEmpty());
    wait_for_conversion();
    QCOMPARE(previews().size(), 1);

    widget<QPushButton>("btn_info")->click();
    auto* about = root_->findChild<AboutWindow*>();
    QVERIFY(about && about->isVisible());
    about->activateWindow();
    // Escape is meant for the window in front, so the about window has to be active before the key
    // is sent.
    QVERIFY(QTest::qWaitForWindowActive(about));
    QTest::keyClick(about, Qt::Key_Escape);
    QVERIFY(!about->isVisible());
}

void SpriteToolAppTest::window_geometry_is_remembered()
{
    // First run: closing the main window creates the file with its one member.
    root_->show();
    QVERIFY(QTest::qWaitForWindowExposed(root_.get()));
    QVERIFY(root_->close());
    // Only the main window's member is expected, since no preview was opened. The position is read
    // from the window because the platform chose it; the size is the starting one.
    const QString first = QStringLiteral(R"({"main_geometry": "700x920+%1+%2"})").arg(root_->x()).arg(root_->y());
    QCOMPARE(settings_text(), first);

    // The user member is unknown to the program. It must survive the rewriting with its value and
    // its place ahead of the others, and only the geometry of the window being closed may change.
    write_settings(R"({"user": [1, "ü"], "main_geometry": "640x700+30+40", "preview_geometry": "900x700+10+20"})");
    build(true);
    QCOMPARE(root_->size(), QSize(640, 700));
    QCOMPARE(root_->pos(), QPoint(30, 40));
    root_->show();
    PreviewWindow* preview = convert();
    QVERIFY(preview);
    QCOMPARE(preview->size(), QSize(900, 700));
    QCOMPARE(preview->pos(), QPoint(10, 20));
    preview->resize(880, 690);
    preview->move(15, 25);
    QVERIFY(preview->close());
    // Written back as ASCII: the user's non-ASCII text as its escape.
    QCOMPARE(settings_text(),
        QLatin1String(R"({"user": [1, "\u00fc"], "main_geometry": "640x700+30+40", )"
                      R"("preview_geometry": "880x690+15+25"})"));
    // Read at each opening: the next preview takes the geometry just stored.
    QCOMPARE(convert()->size(), QSize(880, 690));

    // Closing the main window with a preview open stores the main window only.
    root_->resize(700, 720);
    QVERIFY(root_->close());
    QVERIFY(settings_text().contains(QStringLiteral(R"("main_geometry": "700x720+)")));
    // Resizing and closing the main window changed its own entry; the open preview went without
    // storing anything, so the geometry stored earlier stands.
    QVERIFY(settings_text().endsWith(QStringLiteral(R"("preview_geometry": "880x690+15+25"})")));
}

void SpriteToolAppTest::unusable_stored_geometry_falls_back_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QSize>("size");
    // Text that is no geometry, a value of another type, broken JSON and a top level that is no
    // object all end at the starting size of 700 x 920, without stopping the window from opening.
    QTest::newRow("malformed text") << QByteArray(R"({"main_geometry": "wide"})") << QSize(700, 920);
    QTest::newRow("not a string") << QByteArray(R"({"main_geometry": 700})") << QSize(700, 920);
    QTest::newRow("not JSON") << QByteArray("{main_geometry") << QSize(700, 920);
    QTest::newRow("top level an array") << QByteArray(R"(["640x600+30+40"])") << QSize(700, 920);
    // A monitor since unplugged: the size holds, and the window comes back on screen.
    QTest::newRow("off every screen") << QByteArray(R"({"main_geometry": "640x700+90000+90000"})") << QSize(640, 700);
}

void SpriteToolAppTest::unusable_stored_geometry_falls_back()
{
    QFETCH(QByteArray, settings);
    QFETCH(QSize, size);
    write_settings(settings);
    build(true);
    QCOMPARE(root_->size(), size);
    // Only the top left corner is tested: on a screen lower than 920 pixels the default window may
    // reach past the bottom edge.
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(root_->pos()));
}

void SpriteToolAppTest::save_records_the_preview_before_asking()
{
    root_->show();
    // Becomes null if the preview is deleted once it has saved; the wait below takes that as
    // finished instead of reading a deleted window.
    QPointer<PreviewWindow> preview = convert();
    QVERIFY(preview);
    dialogs_.save_answers = {dir_.filePath("strip.png")};
    QString at_question;
    // Reads the file at the very moment the save dialog is asked for. Looking after the save would
    // not show whether the geometry was stored before the question or after it.
    dialogs_.when_asked = [&] { at_question = settings_text(); };
    preview->save();
    QTRY_VERIFY_WITH_TIMEOUT(!preview || !preview->saving(), 20000);
    // init() removed the settings file, so the preview's entry is its first member and the size is
    // the default one. The position is left out because the platform may choose it.
    QVERIFY2(at_question.startsWith(QStringLiteral(R"({"preview_geometry": "1000x900+)")), qPrintable(at_question));
}

} // namespace sprite

SPRITE_GUI_TEST(sprite_tool_app_test, sprite::SpriteToolAppTest);
#include "sprite_tool_app_test.moc"
