/*
 * Carries the step model's flags: raise records a step's first error, the request methods set
 * atomic flags from any thread, and settle, reached from boundary while pending_ is set, honours
 * pause and stop before showing the error dialog. Stopping for good throws RunStopped.
 */
#include "common/runtime/runtime.h"

#include <chrono>
#include <new>
#include <thread>

#include "common/runtime/errors.h"

namespace topo {

namespace {

// Waits poll: while paused, and between two looks at the key buffer.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

}  // namespace

void Runtime::raise(int n) {
    if (error_ != 0) return;
    // Example: raise(0) and raise(-3) both record 5; a second raise in the same step is ignored
    // until settle clears error_.
    error_ = n <= 0 ? err::kIllegalFunctionCall : n;
    anyRaised_ = true;
    pending_.store(true, std::memory_order_release);
}

void Runtime::requestStop() {
    stop_.store(true, std::memory_order_release);
    pending_.store(true, std::memory_order_release);
}

void Runtime::interrupt(int signal) {
    int none = 0;
    // Keeps only the first signal, and none once a stop was already requested.
    if (!stopRequested()) signal_.compare_exchange_strong(none, signal, std::memory_order_acq_rel);
    requestStop();
}

void Runtime::requestPause() {
    pause_.store(true, std::memory_order_release);
    pending_.store(true, std::memory_order_release);
}

void Runtime::stopForGood() {
    stop_.store(true, std::memory_order_release);
    throw RunStopped{};
}

void Runtime::honourRequests() {
    while (pauseRequested() || stopRequested()) {
        if (stopRequested()) {
            heldAtPause_.store(false, std::memory_order_release);
            stopForGood();
        }
        heldAtPause_.store(true, std::memory_order_release);
        std::this_thread::sleep_for(kPollInterval);
    }
    heldAtPause_.store(false, std::memory_order_release);
}

void Runtime::settle(int s) {
    // Cleared before the requests are honoured, so a request made from another thread during
    // settle sets it again and is seen at a later boundary.
    pending_.store(false, std::memory_order_release);
    honourRequests();
    if (error_ == 0) return;
    const int n = error_;
    if (beforeDialog_) beforeDialog_();
    // No ends the run; Yes clears the error so the next step starts clean.
    if (!dialogs_.yesNo(errorCaption(n), errorText(n, s))) stopForGood();
    error_ = 0;
}

std::string Runtime::errorCaption(int n) {
    return "Unhandled Error #" + std::to_string(n);
}

std::string Runtime::errorText(int n, int s) {
    std::string text = "Line: " + std::to_string(s) + " (in main module)\n";
    text += errorMessage(n);
    text += "\nContinue?";
    return text;
}

void Runtime::outOfMemory() {
    anyRaised_ = true;
    outOfMemory_.store(true, std::memory_order_release);
    // A box put up while the run is stopping would close at once, unseen.
    if (!stopRequested()) {
        try {
            if (beforeDialog_) beforeDialog_();
            dialogs_.ok(kOutOfMemoryCaption, kOutOfMemoryText);
            outOfMemoryShown_ = true;
        } catch (const std::bad_alloc&) {
            // The box could not be put up: it is written at the end instead.
        }
    }
    stopForGood();
}

void Runtime::memoryRanShort() {
    outOfMemory_.store(true, std::memory_order_release);
    requestStop();
}

}  // namespace topo
