#include "jobs/background_job.h"
#include "jobs/job_threads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace sprite::background_job {
namespace {

// Jobs deliver through an event loop: one for each test.
class BackgroundJobTest : public ::testing::Test {
protected:
    void TearDown() override { JobThreads::wait_for_all(); }

    // Runs the event loop until `done` holds, for at most 10 s.
    static bool events_until(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(10000);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        return done();
    }

    int argc_ = 1;
    char name_[16] = "jobs";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_{argc_, argv_};
};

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
            return static_cast<int>(payload->size());
        };
    }
};

TEST_F(BackgroundJobTest, AFinishedJobDeliversItsResultOnce)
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
    ASSERT_TRUE(events_until([&] { return delivered == 1 && job.isNull(); })); // it deletes itself after
    EXPECT_EQ(result, std::optional(42));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 1);
}

TEST_F(BackgroundJobTest, DestroyingARunningJobReturnsAtOnceAndDropsItsEnd)
{
    HeldWork work;
    auto payload = std::make_shared<QByteArray>(1 << 20, 'x');
    const std::weak_ptr<QByteArray> watched = payload;
    bool delivered = false;
    bool ended = false;
    {
        QObject owner;
        auto* job
            = new BackgroundJob<int>(&owner, work.body(std::move(payload)), [&](Outcome<int>) { delivered = true; });
        job->on_work_ended([&] { ended = true; });
        delete job; // would hang here if it waited for the held work
        EXPECT_FALSE(work.returned);
        EXPECT_EQ(JobThreads::running(), 1);
    }
    // The orphaned work still holds what it read until it returns.
    EXPECT_FALSE(watched.expired());
    work.held = false;
    JobThreads::wait_for_all();
    EXPECT_TRUE(work.returned);
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(events_until([&] { return ended; })); // told on the GUI thread, job or no job
    EXPECT_FALSE(delivered);
}

TEST_F(BackgroundJobTest, ACancelledJobEndsAsCancelled)
{
    HeldWork work;
    QObject owner;
    std::optional<Outcome<int>> outcome;
    auto* job = new BackgroundJob<int>(
        &owner, work.body(std::make_shared<QByteArray>()), [&](Outcome<int> ended) { outcome = std::move(ended); });
    job->cancel(); // returns at once too
    work.held = false;
    ASSERT_TRUE(events_until([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->cancelled);
    EXPECT_FALSE(outcome->result);
    EXPECT_FALSE(outcome->failure);
}

TEST_F(BackgroundJobTest, AFailureReachesTheEndAsAFailure)
{
    QObject owner;
    std::optional<Outcome<int>> outcome;
    new BackgroundJob<int>(
        &owner, [](JobMonitor&) -> int { throw std::runtime_error("broken"); },
        [&](Outcome<int> ended) { outcome = std::move(ended); });
    ASSERT_TRUE(events_until([&] { return outcome.has_value(); }));
    EXPECT_TRUE(outcome->failure);
    EXPECT_FALSE(outcome->cancelled);
}

} // namespace
} // namespace sprite::background_job
