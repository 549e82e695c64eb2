#pragma once

#include <functional>

namespace sprite {

// The threads of background jobs, which run detached so that nobody waits
// for a job that was let go; the program's end waits for them all, so that
// no job outlives main.
class JobThreads {
public:
    JobThreads() = delete;

    // Runs `body` on a thread of its own, counted until it returns. Throws
    // std::system_error when no thread can be started.
    static void start(std::function<void()> body);
    // Returns once every thread started has returned.
    static void wait_for_all();
    static int running();
};

} // namespace sprite
