#pragma once

#include <atomic>
#include <memory>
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

} // namespace sprite
