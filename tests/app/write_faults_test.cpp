#include "app/window_settings.h"
#include "gui_test_registry.h"
#include "preview/fake_preview_host.h"
#include "preview/preview_window.h"
#include "test_programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "support/full_disk.h" // POSIX: the test suite runs on Linux

#include <optional>

namespace sprite {

// Every way this program replaces a file, under every way a write can fail:
// nothing that stood at the target is lost, and where the user is told, the
// message names the file and a reason.
class WriteFaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void a_failed_write_keeps_what_was_there_data();
    void a_failed_write_keeps_what_was_there();

private:
    // Runs one writer against `target`; the message it gave the user, if any.
    std::optional<QString> write_with(const QString& writer, const QString& target);

    std::unique_ptr<test::SmallTmpfs> tmpfs_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QWidget> owner_;
    test::FakePreviewHost host_;
};

namespace {

// Noise compresses badly, so the strip outgrows the size limit of a "full disk".
const QImage& noise()
{
    static const QImage image = test::noise_image(256, 64);
    return image;
}

// The settings file before the write: larger than the size limit, so that its
// rewrite cannot fit either.
QByteArray old_settings()
{
    return R"({"main_geometry": "700x750+1+2", "notes": ")" + QByteArray(8192, 'n') + R"("})";
}

} // namespace

void WriteFaultsTest::initTestCase()
{
    // Room for the old settings file and little more; where no tmpfs can be
    // mounted, a file-size limit stands in for the full disk.
    tmpfs_ = std::make_unique<test::SmallTmpfs>(16 * 1024);
    if (!tmpfs_->active())
        qInfo("no tmpfs could be mounted here; a file-size limit stands in for the full disk");
}

void WriteFaultsTest::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    owner_ = std::make_unique<QWidget>();
    host_.fake_dialogs.boxes.clear();
}

void WriteFaultsTest::cleanup()
{
    owner_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QString& name : QDir(dir_->path()).entryList(QDir::Files))
        QFile::setPermissions(dir_->filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (tmpfs_->active()) {
        QDir full(tmpfs_->path());
        for (const QString& name : full.entryList(QDir::Files))
            full.remove(name);
    }
}

void WriteFaultsTest::a_failed_write_keeps_what_was_there_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("condition");
    for (const char* writer : {"sprite-strip", "Save", "settings"}) {
        for (const char* condition : {"full disk", "read-only file", "folder", "missing folder"})
            QTest::addRow("%s, %s", writer, condition) << QString::fromLatin1(writer) << QString::fromLatin1(condition);
    }
}

void WriteFaultsTest::a_failed_write_keeps_what_was_there()
{
    QFETCH(QString, writer);
    QFETCH(QString, condition);
    const bool settings = writer == QLatin1String("settings");
    const QByteArray old_content = settings ? old_settings() : QByteArray("an earlier strip");

    const bool disk_full = condition == QLatin1String("full disk");
    const QDir folder(disk_full && tmpfs_->active() ? tmpfs_->path() : dir_->path());
    QString target = folder.filePath(settings ? QStringLiteral("app_settings.json") : QStringLiteral("strip.png"));
    if (condition == QLatin1String("folder")) {
        QVERIFY(folder.mkpath(target));
    } else if (condition == QLatin1String("missing folder")) {
        target = folder.filePath(QStringLiteral("missing/") + QFileInfo(target).fileName());
    } else {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(old_content);
        old.close();
        if (condition == QLatin1String("read-only file"))
            QVERIFY(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    }

    if (writer == QLatin1String("sprite-strip"))
        QVERIFY(noise().save(dir_->filePath(QStringLiteral("sheet.png"))));
    std::optional<test::FileSizeLimit> full_disk;
    if (disk_full && !tmpfs_->active()) {
        full_disk.emplace(4096); // inherited by sprite-strip, with its ignored signal
        QVERIFY(full_disk->active());
    }
    const std::optional<QString> message = write_with(writer, target);
    full_disk.reset();

    // Nothing lost, nothing left behind.
    if (condition == QLatin1String("folder")) {
        QVERIFY(QFileInfo(target).isDir());
    } else if (condition == QLatin1String("missing folder")) {
        QVERIFY(!QFileInfo::exists(QFileInfo(target).path()));
    } else {
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), old_content);
    }
    QStringList left = folder.entryList(QDir::Files);
    left.removeAll(QStringLiteral("sheet.png"));
    left.removeAll(QFileInfo(target).fileName());
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u' ')));

    // The settings file is rewritten silently; the strip writers say why.
    if (settings) {
        QVERIFY(!message);
        return;
    }
    QVERIFY(message);
    QVERIFY2(message->contains(target), qPrintable(*message));
    const QString after_path = message->mid(message->indexOf(target) + target.size());
    QVERIFY2(after_path.size() > 3, qPrintable(*message)); // ": " and a reason
    QVERIFY2(!message->contains(QLatin1String("Unknown error")), qPrintable(*message));
    if (disk_full && tmpfs_->active())
        QVERIFY2(message->contains(QLatin1String("No space left on device")), qPrintable(*message));
}

std::optional<QString> WriteFaultsTest::write_with(const QString& writer, const QString& target)
{
    if (writer == QLatin1String("sprite-strip")) {
        QProcess process;
        process.start(QStringLiteral(SPRITE_STRIP_PATH),
            {"-q", "-r", "1", "-c", "4", "-o", target, dir_->filePath(QStringLiteral("sheet.png"))});
        process.waitForFinished(60000);
        if (process.exitCode() != 1)
            return QStringLiteral("exit code %1, not 1").arg(process.exitCode());
        return QString::fromLocal8Bit(process.readAllStandardError());
    }
    if (writer == QLatin1String("Save")) {
        // One frame of noise: Save encodes the strip from the frames.
        ConvertedSheet sheet = test::sheet_of({Qt::red}, noise().size());
        sheet.result.strip_img = noise();
        sheet.result.frames = {noise()};
        QPointer<PreviewWindow> window = new PreviewWindow(owner_.get(), host_, std::move(sheet));
        window->show();
        host_.fake_dialogs.save_answers = {target};
        window->save();
        if (!QTest::qWaitFor([&] { return !window || !window->saving(); }, 20000))
            return QStringLiteral("the save did not end");
        if (!window || !window->isVisible())
            return QStringLiteral("the window closed after a failed save");
        const auto& boxes = host_.fake_dialogs.boxes;
        if (boxes.size() != 1 || boxes.front().kind != QLatin1String("error"))
            return QStringLiteral("not one error box");
        return boxes.front().text;
    }
    WindowSettings(target).store_geometry("main_geometry", QStringLiteral("800x760+10+20"));
    return std::nullopt;
}

} // namespace sprite

SPRITE_GUI_TEST(write_faults_test, sprite::WriteFaultsTest);
#include "write_faults_test.moc"
