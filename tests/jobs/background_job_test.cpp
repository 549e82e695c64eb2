#include "jobs/background_job.h"
#include "jobs/job_threads.h"

#include <QPointer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace sprite {

// Work that ignores stop requests while it is held, then stops at its next
// checkpoint: whoever waited for it would hang until it is let go.
struct HeldWork {
    std::atomic<bool> held{true};
    std::atomic<bool> returned{false};

    std::function<int(JobMonitor&)> body(std::shared_ptr<QByteArray> payload)
    {
        return [this, payload](JobMonitor& monitor) {
            while (held)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            returned = true;
            monitor.checkpoint("work", 1, 2);
            return payload->size();
        };
    }
};

class BackgroundJobTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { JobThreads::wait_for_all(); }

    void a_finished_job_delivers_its_result_once()
    {
        QObject owner;
        int delivered = 0;
        std::optional<int> result;
        QPointer job = new BackgroundJob<int>(
            &owner, [](JobMonitor&) { return 42; },
            [&](Outcome<int> outcome) {
                ++delivered;
                result = outcome.result;
            });
        QTRY_COMPARE(delivered, 1);
        QCOMPARE(result, std::optional(42));
        QTRY_VERIFY(job.isNull()); // it deletes itself after delivering
    }

    void destroying_a_running_job_returns_at_once_and_drops_its_end()
    {
        HeldWork work;
        auto payload = std::make_shared<QByteArray>(1 << 20, 'x');
        const std::weak_ptr<QByteArray> watched = payload;
        bool delivered = false;
        bool ended = false;
        {
            QObject owner;
            auto* job = new BackgroundJob<int>(
                &owner, work.body(std::move(payload)), [&](Outcome<int>) { delivered = true; });
            job->on_work_ended([&] { ended = true; });
            delete job; // would hang here if it waited for the held work
            QVERIFY(!work.returned);
            QCOMPARE(JobThreads::running(), 1);
        }
        // The orphaned work still holds what it read until it returns.
        QVERIFY(!watched.expired());
        work.held = false;
        JobThreads::wait_for_all();
        QVERIFY(work.returned);
        QVERIFY(watched.expired());
        QTRY_VERIFY(ended); // told on the GUI thread, job or no job
        QTest::qWait(20);
        QVERIFY(!delivered);
    }

    void a_cancelled_job_ends_as_cancelled()
    {
        HeldWork work;
        QObject owner;
        std::optional<Outcome<int>> outcome;
        auto* job = new BackgroundJob<int>(
            &owner, work.body(std::make_shared<QByteArray>()), [&](Outcome<int> ended) { outcome = std::move(ended); });
        job->cancel(); // returns at once too
        work.held = false;
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(outcome->cancelled);
        QVERIFY(!outcome->result);
        QVERIFY(!outcome->failure);
    }

    void a_failure_reaches_the_end_as_a_failure()
    {
        QObject owner;
        std::optional<Outcome<int>> outcome;
        new BackgroundJob<int>(
            &owner, [](JobMonitor&) -> int { throw std::runtime_error("broken"); },
            [&](Outcome<int> ended) { outcome = std::move(ended); });
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(outcome->failure);
        QVERIFY(!outcome->cancelled);
    }
};

} // namespace sprite

QTEST_GUILESS_MAIN(sprite::BackgroundJobTest)
#include "background_job_test.moc"
