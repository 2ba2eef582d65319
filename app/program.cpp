#include "app/program.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "common/runtime/errors.h"

namespace topo {

namespace {

constexpr auto kEndOfRunPoll = std::chrono::milliseconds(100);  ///< the end of run's key look
constexpr std::string_view kPressAnyKey = "Press any key to continue";
constexpr int kSignalStatusBase = 128;  ///< a run ended by signal n exits with 128 + n
constexpr int kFailureStatus = 1;       ///< a run that raised an error or stopped short

}  // namespace

void endOfRun(Session& s) {
    Runtime& run = s.run;
    Console& console = s.console;
    run.step(1257, [&] { console.clearScreen(); });
    run.step(1258, [&] {
        s.files.closeAll();
        // A report whose last bytes could not be written is reported here, before the prompt:
        // otherwise the raised error would silence the prompt and every key after it.
        run.boundary(1258);
        // Row 25 alone scrolls: the empty line there leaves it blank in the current colours.
        console.setScrollingRegion(kRows, kRows);
        console.screenWrite("", {.lineEnd = true});
        console.screenWrite(kPressAnyKey);
        run.reachEnd();
        // Every key typed before the prompt goes, those held back behind a full buffer too.
        console.keys().discardAll();
        for (;;) {
            if (run.stopRequested()) run.stopForGood();
            const bool ended = console.keys().inputEnded();
            if (!console.takeKey().empty() || ended) {
                run.requestStop();
                run.stopForGood();
            }
            std::this_thread::sleep_for(kEndOfRunPoll);
        }
    });
    // The step above never completes; the run has stopped for good.
    run.stopForGood();
}

int RunOutcome::exitStatus() const {
    if (interruption != 0 && !endReached) return kSignalStatusBase + interruption;
    if (errorRaised || !lost.empty() || !endReached) return kFailureStatus;
    return 0;
}

void writeLostOutputNotice(std::ostream& out, const LostOutput& lost) {
    const char* what = lost.number == file::kReport ? "report" : "coordinate list";
    // A file refused as already open has no reason from the system: the box's message says it.
    const std::string_view reason = lost.reason != 0 ? std::string_view(std::strerror(lost.reason))
                                                     : errorMessage(err::kFileAlreadyOpen);
    out << "topografia: " << lost.name << ": " << reason << "; the " << what
        << (lost.opened ? " is incomplete" : " was not written") << '\n';
}

RunOutcome runProgramThread(Session& s, const DateSource& date) {
    try {
        try {
            mainMenu(s, date);
            endOfRun(s);
        } catch (const std::bad_alloc&) {
            s.run.outOfMemory();
        }
    } catch (const RunStopped&) {
        // Every ending arrives here: the files are closed below and the process may end.
    }
    // Memory that ran short ended the run before the outputs still open were finished.
    const bool outOfMemory = s.run.ranOutOfMemory();
    if (outOfMemory) s.files.cutShort(ENOMEM);
    s.files.closeAll();
    return RunOutcome{.interruption = s.run.interruption(),
                      .endReached = s.run.endReached(),
                      .errorRaised = s.run.anyRaised() || outOfMemory,
                      .criticalErrorUnshown = outOfMemory && !s.run.outOfMemoryShown(),
                      .lost = s.files.takeLostOutputs()};
}

}  // namespace topo
