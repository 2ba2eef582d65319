// Whole runs in-process: the main menu, its dispatch, the dialogue screens and the end of run.
#include "app/program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <sstream>
#include <utility>

#include "app/computations.h"
#include "support/bounded_wait.h"
#include "support/program_runner.h"
#include "support/scripted_run.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::BoundedThread;
using testing::extendedKey;
using testing::ProgramRun;
using testing::runProgram;
using testing::TempDir;
using testing::waitUntil;

// The main menu, row by row: text and foreground colour (the background is green throughout).
const struct {
    int row;
    const char* text;
    int foreground;
} kMenu[] = {
    {4, "          *************************************************************", colour::kBlue},
    {5, "          *                                                           *", colour::kBlue},
    {6, "          *                PROGRAMAS DE TOPOGRAFIA                    *", colour::kBlue},
    {7, "          *                                                           *", colour::kBlue},
    {8, "          *    1.  ORIENTACAO DE GIRO                  ( Prima 1 )    *", colour::kBlue},
    {9, "          *    2.  POLIGONAL S/RED.PLANO CARTOGRAFICO  ( Prima 2 )    *", colour::kBlue},
    {10, "          *    3.  POLIGONAL C/RED.PLANO CARTOGRAFICO  ( Prima 3 )    *", colour::kBlue},
    {11, "          *    4.  IRRADIACAO S/RED.PLANO CARTOGRAFICO ( Prima 4 )    *", colour::kBlue},
    {12, "          *    5.  IRRADIACAO C/RED.PLANO CARTOGRAFICO ( Prima 5 )    *", colour::kBlue},
    {13, "          *    6.  CLASSICO                            ( Prima 6 )    *", colour::kBlue},
    {14, "          *                                                           *", colour::kBlue},
    {15, "          *************************************************************", colour::kBlue},
    {21, "                                  *************************************", colour::kRed},
    {22, "                                  *       SAIR        ( Prima 0)      *", colour::kRed},
    {23, "                                  *************************************", colour::kRed},
    {24, " CONSULTE      PROG.TXT PARA SABER OS FORMATOS DOS FICHEIROS DE ENTRADA", colour::kBlack},
};

TEST(MainMenuTest, LinesRowsAndColours) {
    const ProgramRun r = runProgram("");  // no key: the run ends at the menu's key wait
    EXPECT_FALSE(r.endOfRun());
    EXPECT_TRUE(r.boxes.empty());
    std::string expected[kRows + 1];
    int foreground[kRows + 1] = {};
    for (int row = 1; row <= kRows; ++row) foreground[row] = colour::kBlue;  // from step 3
    for (const auto& line : kMenu) {
        expected[line.row] = line.text;
        foreground[line.row] = line.foreground;
    }
    for (int row = 1; row <= kRows; ++row) {
        EXPECT_EQ(r.trimmed(row), expected[row]) << "row " << row;
        for (int col = 1; col <= kColumns; ++col) {
            const Cell& cell = r.screen.at(row, col);
            ASSERT_EQ(cell.background, colour::kGreen) << row << "," << col;
            ASSERT_FALSE(cell.blink);
            // Cells a line does not reach keep the blue of the cleared screen.
            const int fg =
                col <= static_cast<int>(expected[row].size()) ? foreground[row] : colour::kBlue;
            ASSERT_EQ(cell.foreground, fg) << row << "," << col;
        }
    }
    EXPECT_EQ(r.screen.row, 25);
    EXPECT_EQ(r.screen.column, 1);
    EXPECT_EQ(r.screen.foreground, colour::kBlack);
    EXPECT_EQ(r.reportDate, "07-03-2021");
}

TEST(MainMenuTest, OtherKeysChangeNothing) {
    const ProgramRun menu = runProgram("");
    const ProgramRun r = runProgram(std::string("ax\r\x1b 7") + extendedKey(scan::kUp) +
                                    extendedKey(scan::kF1) + extendedKey(16));
    EXPECT_EQ(r.screen.cells, menu.screen.cells);
    EXPECT_EQ(r.screen.row, 25);
    EXPECT_FALSE(r.endOfRun());
    EXPECT_TRUE(r.boxes.empty());
}

