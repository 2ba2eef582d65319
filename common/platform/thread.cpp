/*
 * Runs a body on a new POSIX thread with a chosen stack size: start moves the body to the heap for
 * runBody, which owns and frees it; join waits once and clears running_, so later joins do
 * nothing.
 */
#include "common/platform/thread.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <new>

namespace topo {

namespace {

// The thread's first function: runs the body it is handed, and frees it.
extern "C" void* runBody(void* body) {
    const std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(body));
    (*work)();
    return nullptr;
}

}  // namespace

void Thread::start(std::function<void()> body, size_t stackBytes) {
    auto work = std::make_unique<std::function<void()>>(std::move(body));
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) throw std::bad_alloc();
    const auto least = static_cast<size_t>(PTHREAD_STACK_MIN);
    int failed = pthread_attr_setstacksize(&attributes, std::max(stackBytes, least));
    if (failed == 0) failed = pthread_create(&id_, &attributes, runBody, work.get());
    pthread_attr_destroy(&attributes);
    if (failed != 0) throw std::bad_alloc();
    // Released only once pthread_create succeeded; on any failure the body is freed as the
    // exception leaves.
    work.release();  // the thread frees it
    running_ = true;
}

void Thread::join() {
    if (!running_) return;
    pthread_join(id_, nullptr);
    running_ = false;
}

}  // namespace topo
