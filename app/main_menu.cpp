#include <ctime>
#include <string_view>

#include "app/computations.h"
#include "app/program.h"
#include "common/runtime/errors.h"

namespace topo {

namespace {

// The menu box, rows 4 to 15 (steps 13 to 24); every line is 71 characters.
constexpr std::string_view kBoxEdge =
    "          *************************************************************";
constexpr std::string_view kBoxSide =
    "          *                                                           *";
constexpr std::string_view kMenuLines[] = {
    kBoxEdge,
    kBoxSide,
    "          *                PROGRAMAS DE TOPOGRAFIA                    *",
    kBoxSide,
    "          *    1.  ORIENTACAO DE GIRO                  ( Prima 1 )    *",
    "          *    2.  POLIGONAL S/RED.PLANO CARTOGRAFICO  ( Prima 2 )    *",
    "          *    3.  POLIGONAL C/RED.PLANO CARTOGRAFICO  ( Prima 3 )    *",
    "          *    4.  IRRADIACAO S/RED.PLANO CARTOGRAFICO ( Prima 4 )    *",
    "          *    5.  IRRADIACAO C/RED.PLANO CARTOGRAFICO ( Prima 5 )    *",
    "          *    6.  CLASSICO                            ( Prima 6 )    *",
    kBoxSide,
    kBoxEdge,
};
constexpr int kFirstMenuLineStep = 13;

// The exit box, rows 21 to 23 (steps 30 to 32), and the hint line, row 24 (step 34).
constexpr std::string_view kExitEdge =
    "                                  *************************************";
constexpr std::string_view kExitLines[] = {
    kExitEdge,
    "                                  *       SAIR        ( Prima 0)      *",
    kExitEdge,
};
constexpr int kFirstExitLineStep = 30;
constexpr std::string_view kHintLine =
    " CONSULTE      PROG.TXT PARA SABER OS FORMATOS DOS FICHEIROS DE ENTRADA";

constexpr int kBlankMenuRows = 5;  ///< rows 16 to 20, one empty line per pass of step 25

// The last test of the dispatch, after the computations': key 0 goes straight to the end of the
// run, whose first step clears the screen.
constexpr MenuDispatch kEndOfRunKey{"0", 53, 1257};

// Characters from..from+count-1 (counted from 1) of a date text; what exists of them.
std::string datePart(const std::string& text, size_t from, size_t count) {
    if (text.size() < from) return {};
    return text.substr(from - 1, count);
}

}  // namespace

std::optional<std::string> localDateText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || localtime_r(&now, &local) == nullptr) {
        return std::nullopt;
    }
    char text[16];
    if (std::strftime(text, sizeof text, "%m-%d-%Y", &local) == 0) return std::nullopt;
    return std::string(text);
}

void mainMenu(Session& s, const DateSource& date) {
    Runtime& run = s.run;
    Console& console = s.console;
    const auto line = [&](std::string_view text) {
        console.screenWrite(text, {.lineEnd = true, .fitFirst = true});
    };
    // Reads the local date once and keeps characters from..from+count-1 of it.
    const auto readDate = [&](std::string& part, size_t from, size_t count) {
        const auto text = date();
        if (!text) {
            run.raise(err::kIllegalFunctionCall);
            return;
        }
        part = datePart(*text, from, count);
    };

    run.step(2, [&] { console.setColours(colour::kBlue, colour::kGreen); });
    run.step(3, [&] { console.clearScreen(); });
    std::string month, day, year;
    run.step(5, [&] { readDate(month, 1, 3); });
    run.step(6, [&] { readDate(day, 4, 3); });
    run.step(7, [&] { readDate(year, 7, 4); });
    run.step(8, [&] { s.reportDate = day + month + year; });
    run.step(10, [&] { line(""); });
    run.step(11, [&] { line(""); });
    run.step(12, [&] { line(""); });
    for (int i = 0; i < static_cast<int>(std::size(kMenuLines)); ++i) {
        run.step(kFirstMenuLineStep + i, [&] { line(kMenuLines[i]); });
    }
    Counter blankRow = 0;
    run.loop(25, blankRow, 1, kBlankMenuRows, [&] { run.step(26, [&] { line(""); }); });
    // Step 28 selects the 80x25 text mode, which is already in force: nothing changes.
    run.step(28, [] {});
    run.step(29, [&] { console.setColours(colour::kRed); });
    for (int i = 0; i < static_cast<int>(std::size(kExitLines)); ++i) {
        run.step(kFirstExitLineStep + i, [&] { line(kExitLines[i]); });
    }
    run.step(33, [&] { console.setColours(colour::kBlack); });
    run.step(34, [&] { line(kHintLine); });

    std::string menuKey;
    for (;;) {
        run.step(46, [&] { menuKey = console.readKey(); });
        // Steps 47 to 52 test the key against the computations in menu order, step 53 against
        // key 0; the first that holds jumps to its target.
        for (const Computation* c : kComputations) {
            if (run.test(c->dispatch.test, [&] { return menuKey == c->dispatch.key; })) {
                run.land(c->dispatch.target);
                dialogueScreen(s, c->dialogue);
                c->compute(s);
                return;
            }
        }
        if (run.test(kEndOfRunKey.test, [&] { return menuKey == kEndOfRunKey.key; })) {
            run.land(kEndOfRunKey.target);
            return;
        }
        // No match: back to step 46 for the next key, without a sign.
    }
}

}  // namespace topo
