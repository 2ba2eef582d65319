// The program thread's work from the first menu step to the end of the run: the main menu with
// its report date and dispatch, the chosen computation, and the end of run. Owns no thread and
// no terminal: start-up (main.cpp) or a test runs it on the thread it chooses.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "common/session/session.h"

namespace topo {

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
// with every file closed.
void runProgramThread(Session& s, const DateSource& date = localDateText);

}  // namespace topo