TEST(MainMenuTest, KeyZeroGoesToTheEndOfRun) {
    for (const std::string keys : {"0", "9x0", "0zz"}) {
        const ProgramRun r = runProgram(keys);
        EXPECT_TRUE(r.endOfRun()) << keys;
        EXPECT_TRUE(r.boxes.empty());
        for (int row = 1; row < kRows; ++row) {
            EXPECT_EQ(r.trimmed(row), "") << keys << " row " << row;
        }
        // Cleared in the colours the menu left: black on green.
        EXPECT_EQ(r.screen.at(1, 1), (Cell{' ', colour::kBlack, colour::kGreen, false}));
        EXPECT_EQ(r.screen.at(25, 1), (Cell{'P', colour::kBlack, colour::kGreen, false}));
        EXPECT_EQ(r.screen.at(25, 80), (Cell{' ', colour::kBlack, colour::kGreen, false}));
        EXPECT_EQ(r.screen.row, 25);
        EXPECT_EQ(r.screen.column, 26) << "no line end after the prompt";
    }
}

TEST(MainMenuTest, ReportDateIsDayMonthYear) {
    const struct {
        const char* text;
        const char* date;
    } cases[] = {
        {"03-07-2021", "07-03-2021"},
        {"01-01-2021", "01-01-2021"},
        {"12-31-2020", "31-12-2020"},
    };
    for (const auto& c : cases) EXPECT_EQ(runProgram("0", {}, c.text).reportDate, c.date);
}

TEST(MainMenuTest, NoLocalDateRaisesError5InEachOfTheThreeSteps) {
    const ProgramRun r = runProgram("0", {}, std::nullopt);
    EXPECT_EQ(r.errors, (std::vector<std::string>{"5@5", "5@6", "5@7"}));
    EXPECT_EQ(r.reportDate, "");
    EXPECT_TRUE(r.endOfRun()) << "Yes goes on";
}

