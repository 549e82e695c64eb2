/*
 * Checks how window geometries are read from and stored to a JSON settings file, on real files in
 * a temporary folder. A test puts bytes at file_ with write(), calls geometry() or
 * store_geometry() on a WindowSettings for that path, and compares the result or the bytes that
 * content() reads back. The comparison is byte for byte, so spacing and member order count too.
 * The path is shared by the tests, and init() clears it before each one, so they do not depend on
 * their order.
 */
#include "app/window_settings.h"
#include "gui_test_registry.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace sprite {

// One test per situation of the settings file, for opening (reading) and
// closing (storing) alike.
class WindowSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void no_file();
    // Qt Test pairs this with damaged_file() by the _data suffix and runs that test once per row.
    void damaged_file_data();
    void damaged_file();
    void key_written_in_its_place_or_appended();
    void value_not_a_string_is_not_a_geometry();
    void read_only_file_stays_as_it_was();
    void unwritable_place_is_ignored();
    void other_members_survive_with_their_values();
    void rewrite_replaces_the_file_whole();
    void nesting_too_deep_is_damage();

private:
    void write(const QByteArray& content) const;
    QByteArray content() const;

    // Lives as long as the test object, not one test, so files left in it stay there until init()
    // or a test removes them.
    QTemporaryDir dir_;
    QString file_;
};

