/*
 * Drives a StripDocument directly and judges it by its signals, return values and state. Qt Test
 * runs init before each test and cleanup after it, so a test starts from a freshly converted 2 x 2
 * sheet, while the fake host lives on in the test object. The document reaches that fake through
 * callbacks, which lets a test change the trim flag or the converter after construction.
 * Conversions run on other threads and report back through the event loop, so results are awaited
 * with QTRY macros.
 */
#include "fake_preview_host.h"
#include "gui_test_registry.h"
#include "slow_converter.h"

#include "preview/strip_document.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace sprite {

// The document alone, with no window: what it converts, when, and what its
// views hear.
class StripDocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void a_mode_change_converts_once_and_tells_once();
    void the_trim_flag_is_read_at_each_conversion();
    void a_pick_replaces_a_running_job_without_waiting();
    void timing_is_the_documents();

private:
    StripDocument::Host host();

    QTemporaryDir dir_;
    test::FakePreviewHost fake_;
    std::unique_ptr<StripDocument> document_;
};

void StripDocumentTest::init()
{
    // 2 x 2 frames of 4 x 4: red, blue, green, white.
    QImage sheet(8, 8, QImage::Format_ARGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0), qRgb(255, 255, 255)};
    // Integer division picks the quadrant: sheet pixel (5, 1) gives 0 * 2 + 1, the blue entry.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            sheet.setPixel(x, y, colours[(y / 4) * 2 + x / 4]);
    const QString path = dir_.filePath("walk.png");
    QVERIFY(sheet.save(path));
    const ConversionParameters parameters{path, 2, 2, std::nullopt};
    JobMonitor monitor;
    ProcessResult result = convert_sheet(parameters, {}, QImage(), monitor);
    document_ = std::make_unique<StripDocument>(ConvertedSheet{std::move(result), parameters}, host());
    // The fake outlives a single test, so its counts would otherwise carry over into the next one.
    fake_.reads->store(0);
    fake_.trim_reads = 0;
}

void StripDocumentTest::cleanup()
{
    // Dropping the document first leaves only jobs already under way to wait for; none then runs
    // on into the next init.
    document_.reset();
    JobThreads::wait_for_all();
}

StripDocument::Host StripDocumentTest::host()
{
    // Both lambdas look at fake_ when called, so a converter assigned after init still takes
    // effect.
    return {.trim_padding = [this] { return fake_.trim_padding(); }, .converter = [this] { return fake_.convert; }};
}

void StripDocumentTest::a_mode_change_converts_once_and_tells_once()
{
    QSignalSpy results(document_.get(), &StripDocument::resultChanged);
    QSignalSpy choices(document_.get(), &StripDocument::transparencyChanged);
    QSignalSpy busy(document_.get(), &StripDocument::busyChanged);
    document_->set_mode(TransparencyMode::brightness);
    QCOMPARE(choices.count(), 1);
    QVERIFY(document_->busy());
    QTRY_COMPARE(results.count(), 1);
    QCOMPARE(busy.count(), 2); // on, then off
    QCOMPARE(busy.at(1).at(0).toBool(), false);
    // Keeps the event loop turning, so that a second result, if one were coming, would be counted
    // below.
    QTest::qWait(20);
    QCOMPARE(results.count(), 1);
    QCOMPARE(document_->effective_settings().mode, TransparencyMode::brightness);
    // White (luma 255) is gone under Brightness; the result is the document's.
    QCOMPARE(qAlpha(document_->state().current_img.pixel(13, 1)), 0);
    QCOMPARE(document_->frames().size(), size_t(4));
    // The strip lays the frames side by side, 4 pixels each: strip x 13 is x 1 of frame 3.
    QCOMPARE(qAlpha(document_->frames()[3].pixel(1, 1)), 0);
}

void StripDocumentTest::the_trim_flag_is_read_at_each_conversion()
{
    QSignalSpy results(document_.get(), &StripDocument::resultChanged);
    fake_.trim = true;
    document_->set_mode(TransparencyMode::darkness);
    // The first result must be in before the next mode is set, or the second job would replace the
    // first and only one result would arrive.
    QTRY_COMPARE(results.count(), 1);
    fake_.trim = false;
    document_->set_mode(TransparencyMode::none);
    QTRY_COMPARE(results.count(), 2);
    QCOMPARE(fake_.trim_reads, 2);
}

void StripDocumentTest::a_pick_replaces_a_running_job_without_waiting()
{
    test::SlowRuns runs;
    // The converter keeps a reference to runs, which must therefore outlive both jobs.
    fake_.convert = test::slow_converter(runs, 20);
    QSignalSpy results(document_.get(), &StripDocument::resultChanged);
    runs.held = true;
    document_->set_mode(TransparencyMode::darkness);
    // Once started is 1 the job sits in the held loop, before its first checkpoint, so it cannot
    // notice a stop request yet.
    QTRY_COMPARE(runs.started.load(), 1);
    // The pick returns while the first job is held, neither stopped nor waited for.
    const std::optional<Rgb> picked = document_->pick_key(QPoint(5, 1)); // the blue frame
    QCOMPARE(picked, std::optional(Rgb{0, 0, 255}));
    QCOMPARE(runs.stopped.load(), 0);
    QVERIFY(document_->busy());
    QCOMPARE(document_->transparency().trans_mode, TransparencyMode::color);
    QVERIFY(document_->transparency().color_selected);
    // Frees both jobs: the first throws at its next checkpoint and counts as stopped, the second
    // goes through its 20 steps and converts.
    runs.held = false;
    QTRY_COMPARE(runs.stopped.load(), 1);
    QTRY_COMPARE(results.count(), 1);
    QVERIFY(!document_->busy());
    // The blue frame is keyed out; only the newest job's result arrived.
    QCOMPARE(qAlpha(document_->state().current_img.pixel(5, 1)), 0);
    QCOMPARE(qAlpha(document_->state().current_img.pixel(1, 1)), 255);
    // Off the frames nothing is picked and nothing changes.
    QCOMPARE(document_->pick_key(QPoint(100, 100)), std::nullopt);
    // The strip is only 16 x 4, so (100, 100) misses it and no job may start.
    QVERIFY(!document_->busy());
}

void StripDocumentTest::timing_is_the_documents()
{
    QSignalSpy changes(document_.get(), &StripDocument::timingChanged);
    QCOMPARE(document_->timing(), FrameTiming());
    document_->set_timing(FrameTiming(24, false));
    // Setting an equal timing again must emit nothing, hence one signal for two calls.
    document_->set_timing(FrameTiming(24, false));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(document_->timing().fps(), 24);
    QVERIFY(!document_->timing().loop());
}

} // namespace sprite

SPRITE_GUI_TEST(strip_document_test, sprite::StripDocumentTest);
#include "strip_document_test.moc"
