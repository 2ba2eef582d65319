/*
 * Runs the program on a worker thread while a feeder thread turns the key script into keys. Once
 * the run has ended, it gathers the screen, the shown boxes, the error list and the report date.
 * The feeder waits for room in the type-ahead buffer and is handed the quit flag, which is set
 * only after the program thread has ended and before the join.
 */
#include "program_runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/program.h"
#include "bounded_wait.h"
#include "common/platform/headless.h"
#include "common/session/run_parts.h"

namespace topo::testing {

std::string ProgramRun::trimmed(int r) const {
    std::string text = row(r);
    // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the row becomes
    // empty.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool ProgramRun::endOfRun() const {
    return trimmed(kRows) == "Press any key to continue";
}

ProgramRun runProgram(std::string_view keys, std::deque<bool> answers,
                      std::optional<std::string> dateText) {
    ScriptedDialogs dialogs;
    dialogs.answers = std::move(answers);
    RunParts parts(dialogs);

    std::atomic<bool> quit{false};
    std::thread feeder([&] {
        ByteKeys bytes;
        for (size_t i = 0; i < keys.size(); ++i) {
            // A zero byte with a byte after it becomes one key of character 0 with that scan code.
            // A zero at the very end goes through the byte decoder like any other byte.
            if (keys[i] == '\0' && i + 1 < keys.size()) {
                if (!putWaiting(parts.keys, Key{0, static_cast<unsigned char>(keys[++i])}, quit))
                    return;
                continue;
            }
            for (const Key key : bytes.next(static_cast<unsigned char>(keys[i]))) {
                if (!putWaiting(parts.keys, key, quit)) return;
            }
        }
        // Bytes still held by the decoder, such as an unfinished UTF-8 sequence, are flushed as
        // keys before input ends.
        for (const Key key : bytes.finish()) {
            if (!putWaiting(parts.keys, key, quit)) return;
        }
        // Ending input lets the program find its keys run out the next time it asks for one.
        parts.keys.endInput();
    });
    {
        // The run ends when the keys run out; one that does not is stopped, and fails the test.
        BoundedThread program([&] { runProgramThread(parts.session, [&] { return dateText; }); },
                              [&] {
                                  // Stopping the run and ending input together release a program
                                  // that is waiting for a key.
                                  parts.run.requestStop();
                                  parts.keys.endInput();
                              });
        EXPECT_TRUE(program.end()) << "the run did not end once its keys ran out";
    }
    quit.store(true);
    feeder.join();

    ProgramRun result;
    result.screen = parts.console.snapshot();
    result.boxes = dialogs.shown;
    result.errors = dialogs.errors();
    result.reportDate = parts.session.reportDate;
    return result;
}

}  // namespace topo::testing