// Qt Test calls this before each test function and each data row. Permissions come back first,
// because a test that stopped midway can leave a file its owner may not write, which some
// platforms refuse to delete. With no file there, both calls merely return false.
void WindowSettingsTest::init()
{
    file_ = dir_.filePath(QStringLiteral("app_settings.json"));
    QFile::setPermissions(file_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(file_);
}

// Opening with WriteOnly truncates, so a second call in one test replaces the earlier content. A
// failed QVERIFY marks the test as failed but returns only from this helper; the calling test runs
// on.
void WindowSettingsTest::write(const QByteArray& content) const
{
    QFile file(file_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray WindowSettingsTest::content() const
{
    QFile file(file_);
    // The marker keeps a file that cannot be opened apart from an empty one in a failed
    // comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void WindowSettingsTest::no_file()
{
    const WindowSettings settings(file_);
    QCOMPARE(settings.geometry("main_geometry"), std::nullopt);
    settings.store_geometry("main_geometry", QStringLiteral("700x750+240+96"));
    QCOMPARE(content(), QByteArray(R"({"main_geometry": "700x750+240+96"})"));
    // The same object, built before the file existed, must give the value just stored.
    QCOMPARE(settings.geometry("main_geometry"), QStringLiteral("700x750+240+96"));
}

void WindowSettingsTest::damaged_file_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not JSON") << QByteArray("{\"main_geometry\": ");
    QTest::newRow("empty") << QByteArray();
    // The byte 0xff occurs nowhere in valid UTF-8; the JSON around it is well formed.
    QTest::newRow("not UTF-8") << QByteArray("{\"main_geometry\": \"\xff\"}");
    // No member of anyone's can live in these: nothing is lost by replacing them.
    QTest::newRow("top level an array") << QByteArray(R"(["main_geometry", "700x750"])");
    QTest::newRow("top level a number") << QByteArray("3");
    // A valid object, but over 1 MiB: not parsed, at a start or a close.
    QTest::newRow("over 1 MiB") << QByteArray(R"({"main_geometry": "700x750+1+2", "pad": ")") + QByteArray(1 << 20, 'x')
            + QByteArray(R"("})");
}

void WindowSettingsTest::damaged_file()
{
    QFETCH(QByteArray, content);
    write(content);
    const WindowSettings settings(file_);
    // An ignored message that does not arrive fails the test, so this checks the warning and its
    // byte count. It must be set up before the calls that print. Only the padded row gets here:
    // its run of x alone is 1 << 20 bytes, and the JSON around it takes it over.
    if (content.size() > (1 << 20))
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(QStringLiteral("%1 bytes, more than a settings file holds").arg(content.size())));
    QCOMPARE(settings.geometry("main_geometry"), std::nullopt);
    // Stores under another key than the damaged content uses, so a main_geometry carried over from
    // the old bytes would show.
    settings.store_geometry("preview_geometry", QStringLiteral("1000x900+5+6"));
    // The fetched local named content hides the method, hence this->.
    QCOMPARE(this->content(), QByteArray(R"({"preview_geometry": "1000x900+5+6"})"));
}

void WindowSettingsTest::key_written_in_its_place_or_appended()
{
    write(R"({"main_geometry": "700x750+1+2", "preview_geometry": "1000x900+3+4"})");
    const WindowSettings settings(file_);
    QCOMPARE(settings.geometry("preview_geometry"), QStringLiteral("1000x900+3+4"));
    settings.store_geometry("main_geometry", QStringLiteral("800x760+10+20"));
    QCOMPARE(content(), QByteArray(R"({"main_geometry": "800x760+10+20", "preview_geometry": "1000x900+3+4"})"));

    // The file changes behind the settings object. The next store must build on what is on disk
    // now: user stays, and the geometries from the first half do not come back.
    write(R"({"user": 1})");
    settings.store_geometry("preview_geometry", QStringLiteral("900x700+0+0"));
    QCOMPARE(content(), QByteArray(R"({"user": 1, "preview_geometry": "900x700+0+0"})"));
}

void WindowSettingsTest::value_not_a_string_is_not_a_geometry()
{
    write(R"({"main_geometry": 700, "preview_geometry": ["1000x900"]})");
    const WindowSettings settings(file_);
    QCOMPARE(settings.geometry("main_geometry"), std::nullopt);
    QCOMPARE(settings.geometry("preview_geometry"), std::nullopt);
}

void WindowSettingsTest::read_only_file_stays_as_it_was()
{
    const QByteArray stored = R"({"main_geometry": "700x750+1+2"})";
    write(stored);
    QVERIFY(QFile::setPermissions(file_, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const WindowSettings settings(file_);
    QCOMPARE(settings.geometry("main_geometry"), QStringLiteral("700x750+1+2"));
    // On POSIX a rename over a file needs write permission on the folder, not on the file, so
    // replacing it could succeed here. The store has to respect the file's own permissions.
    settings.store_geometry("main_geometry", QStringLiteral("800x760+10+20"));
    QCOMPARE(content(), stored);
    const auto write_bits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QVERIFY(!(QFile::permissions(file_) & write_bits));
    // One we may write but not read may hold the user's members: kept too.
    QVERIFY(QFile::setPermissions(file_, QFileDevice::WriteOwner));
    settings.store_geometry("main_geometry", QStringLiteral("800x760+10+20"));
    // Reading must be allowed again before content() can open the file.
    QVERIFY(QFile::setPermissions(file_, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(content(), stored);
}

void WindowSettingsTest::unwritable_place_is_ignored()
{
    const WindowSettings settings(dir_.filePath(QStringLiteral("no such folder/app_settings.json")));
    settings.store_geometry("main_geometry", QStringLiteral("800x760+10+20")); // no throw, no crash
    QCOMPARE(settings.geometry("main_geometry"), std::nullopt);
}

void WindowSettingsTest::other_members_survive_with_their_values()
{
    write("{\"notes\": \"ス\\u30d7\", \"n\": [1.5, {\"deep\": null}], \"main_geometry\": \"1x1\", \"ok\": true}");
    const WindowSettings settings(file_);
    settings.store_geometry("main_geometry", QStringLiteral("800x760+10+20"));
    QCOMPARE(content(),
        QByteArray(R"({"notes": "\u30b9\u30d7", "n": [1.5, {"deep": null}], )"
                   R"("main_geometry": "800x760+10+20", "ok": true})"));
}

void WindowSettingsTest::rewrite_replaces_the_file_whole()
{
    const QByteArray stored = R"({"main_geometry": "700x750+1+2"})";
    write(stored);
    // A reader holding the old file still sees it whole: the new one took its
    // name, it was not rewritten in place.
    QFile old(file_);
    QVERIFY(old.open(QIODevice::ReadOnly));
    WindowSettings(file_).store_geometry("main_geometry", QStringLiteral("800x760+10+20"));
    // Nothing was read through this handle before the store, so these bytes come from the file as
    // it is after the replacement.
    QCOMPARE(old.readAll(), stored);
    QCOMPARE(content(), QByteArray(R"({"main_geometry": "800x760+10+20"})"));
}

void WindowSettingsTest::nesting_too_deep_is_damage()
{
    // The brackets balance, so the text is well-formed JSON and its depth alone makes it count as
    // damage.
    write("{\"deep\": " + QByteArray(5000, '[') + QByteArray(5000, ']') + "}");
    const WindowSettings settings(file_);
    QCOMPARE(settings.geometry("main_geometry"), std::nullopt);
    settings.store_geometry("main_geometry", QStringLiteral("800x760+10+20"));
    QCOMPARE(content(), QByteArray(R"({"main_geometry": "800x760+10+20"})"));
    // Strings may hold brackets of any number.
    write("{\"s\": \"" + QByteArray(5000, '[') + "\", \"main_geometry\": \"1x2\"}");
    QCOMPARE(settings.geometry("main_geometry"), QStringLiteral("1x2"));
}

} // namespace sprite

SPRITE_GUI_TEST_GUILESS(window_settings_test, sprite::WindowSettingsTest);
#include "window_settings_test.moc"
