// Start-up: the program's own folder as the current folder, the platform (the terminal, or
// standard input and error when standard input is not a terminal), the threads; every ending
// comes back here, gives the terminal back, writes on standard error the critical error that no
// box could show and names every report that could not be written, and exits with the status
// that the run's outcome gives. Memory that runs short before the program thread runs (a thread
// that cannot be started included) ends the run as the critical error, with nothing opened.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <new>

#include "app/program.h"
#include "common/platform/headless.h"
#include "common/platform/terminal.h"
#include "common/platform/thread.h"
#include "common/session/run_parts.h"

namespace {

// The program thread's stack: its deepest step needs a few tens of kilobytes.
constexpr size_t kProgramStack = 1024 * 1024;

// Address space held back from the start for the ending of a run in which memory runs short:
// given back when an allocation first fails, so that what reports the failure (the exception
// that carries it, the box, the lines on standard error) finds the memory it needs. Without it
// a process that can barely start could not even make that exception, and would abort.
constexpr size_t kReserve = 256 * 1024;
std::atomic<void*> gReserve{nullptr};

// Called, on any thread, when an allocation fails: the reserve goes, and the allocation fails.
void onAllocationFailure() {
    if (void* reserve = gReserve.exchange(nullptr)) munmap(reserve, kReserve);
    throw std::bad_alloc();
}

// Takes the reserve and has allocations that fail give it back; false when there is not even
// room for the reserve.
bool holdReserve() {
    void* reserve =
        mmap(nullptr, kReserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserve == MAP_FAILED) return false;
    gReserve.store(reserve);
    std::set_new_handler(onAllocationFailure);
    return true;
}

// The stop signals reach the runtime through these; both are lock-free. A signal that comes
// before the runtime exists is kept for it.
std::atomic<topo::Runtime*> gRun{nullptr};
std::atomic<int> gEarlySignal{0};

extern "C" void onStopSignal(int s) {
    int none = 0;
    gEarlySignal.compare_exchange_strong(none, s);
    if (topo::Runtime* run = gRun.load()) run->interrupt(s);
}

// SIGINT and SIGTERM, and SIGHUP (the terminal closed) make the stop request.
void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);  // a closed standard error must not end the run
}

// The run from the platform taken to the terminal given back. Throws std::bad_alloc when
// memory runs short before the program thread runs, with the terminal given back and no
// thread left running.
topo::RunOutcome runOnPlatform(topo::Headless& headless) {
    using namespace topo;
    Terminal terminal;
    const bool onTerminal = isatty(STDIN_FILENO) && terminal.open();
    Dialogs& dialogs = onTerminal ? static_cast<Dialogs&>(terminal) : headless;

    RunParts parts(dialogs);
    gRun.store(&parts.run);
    if (const int early = gEarlySignal.load()) parts.run.interrupt(early);

    std::atomic<bool> programDone{false};
    RunOutcome outcome;
    Thread program;
    try {
        if (!onTerminal) headless.start(parts.run, parts.keys, STDIN_FILENO);
        program.start(
            [&] {
                outcome = runProgramThread(parts.session);
                programDone.store(true, std::memory_order_release);
            },
            kProgramStack);
    } catch (const std::bad_alloc&) {
        // The program thread never ran: the reader, if it started, ends before what it feeds.
        headless.stop();
        gRun.store(nullptr);
        throw;
    }
    if (onTerminal) {
        try {
            terminal.serve(parts.run, parts.console, programDone);
        } catch (const std::bad_alloc&) {
            // The terminal cannot be served any longer, nor the box drawn: the run stops as
            // after the critical error, which is written once the terminal is given back.
            parts.run.memoryRanShort();
        }
    }
    program.join();
    terminal.close();
    headless.stop();
    gRun.store(nullptr);
    return outcome;
}

}  // namespace

int main() {
    using namespace topo;
    Headless headless(std::cerr);  // also writes the boxes that the terminal could not show
    RunOutcome outcome{.errorRaised = true, .criticalErrorUnshown = true};
    // Without room for the reserve the run ends at once, before anything needs memory.
    if (holdReserve()) {
        try {
            // File names typed later resolve against the program's own folder.
            if (const std::string folder = programFolder(); !folder.empty()) {
                if (chdir(folder.c_str()) != 0) {
                    // The folder the program was started from stays current.
                }
            }
            // Before the terminal is taken, so that these handlers, not the terminal library's,
            // serve.
            catchStopSignals();
            outcome = runOnPlatform(headless);
        } catch (const std::bad_alloc&) {
            // Memory ran short before the program thread ran: nothing was drawn or opened.
        }
    }
    // After the terminal is given back, so that the lines stay on its main screen.
    if (outcome.criticalErrorUnshown) headless.ok(kOutOfMemoryCaption, kOutOfMemoryText);
    for (const LostOutput& lost : outcome.lost) writeLostOutputNotice(std::cerr, lost);
    std::cerr.flush();
    return outcome.exitStatus();
}