// The six dialogue screens: title on row 2, the prompts with "? " and the names typed.
TEST(DialogueScreenTest, EachKeyShowsItsTitleAndPrompts) {
    const struct {
        char key;
        const char* title;
        bool coordinates;
    } cases[] = {
        {'1', "                           ORIENTACAO DE GIRO", false},
        {'2', "                POLIGONAL SEM REDUCAO AO PLANO CARTOGRAFICO", false},
        {'3', "                POLIGONAL COM REDUCAO AO PLANO CARTOGRAFICO", false},
        {'4', "        IRRADIACAO SEM REDUCAO AO PLANO CARTOGRAFICO", false},
        {'5', "        IRRADIACAO COM REDUCAO AO PLANO CARTOGRAFICO", true},
        {'6', "                                CLASSICO", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string in = dir.write("in.txt", "x");
        const std::string out = dir / "out.txt";
        const std::string xyz = dir / "xyz.txt";
        std::string keys = std::string(1, c.key) + in + "\r" + out + "\r";
        if (c.coordinates) keys += xyz + "\r";
        // The stand-ins and the real computations alike leave the run at its end; the screen
        // is then cleared, so look at it while the last name is still being typed.
        const ProgramRun typing = runProgram(keys.substr(0, keys.size() - 1));
        EXPECT_EQ(typing.trimmed(1), "") << c.key;
        EXPECT_EQ(typing.trimmed(2), c.title) << c.key;
        EXPECT_EQ(typing.trimmed(3), "") << c.key;
        EXPECT_EQ(typing.trimmed(4), "     FICHEIRO DE ENTRADA? " + in) << c.key;
        EXPECT_EQ(typing.trimmed(5), "     FICHEIRO DE SAIDA  ? " + out) << c.key;
        // A third prompt exactly for the computation that writes a coordinate list.
        EXPECT_EQ(typing.trimmed(6),
                  c.coordinates ? "     FICHEIRO DE SAIDA (p/xyztxt)  ? " + xyz : "")
            << c.key;
        EXPECT_EQ(typing.screen.at(2, 20),
                  (Cell{typing.screen.at(2, 20).code, colour::kBlue, colour::kCyan, false}));
        EXPECT_EQ(typing.screen.at(25, 80), (Cell{' ', colour::kBlue, colour::kCyan, false}));
        EXPECT_TRUE(typing.boxes.empty()) << "no file is opened before every name is typed";
        EXPECT_FALSE(std::filesystem::exists(out)) << c.key;
        EXPECT_FALSE(std::filesystem::exists(xyz)) << c.key;

        const ProgramRun done = runProgram(keys);
        EXPECT_TRUE(std::filesystem::exists(out)) << c.key;
        EXPECT_EQ(std::filesystem::exists(xyz), c.coordinates) << c.key;
        EXPECT_TRUE(done.endOfRun()) << c.key;
    }
}

// The list the menu dispatches by: keys 1 to 6 in menu order, tested at steps 47 to 52. Each
// dialogue has a title of 59 characters and its runs of steps in the order it runs them, after
// the step its dispatch lands on and before the next computation's dispatch lands.
TEST(DialogueScreenTest, TheListHoldsKeysOneToSixAndDialoguesInStepOrder) {
    ASSERT_EQ(std::size(kComputations), 6u);
    int last = 53;  // the dispatch's own last test, for key 0
    for (size_t i = 0; i < std::size(kComputations); ++i) {
        const Computation& c = *kComputations[i];
        const DialogueSteps& d = c.dialogue;
        const std::string key(1, static_cast<char>('1' + i));
        EXPECT_EQ(c.dispatch.key, key);
        EXPECT_EQ(c.dispatch.test, 47 + static_cast<int>(i)) << key;
        EXPECT_EQ(d.title.size(), 59u) << key;
        // Each run, first and last step: the landing, the screen cleared and coloured, the three
        // rows, the names typed, the files opened.
        const int files = d.coordinateList ? 3 : 2;
        const std::pair<int, int> runs[] = {{c.dispatch.target, c.dispatch.target},
                                            {d.clear, d.clear + 2},
                                            {d.rows, d.rows + 2},
                                            {d.prompts, d.prompts + files - 1},
                                            {d.openings, d.openings + files - 1}};
        for (const auto& [first, end] : runs) {
            EXPECT_GT(first, last) << key;
            last = end;
        }
    }
    EXPECT_LT(last, 1257) << "the end of the run comes after every dialogue";
}

TEST(DialogueScreenTest, MissingInputFileShowsErrorFiftyThreeAtItsOpeningStep) {
    TempDir dir;
    const std::string missing = dir / "missing.txt";
    const std::string out = dir / "out.txt";
    const std::string keys = "1" + missing + "\r" + out + "\r";

    const ProgramRun no = runProgram(keys, {false});
    ASSERT_EQ(no.boxes.size(), 1u);
    EXPECT_EQ(no.boxes[0].caption, "Unhandled Error #53");
    EXPECT_EQ(no.boxes[0].text, "Line: 85 (in main module)\nFile not found\nContinue?");
    EXPECT_FALSE(no.endOfRun()) << "No ends the run at once";
    EXPECT_FALSE(std::filesystem::exists(out)) << "step 86 never ran";

    const ProgramRun yes = runProgram(keys, {true});
    // Yes goes on without the input file: every read of file 1 fails with 52.
    EXPECT_EQ(yes.errors, (std::vector<std::string>{"53@85", "52@88", "52@133", "52@134"}));
    EXPECT_TRUE(std::filesystem::exists(out)) << "Yes goes on with step 86";
    EXPECT_TRUE(yes.endOfRun());
}

TEST(DialogueScreenTest, OpeningErrorsCarryTheirComputationsStepNumbers) {
    TempDir dir;
    const std::string in = dir.write("in.txt", "x");
    const std::string nowhere = dir / "nowhere/out.txt";
    const ProgramRun r2 = runProgram("2" + in + "\r" + nowhere + "\r");
    ASSERT_FALSE(r2.errors.empty());
    EXPECT_EQ(r2.errors.front(), "76@186");
    const ProgramRun r5 =
        runProgram("5" + dir / "none.txt" + "\r" + nowhere + "\r" + nowhere + "\r");
    ASSERT_GE(r5.errors.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(r5.errors.begin(), r5.errors.begin() + 3),
              (std::vector<std::string>{"53@1012", "76@1013", "76@1014"}));
    EXPECT_TRUE(r5.endOfRun());
}

TEST(DialogueScreenTest, ANameThatWrapsMovesTheNextPromptDown) {
    // "     FICHEIRO DE ENTRADA? " is 26 characters; a 60-character name reaches row 5.
    const std::string name = "/tmp/" + std::string(55, 'n');
    const ProgramRun r = runProgram("3" + name + "\r" + "rep");
    EXPECT_EQ(r.row(4).substr(26), name.substr(0, 54));
    EXPECT_EQ(r.trimmed(5), name.substr(54));
    EXPECT_EQ(r.trimmed(6), "     FICHEIRO DE SAIDA  ? rep");
}

TEST(DialogueScreenTest, KeysTypedAheadOfTheMenuAreRead) {
    TempDir dir;
    const std::string out = dir / "  out .txt";
    // Typed in one go: the menu key and both names, a name with blanks kept as typed.
    const ProgramRun r = runProgram("4" + dir / "missing" + "\r" + out + "\r", {true});
    EXPECT_EQ(r.errors, (std::vector<std::string>{"53@906", "52@911", "52@972", "52@973"}));
    EXPECT_TRUE(std::filesystem::exists(out));
}

// A session of its own, for the steps that the whole runs cannot single out.
struct SessionBench : testing::ScriptedRun {
    std::optional<BoundedThread> program;  ///< after the run's pieces: it ends before they go

    // Runs work as the program thread, on a thread of its own; a test that gives up on it stops
    // the run.
    void start(std::function<void()> work) {
        program.emplace(std::move(work), [this] { run.requestStop(); });
    }
    // Starts the end of run, and waits until it has thrown away the keys that waited and waits
    // for the next one: whether it came that far (false also when the run ended instead).
    bool startEndOfRun() {
        start([this] { endOfRun(session); });
        return waitUntil([this] { return keys.discards() > 0 || program->done(); }) &&
               !program->done();
    }
    // Types a key at the end of run: whether it ended the run.
    bool endOfRunTakes(Key key) {
        keys.put(key);
        return program->end() && program->stopped();
    }
};

TEST(EndOfRunTest, KeysWaitingAreThrownAwayAndTheNextKeyEndsTheRun) {
    SessionBench b;
    TempDir dir;
    b.files.openForOutput(dir / "report.txt", 2);
    // More than the buffer holds: the keys beyond its 15 wait behind it, and go as well. Had the
    // end of run taken one of them instead of throwing them away, the run would have ended.
    for (int i = 0; i < 40; ++i) b.keys.hold(i % 2 == 0 ? Key{'a', 0} : Key{0, scan::kUp});
    ASSERT_TRUE(b.startEndOfRun()) << "the end of run did not throw away the keys typed before "
                                      "its prompt, or they ended the run";
    EXPECT_EQ(b.console.snapshot().text(25).substr(0, 26), "Press any key to continue ");
    EXPECT_EQ(b.keys.heldBack(), 0u);
    EXPECT_TRUE(b.endOfRunTakes(Key{0, scan::kF1})) << "a key without a character ends it too";
    EXPECT_FALSE(b.keys.take().has_value())
        << "every key typed before the prompt is thrown away, and F1 ends the run";
    EXPECT_TRUE(b.run.stopRequested());
    EXPECT_FALSE(b.files.isOpen(2)) << "every file is closed";
}

// A report left open for the end of run (the tacheometry's) whose last bytes cannot be written:
// the closing's error is shown, and after Yes the prompt still comes and a key ends the run.
TEST(EndOfRunTest, AReportThatCannotBeFinishedIsReportedAndTheRunStillEnds) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    SessionBench b;
    b.files.openForOutput("/dev/full", 2);
    ASSERT_EQ(b.files.output(2)->write("last line\r\n"), 0);  // still buffered
    ASSERT_TRUE(b.startEndOfRun()) << "the end of run did not come to its prompt";
    EXPECT_EQ(b.console.snapshot().text(25).substr(0, 25), "Press any key to continue");
    EXPECT_TRUE(b.endOfRunTakes(Key{'x', 0})) << "the key did not end the run";
    EXPECT_EQ(b.dialogs.errors(), (std::vector<std::string>{"75@1258"}));
    EXPECT_FALSE(b.files.isOpen(2));
}

