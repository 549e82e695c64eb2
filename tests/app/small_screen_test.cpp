/*
 * Opens the main window and a preview on a 1366 x 768 screen and checks that both lie inside it
 * and that no button, label or line edit gets less room than its minimum size hint. init()
 * prepares only the settings file and the log, so each test builds root_ and app_ itself, after
 * storing whatever geometry the windows should start from. convert() then works the real path
 * entry and preview button to obtain a preview, and clipped() measures the controls of one window
 * at a time.
 */
#include "gui_test_registry.h"
#include "platform/fake_dialogs.h"
#include "temporary_working_directory.h"

#include "app/root_window.h"
#include "app/sprite_tool_app.h"
#include "platform/error_log.h"
#include "preview/preview_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace sprite {

// Run on a laptop's screen, 1366 x 768: the windows open within it, and
// made small they keep every control's text whole.
class SmallScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void windows_open_within_the_screen_data();
    void windows_open_within_the_screen();
    void the_minimum_size_keeps_every_text_whole();

private:
    PreviewWindow* convert();
    // The controls whose text is cut short: narrower or lower than their text needs.
    static QStringList clipped(QWidget& window);
    static void write_settings(const QByteArray& text);

    QTemporaryDir dir_;
    test::TemporaryWorkingDirectory working_;
    test::FakeDialogs dialogs_;
    std::unique_ptr<RootWindow> root_;
    // Declared after root_ and dialogs_, which it was given, so it is also destroyed before them.
    std::unique_ptr<SpriteToolApp> app_;
};

void SmallScreenTest::init()
{
    // The name is relative, so this acts in the temporary working directory; a stored geometry
    // from the row before would otherwise set the next row's start.
    QFile::remove(QStringLiteral("app_settings.json"));
    ErrorLog::install(dir_.filePath("error.log"));
}

void SmallScreenTest::cleanup()
{
    // The app holds a plain pointer to root_, so it has to go first.
    app_.reset();
    root_.reset();
}

void SmallScreenTest::write_settings(const QByteArray& text)
{
    QVERIFY(test::write_settings_file(text));
}

// Gives nullptr when the sheet cannot be saved, the conversion outlasts ten seconds or no preview
// came of it, so callers check the result first.
PreviewWindow* SmallScreenTest::convert()
{
    QImage sheet(256, 64, QImage::Format_ARGB32);
    sheet.fill(Qt::darkGreen);
    const QString path = dir_.filePath("walk.png");
    if (!sheet.save(path))
        return nullptr;
    root_->findChild<QLineEdit*>(QStringLiteral("entry_path"))->setText(path);
    root_->findChild<QPushButton*>(QStringLiteral("btn_preview"))->click();
    if (!QTest::qWaitFor([this] { return !app_->converting(); }, 10000))
        return nullptr;
    const QList<PreviewWindow*> all = root_->findChildren<PreviewWindow*>();
    return all.isEmpty() ? nullptr : all.back();
}

QStringList SmallScreenTest::clipped(QWidget& window)
{
    QStringList cut;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // Previews are children of the main window, so the search from root_ reaches into them
        // too; a control in another window is left to that window's own call. Hidden controls have
        // no layout worth measuring.
        if (widget->window() != &window || !widget->isVisibleTo(&window))
            continue;
        const bool text = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget);
        if (!text && !qobject_cast<QLineEdit*>(widget))
            continue;
        // For buttons and labels the hint grows with the text; for a line edit it does not depend
        // on what was typed, so a long path is no failure.
        const QSize needed = widget->minimumSizeHint();
        if (widget->width() < needed.width() || widget->height() < needed.height())
            cut << QStringLiteral("%1 %2x%3 < %4x%5")
                       .arg(widget->objectName())
                       .arg(widget->width())
                       .arg(widget->height())
                       .arg(needed.width())
                       .arg(needed.height());
    }
    return cut;
}

void SmallScreenTest::windows_open_within_the_screen_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::newRow("defaults") << QByteArray("{}");
    // The text reads width x height + x + y. Here 1800 x 1100 exceeds 1366 x 768 both ways, so
    // moving the window is not enough: it has to shrink.
    QTest::newRow("stored larger than the screen")
        << QByteArray(R"({"main_geometry": "1800x1100+10+10", "preview_geometry": "1700x1000+40+40"})");
    // Stored on a second monitor, since unplugged, or half off this one.
    QTest::newRow("off the screen") << QByteArray(
        R"({"main_geometry": "640x600+3000+200", "preview_geometry": "900x700+1000+-300"})");
}

void SmallScreenTest::windows_open_within_the_screen()
{
    QFETCH(QByteArray, settings);
    write_settings(settings);
    root_ = std::make_unique<RootWindow>();
    // Built without drop support, the window carries one more label, the notice, and so has more
    // to fit in.
    app_ = std::make_unique<SpriteToolApp>(root_.get(), dialogs_, false);
    root_->show();
    QVERIFY(QTest::qWaitForWindowExposed(root_.get()));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The figures below mean something only on this screen size, so any other screen stops the
    // test here.
    QCOMPARE(screen.size(), QSize(1366, 768));
    QVERIFY2(screen.contains(root_->frameGeometry()),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(root_->frameGeometry().x())
                       .arg(root_->frameGeometry().y())
                       .arg(root_->frameGeometry().width())
                       .arg(root_->frameGeometry().height())));
    PreviewWindow* preview = convert();
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    QVERIFY(screen.contains(preview->frameGeometry()));
    // Save, the window's last row, is on the screen.
    auto* save = preview->findChild<QPushButton*>(QStringLiteral("btn_save"));
    QVERIFY(screen.contains(QRect(save->mapToGlobal(QPoint(0, 0)), save->size())));
    QVERIFY2(clipped(*root_).isEmpty(), qPrintable(clipped(*root_).join(u'\n')));
    QVERIFY2(clipped(*preview).isEmpty(), qPrintable(clipped(*preview).join(u'\n')));
}

void SmallScreenTest::the_minimum_size_keeps_every_text_whole()
{
    root_ = std::make_unique<RootWindow>();
    app_ = std::make_unique<SpriteToolApp>(root_.get(), dialogs_, false);
    root_->show();
    PreviewWindow* preview = convert();
    QVERIFY(preview);
    for (QWidget* window : {static_cast<QWidget*>(root_.get()), static_cast<QWidget*>(preview)}) {
        // Qt holds a resize to the window's minimum, so asking for too little brings the window to
        // its smallest size. The check on 300 and 200 below proves that the request really was too
        // small in one direction at least.
        window->resize(300, 200);
        QTest::qWait(50);
        QVERIFY(window->width() >= window->minimumWidth() && window->height() >= window->minimumHeight());
        QVERIFY(window->minimumWidth() > 300 || window->minimumHeight() > 200);
        QVERIFY2(clipped(*window).isEmpty(), qPrintable(clipped(*window).join(u'\n')));
        // And it still fits the screen.
        QVERIFY(window->minimumSize().boundedTo(QSize(1366, 740)) == window->minimumSize());
    }
    // The animation keeps a room of its own.
    QVERIFY(preview->findChild<QWidget*>(QStringLiteral("anim_room"))->height() >= 140);
}

} // namespace sprite

SPRITE_GUI_TEST(small_screen_test, sprite::SmallScreenTest);
#include "small_screen_test.moc"
