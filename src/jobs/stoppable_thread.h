#pragma once

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace sprite {

// A thread that is asked to stop and then joined when it is destroyed or
// assigned to: std::jthread's contract, for standard libraries that do not
// have it yet. The body gets a flag to poll for the stop request.
class StoppableThread {
public:
    using StopFlag = std::atomic<bool>;

    StoppableThread() = default;
    // Throws std::system_error when no thread can be started.
    template <typename Body> explicit StoppableThread(Body&& body) : stop_(std::make_shared<StopFlag>(false))
    {
        thread_ = std::thread([stop = stop_, body = std::forward<Body>(body)]() mutable { body(*stop); });
    }
    ~StoppableThread() { stop_and_join(); }
    StoppableThread(StoppableThread&& other) noexcept = default;
    StoppableThread& operator=(StoppableThread&& other) noexcept
    {
        stop_and_join();
        stop_ = std::move(other.stop_);
        thread_ = std::move(other.thread_);
        return *this;
    }

    bool joinable() const { return thread_.joinable(); }
    void join() { thread_.join(); }

private:
    void stop_and_join()
    {
        if (!thread_.joinable())
            return;
        *stop_ = true;
        thread_.join();
    }

    std::shared_ptr<StopFlag> stop_;
    std::thread thread_;
};

// Threads that are joined when the group goes: for helpers of one task.
class ThreadGroup {
public:
    ThreadGroup() = default;
    ~ThreadGroup() { join_all(); }
    ThreadGroup(const ThreadGroup&) = delete;
    ThreadGroup& operator=(const ThreadGroup&) = delete;

    // Throws std::system_error when no thread can be started.
    template <typename Body> void start(Body&& body) { threads_.emplace_back(std::forward<Body>(body)); }
    void join_all()
    {
        for (std::thread& thread : threads_)
            if (thread.joinable())
                thread.join();
        threads_.clear();
    }

private:
    std::vector<std::thread> threads_;
};

// Runs `body(i)` for every i below `count` on up to `threads` threads, this
// one included, each taking the next index when done. The first exception
// stops the others at their next index and is rethrown here; without more
// threads to be had, those running do all the work.
template <typename Body> void for_each_index_in_parallel(size_t count, int threads, Body body)
{
    std::atomic<size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_lock;
    const auto work = [&] {
        try {
            for (size_t i = next++; i < count; i = next++)
                body(i);
        } catch (...) { // bad_alloc included
            const std::lock_guard lock(failure_lock);
            failure = std::current_exception();
            next = count;
        }
    };
    {
        ThreadGroup helpers;
        try {
            for (size_t i = 1; i < std::min(count, static_cast<size_t>(std::max(threads, 1))); ++i)
                helpers.start(work);
        } catch (const std::system_error&) { }
        work();
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace sprite