TEST(EndOfRunTest, OutOfMemoryShowsTheCriticalBoxAndEndsWithoutTheEndOfRun) {
    SessionBench b;
    b.keys.put(Key{'0', 0});
    runProgramThread(b.session, []() -> std::optional<std::string> { throw std::bad_alloc(); });
    ASSERT_EQ(b.dialogs.shown.size(), 1u);
    EXPECT_EQ(b.dialogs.shown[0].caption, "Critical Error #1");
    EXPECT_EQ(b.dialogs.shown[0].text, "Out of memory");
    EXPECT_NE(b.console.snapshot().text(25).substr(0, 5), "Press");
}

// How a run ends decides its exit status: a stop signal counts while the run is under way; at
// the end-of-run prompt the run's work is done, and it ends as a finished run.
TEST(RunOutcomeTest, ASignalCountsOnlyBeforeTheEndOfRunPrompt) {
    const struct {
        std::optional<Key> key;
        int row;  ///< the signal comes once this row shows this text
        const char* text;
        int status;
    } cases[] = {
        {std::nullopt, 24, " CONSULTE      PROG.TXT", 143},  // waiting at the menu
        {Key{'0', 0}, 25, "Press any key to continue", 0},
    };
    for (const auto& c : cases) {
        SessionBench b;
        if (c.key) b.keys.put(*c.key);
        RunOutcome outcome;
        b.start([&] { outcome = runProgramThread(b.session); });
        EXPECT_TRUE(waitUntil([&] { return b.console.snapshot().text(c.row).starts_with(c.text); }))
            << "the run did not come to " << c.text;
        b.run.interrupt(SIGTERM);
        EXPECT_TRUE(b.program->end()) << "the stop signal did not end the run: " << c.text;
        EXPECT_EQ(outcome.interruption, SIGTERM) << c.text;
        EXPECT_EQ(outcome.exitStatus(), c.status) << c.text;
    }
}

