#include "common/runtime/runtime.h"

#include <chrono>
#include <thread>

#include "common/runtime/errors.h"

namespace topo {

namespace {

// Waits poll: while paused, and between two looks at the key buffer.
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// The box of the critical error for memory that cannot be had.
constexpr std::string_view kOutOfMemoryCaption = "Critical Error #1";
constexpr std::string_view kOutOfMemoryText = "Out of memory";

}  // namespace

void Runtime::raise(int n) {
    if (error_ != 0) return;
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

void Runtime::pauseWait() {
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

void Runtime::honourRequests() {
    pauseWait();
}

void Runtime::settle(int s) {
    pending_.store(false, std::memory_order_release);
    pauseWait();
    if (error_ == 0) return;
    const int n = error_;
    if (beforeDialog_) beforeDialog_();
    ++errorsShown_;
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
    if (beforeDialog_) beforeDialog_();
    dialogs_.ok(kOutOfMemoryCaption, kOutOfMemoryText);
    stopForGood();
}

}  // namespace topo
