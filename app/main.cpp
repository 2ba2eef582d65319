// Start-up: the program's own folder as the current folder, the platform (the terminal, or
// standard input and error when standard input is not a terminal), the program thread; every
// ending comes back here, gives the terminal back, names on standard error every report cut
// short that no box has named, and exits with the status that the run's outcome gives.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <thread>

#include "app/program.h"
#include "common/platform/headless.h"
#include "common/platform/terminal.h"

namespace {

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

}  // namespace

int main() {
    using namespace topo;
    // File names typed later resolve against the program's own folder.
    if (const std::string folder = programFolder(); !folder.empty()) {
        if (chdir(folder.c_str()) != 0) {
            // The folder the program was started from stays current.
        }
    }
    // Before the terminal is taken, so that these handlers, not the terminal library's, serve.
    catchStopSignals();

    Terminal terminal;
    Headless headless(std::cerr);
    const bool onTerminal = isatty(STDIN_FILENO) && terminal.open();
    Dialogs& dialogs = onTerminal ? static_cast<Dialogs&>(terminal) : headless;

    Runtime run(dialogs);
    TypeAheadBuffer keys;
    Console console(run, keys);
    Files files(run);
    Session session{run, console, files, {}};
    run.setBeforeDialog([&] { files.flushAll(); });
    gRun.store(&run);
    if (const int early = gEarlySignal.load()) run.interrupt(early);

    std::atomic<bool> programDone{false};
    if (!onTerminal) headless.start(run, keys, STDIN_FILENO);
    RunOutcome outcome;
    std::thread program([&] {
        outcome = runProgramThread(session);
        programDone.store(true, std::memory_order_release);
    });
    if (onTerminal) terminal.serve(run, console, programDone);
    program.join();
    terminal.close();
    headless.stop();
    gRun.store(nullptr);
    // After the terminal is given back, so that the lines stay on its main screen.
    for (const LostOutput& lost : outcome.lost) std::cerr << lostOutputNotice(lost) << '\n';
    std::cerr.flush();
    return outcome.exitStatus();
}