TEST(RunOutcomeTest, ALostOutputIsNamedWithItsReason) {
    const struct {
        LostOutput lost;
        const char* line;
    } cases[] = {
        {{2, "/dev/full", ENOSPC},
         "topografia: /dev/full: No space left on device; the report is incomplete"},
        {{3, "coordenadas.txt", EIO},
         "topografia: coordenadas.txt: Input/output error; the coordinate list is incomplete"},
        {{2, "nowhere/rel.txt", ENOENT, false},
         "topografia: nowhere/rel.txt: No such file or directory; the report was not written"},
        // The same file as the input or the report: the program's own refusal, the box's words.
        {{3, "in.txt", 0, false},
         "topografia: in.txt: File already open; the coordinate list was not written"},
    };
    for (const auto& c : cases) {
        std::ostringstream line;
        writeLostOutputNotice(line, c.lost);
        EXPECT_EQ(line.str(), std::string(c.line) + "\n");
    }
}

// Memory that runs short ends the run as the critical error, whichever thread meets it: status
// 1, the box shown, or else left for start-up to write once the terminal is given back, and
// every output still open named with the reason of memory that ran short.
TEST(RunOutcomeTest, ACriticalErrorEndsWithStatusOne) {
    const auto noDate = []() -> std::optional<std::string> { throw std::bad_alloc(); };
    const struct {
        const char* why;
        bool okWithoutMemory;  ///< the box needs memory too, and finds none
        bool otherThread;      ///< met by another thread (the terminal's), not this one
        bool reportOpen;       ///< a report is open as memory runs short
        bool shown;            ///< the box was shown
    } cases[] = {
        {"met by the program thread", false, false, false, true},
        {"met by the program thread with a report open", false, false, true, true},
        {"met by the program thread, whose box finds no memory", true, false, true, false},
        {"met by another thread", false, true, true, false},
    };
    for (const auto& c : cases) {
        SessionBench b;
        TempDir dir;
        const std::string report = dir / "rel.txt";
        b.dialogs.okWithoutMemory = c.okWithoutMemory;
        if (c.reportOpen) b.files.openForOutput(report, file::kReport);
        if (c.otherThread) b.run.memoryRanShort();
        const RunOutcome outcome =
            c.otherThread ? runProgramThread(b.session) : runProgramThread(b.session, noDate);
        EXPECT_TRUE(outcome.errorRaised) << c.why;
        EXPECT_FALSE(outcome.endReached) << c.why;
        EXPECT_EQ(outcome.exitStatus(), 1) << c.why;
        EXPECT_EQ(b.dialogs.shown.size(), c.shown ? 1u : 0u) << c.why;
        EXPECT_EQ(outcome.criticalErrorUnshown, !c.shown) << c.why;
        EXPECT_FALSE(b.files.isOpen(file::kReport)) << c.why;
        ASSERT_EQ(outcome.lost.size(), c.reportOpen ? 1u : 0u) << c.why;
        if (c.reportOpen) {
            EXPECT_EQ(outcome.lost[0].number, file::kReport) << c.why;
            EXPECT_EQ(outcome.lost[0].name, report) << c.why;
            EXPECT_EQ(outcome.lost[0].reason, ENOMEM) << c.why;
            EXPECT_TRUE(outcome.lost[0].opened) << c.why;
        }
    }
}

}  // namespace
}  // namespace topo
