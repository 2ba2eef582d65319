// The program thread's work from the first menu step to the end of the run: the main menu with
// its report date and dispatch, the chosen computation, and the end of run. Owns no thread and
// no terminal: start-up (main.cpp) or a test runs it on the thread it chooses.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/files/files.h"
#include "common/session/session.h"

namespace topo {

// How a run ended, for the process's exit status and its last words on standard error.
struct RunOutcome {
    int interruption = 0;      ///< the stop signal (SIGINT for Ctrl+C) that ended the run
    bool endReached = false;   ///< the end of run showed its prompt
    bool errorRaised = false;  ///< an error dialog, a critical error, a failing write or close
    // Memory ran short and no box could say so: start-up writes the critical error on standard
    // error once the terminal is given back.
    bool criticalErrorUnshown = false;
    std::vector<LostOutput> lost{};  ///< reports and lists that failed, in the order they failed

    // 128 + the signal for a run interrupted before its end-of-run prompt. Otherwise 1 once an
    // error was raised or an output lost, and for a run that stopped short of its prompt
    // without a signal (only No, a critical error or scripted keys that ran out do that);
    // 0 for a run that reached its prompt without an error.
    int exitStatus() const;
};

// Writes the line that names a lost output on standard error, for example
// "topografia: /dev/full: No space left on device; the report is incomplete", or for one that
// could not be opened "topografia: x/rel.txt: No such file or directory; the report was not
// written". Needs no memory: it may be written after memory ran short.
void writeLostOutputNotice(std::ostream& out, const LostOutput& lost);

// The local date text: two-digit month, "-", two-digit day, "-", four-digit year; nothing when
// the platform gives no local date.
using DateSource = std::function<std::optional<std::string>()>;
std::optional<std::string> localDateText();

// The main menu: steps 2 to 53. Draws the menu, makes the report date, reads the menu key until
// one matches and runs that computation; returns when the run heads for step 1257.
void mainMenu(Session& s, const DateSource& date);

// The end of the run: steps 1257 and 1258. Never returns: the run stops for good at the next key.
[[noreturn]] void endOfRun(Session& s);

// The whole run on the calling thread: menu, computation, end of run. Returns once the run has
// stopped for good (every ending: the end of run, No, the stop request, a critical error),
// with every file closed, and tells how it ended. When memory ran short, on this thread or on
// another (Runtime::memoryRanShort), every output still open is among the lost ones.
RunOutcome runProgramThread(Session& s, const DateSource& date = localDateText);

}  // namespace topo
