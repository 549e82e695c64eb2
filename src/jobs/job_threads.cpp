// Detached job threads, counted so that the program's end can wait for them.

#include "job_threads.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace sprite {
namespace {

std::mutex count_lock;
std::condition_variable count_changed;
int count = 0;

void add(int change)
{
    const std::lock_guard lock(count_lock);
    count += change;
    count_changed.notify_all();
}

} // namespace

void JobThreads::start(std::function<void()> body)
{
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
    std::unique_lock lock(count_lock);
    count_changed.wait(lock, [] { return count == 0; });
}

int JobThreads::running()
{
    const std::lock_guard lock(count_lock);
    return count;
}

} // namespace sprite
