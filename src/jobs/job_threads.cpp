// Detached job threads, counted so that the program's end can wait for them.

#include "job_threads.h"

#include <QCoreApplication>
#include <QPointer>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace sprite {
namespace {

// Never destroyed: a thread still ending as the program exits may touch it.
struct Count {
    std::mutex lock;
    std::condition_variable changed;
    int running = 0;
};

Count& threads()
{
    static Count* const count = new Count;
    return *count;
}

void add(int change)
{
    Count& count = threads();
    const std::lock_guard lock(count.lock);
    count.running += change;
    count.changed.notify_all();
}

// No job thread outlives the application object it posts its ends to: the
// application's end waits for them, whatever main does after.
void wait_at_the_application_end()
{
    // Jobs start on the GUI thread, as the application objects come and go.
    static QPointer<QCoreApplication> registered_for;
    QCoreApplication* const app = QCoreApplication::instance();
    if (!app || registered_for == app)
        return;
    registered_for = app;
    qAddPostRoutine(JobThreads::wait_for_all);
}

} // namespace

void JobThreads::start(std::function<void()> body)
{
    wait_at_the_application_end();
    add(1);
    try {
        std::thread([body = std::move(body)]() mutable {
            {
                // Whatever the body holds goes before the count does.
                const std::function<void()> run = std::move(body);
                run();
            }
            add(-1);
        }).detach();
    } catch (const std::system_error&) {
        add(-1);
        throw;
    }
}

void JobThreads::wait_for_all()
{
    Count& count = threads();
    std::unique_lock lock(count.lock);
    count.changed.wait(lock, [&count] { return count.running == 0; });
}

int JobThreads::running()
{
    Count& count = threads();
    const std::lock_guard lock(count.lock);
    return count.running;
}

} // namespace sprite
