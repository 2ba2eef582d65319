// The threads of a run (the program thread, the standard-input reader), each with a stack of the
// size its work needs rather than the system's default of several megabytes, so that a run fits
// in little memory. A thread that cannot be started is met as memory that ran short.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace topo {

class Thread {
public:
    Thread() = default;
    ~Thread() { join(); }
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts body on a new thread whose stack holds stackBytes (at least the system's least).
    // Throws std::bad_alloc when the system cannot start it (no memory for its stack, or its
    // limit of threads reached); nothing runs then.
    void start(std::function<void()> body, size_t stackBytes);
    // Waits until the thread has ended; nothing when none was started or it was joined.
    void join();
    bool joinable() const { return running_; }

private:
    pthread_t id_{};
    bool running_ = false;
};

}  // namespace topo
