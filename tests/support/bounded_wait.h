// Waits with a bound, for the tests that run the program on a thread or wait for what another
// thread does: a test waits for an event (a flag, a count, what the screen shows) up to a limit,
// and on expiry unblocks whatever waits (a stop request, the end of the input), joins it and
// fails, naming what did not happen, instead of hanging the suite.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "common/runtime/runtime.h"

namespace topo::testing {

// How long a test waits for an event before it gives up: the events come within a second, a
// few seconds in the sanitizer build on a loaded machine; well inside the limit that ctest
// gives each test (CMakeLists.txt), so that the test fails with its own message.
inline constexpr std::chrono::milliseconds kEventLimit = std::chrono::seconds(30);

// Looks at holds every millisecond until it holds, for at most limit; whether it held.
inline bool waitUntil(const std::function<bool()>& holds,
                      std::chrono::milliseconds limit = kEventLimit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > end) return holds();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Work on a thread of its own (the program thread, or a key wait), which the test ends with a
// bound: end() waits for the work to return; when it has not returned within the limit, unblock
// is called (a stop request, the end of the input: whatever makes the work return) and the
// thread joined. A run that stops for good (RunStopped) is a return of the work, told by
// stopped(). Leaving the scope without end() unblocks the work at once and joins it.
class BoundedThread {
public:
    BoundedThread(std::function<void()> work, std::function<void()> unblock)
        : unblock_(std::move(unblock)), thread_([this, work = std::move(work)] {
              bool stopped = false;
              try {
                  work();
              } catch (const RunStopped&) {
                  stopped = true;
              }
              std::lock_guard lock(mutex_);
              done_ = true;
              stopped_ = stopped;
              returned_.notify_all();
          }) {}
    ~BoundedThread() {
        if (!thread_.joinable()) return;
        if (!done()) unblock_();
        thread_.join();
    }
    BoundedThread(const BoundedThread&) = delete;
    BoundedThread& operator=(const BoundedThread&) = delete;

    // Whether the work has returned, and whether it returned by the run stopping for good.
    bool done() const {
        std::lock_guard lock(mutex_);
        return done_;
    }
    bool stopped() const {
        std::lock_guard lock(mutex_);
        return stopped_;
    }

    // Waits up to limit for the work to return, then joins the thread, unblocking the work
    // first when it has not returned: whether it returned by itself within the limit.
    [[nodiscard]] bool end(std::chrono::milliseconds limit = kEventLimit) {
        if (!thread_.joinable()) return true;
        bool returned = false;
        {
            std::unique_lock lock(mutex_);
            returned = returned_.wait_for(lock, limit, [this] { return done_; });
        }
        if (!returned) unblock_();
        thread_.join();
        return returned;
    }

private:
    std::function<void()> unblock_;
    mutable std::mutex mutex_;
    std::condition_variable returned_;
    bool done_ = false;     ///< guarded by mutex_
    bool stopped_ = false;  ///< guarded by mutex_
    std::thread thread_;    ///< last: it starts once the members it uses are made
};

}  // namespace topo::testing
