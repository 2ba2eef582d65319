// The step model every part of the program runs in: numbered steps, the error raised in the
// current step, the step boundary that reports it, counted loops, conditional steps, and the
// stop and pause requests. The boxes themselves are drawn by whoever implements Dialogs.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace topo {

// Counts read from input files and loop counters are single precision.
using Counter = float;

// The box of the critical error for memory that cannot be had, the only critical error the
// program meets.
inline constexpr std::string_view kOutOfMemoryCaption = "Critical Error #1";
inline constexpr std::string_view kOutOfMemoryText = "Out of memory";

// Unwinds the program thread when the run stops for good (No in the error dialog, the stop
// request, the end of the run). Deliberately not a std::exception: nothing but the top of the
// program thread may catch it.
struct RunStopped {};

// The modal boxes the runtime shows. Text lines are separated by '\n'.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A box with the buttons Yes and No; true for Yes.
    virtual bool yesNo(std::string_view caption, std::string_view text) = 0;
    // A box with the single button OK.
    virtual void ok(std::string_view caption, std::string_view text) = 0;
};

class Runtime {
public:
    explicit Runtime(Dialogs& dialogs) : dialogs_(dialogs) {}
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Raises error n in the current step: the first error of a step wins; a number of 0 or less
    // becomes 5.
    void raise(int n);
    // Whether an error is already raised in the current step; services then do nothing.
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }

    // The boundary of step s: made after every step and when a jump lands on a step. Costs one test
    // while nothing is pending; otherwise honours pause and stop, then shows the error dialog.
    void boundary(int s) {
        if (pending_.load(std::memory_order_acquire)) settle(s);
    }

    // A numbered step: the action, then its boundary.
    template <class Action>
    void step(int s, Action&& action) {
        action();
        boundary(s);
    }

    // A jump lands on step s (the first step of its target).
    void land(int s) { boundary(s); }

    // The test of a conditional step: an error raised while the condition is worked out makes it
    // count as true (the boundary shows the error first).
    template <class Condition>
    bool test(int s, Condition&& condition) {
        bool holds = condition();
        if (failed()) holds = true;
        boundary(s);
        return holds;
    }

    // A conditional step with an assignment: the action is a step of its own with the same number.
    template <class Condition, class Action>
    void when(int s, Condition&& condition, Action&& action) {
        if (test(s, condition)) step(s, action);
    }

    // The counted loop "for i = from to to": the final value is worked out once, in double
    // precision; the current value is double, the counter single. Each pass takes the counter
    // from the current value, ends when the current value is above the final one, and goes on
    // from the single-precision counter plus one. After the loop the counter holds the first
    // value above the final one.
    template <class Body>
    void loop(int s, Counter& i, double from, double to, Body&& body) {
        double current = from;
        for (;;) {
            i = static_cast<Counter>(current);
            if (current > to) return;
            boundary(s);
            body();
            current = static_cast<double>(i) + 1.0;
        }
    }

    // Requests made from other threads (terminal, signals, standard-input reader); each is a
    // lock-free flag, safe to set from a signal handler.
    void requestStop();
    // The stop request made by an interruption from outside the run: a stop signal, or Ctrl+C
    // in the terminal as SIGINT. The first interruption is kept for the exit status, unless the
    // run was already stopping for another reason (No, the end of the input, the end of run).
    void interrupt(int signal);
    // The signal of that interruption, 0 when none.
    int interruption() const { return signal_.load(std::memory_order_acquire); }
    void requestPause();
    void clearPause() { pause_.store(false, std::memory_order_release); }
    bool stopRequested() const { return stop_.load(std::memory_order_acquire); }
    bool pauseRequested() const { return pause_.load(std::memory_order_acquire); }

    // Stops for good at once when the stop request stands; waits while the pause request
    // stands. Every step boundary with a request pending does this, and so does a key wait.
    void honourRequests();
    // Whether the program thread is held by the pause request now, waiting at a step boundary
    // or between two looks for a key until the pause is cleared (for whoever must know that the
    // pause has taken hold before it clears it: a test).
    bool heldAtPause() const { return heldAtPause_.load(std::memory_order_acquire); }

    // Ends the program thread's work for good: the run unwinds to its top, where the files
    // are closed and the process ends.
    [[noreturn]] void stopForGood();

    // The critical error of memory that cannot be had, met by the program thread: the box
    // "Critical Error #1" with "Out of memory" and OK, then the run ends at once, without the
    // end of run. When the box cannot be shown (it needs memory too, or the run is stopping
    // already), start-up writes it on standard error once the terminal is given back.
    [[noreturn]] void outOfMemory();
    // The same, met by another thread (the terminal's), which cannot show the box: the run
    // stops as after it, and start-up writes it on standard error. Lock-free, from any thread.
    void memoryRanShort();
    // Whether memory that ran short ended the run, and whether its box was shown.
    bool ranOutOfMemory() const { return outOfMemory_.load(std::memory_order_acquire); }
    bool outOfMemoryShown() const { return outOfMemoryShown_; }

    // Whether any error was raised in the run, critical errors included.
    bool anyRaised() const { return anyRaised_; }

    // The end of the run has shown its prompt: the run's work is done, whatever ends it now.
    void reachEnd() { endReached_ = true; }
    bool endReached() const { return endReached_; }

    // Called before any box is shown (reports are flushed there).
    void setBeforeDialog(std::function<void()> hook) { beforeDialog_ = std::move(hook); }

    // The caption and text of the error dialog for error n at step s.
    static std::string errorCaption(int n);
    static std::string errorText(int n, int s);

private:
    void settle(int s);

    Dialogs& dialogs_;
    std::function<void()> beforeDialog_;
    int error_ = 0;
    bool anyRaised_ = false;  ///< program thread only, like error_
    bool endReached_ = false;
    bool outOfMemoryShown_ = false;  ///< program thread only
    std::atomic<bool> outOfMemory_{false};
    std::atomic<int> signal_{0};
    static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");
    std::atomic<bool> pending_{false};
    std::atomic<bool> pause_{false};
    std::atomic<bool> stop_{false};
    std::atomic<bool> heldAtPause_{false};
};

}  // namespace topo
