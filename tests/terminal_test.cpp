// The real program in a pseudo-terminal: what it draws, how it reads keys, and that every
// ending gives the terminal back as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "support/computation_run.h"
#include "support/local_date.h"
#include "support/pty_process.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::fixture;
using testing::localReportDate;
using testing::PtyOptions;
using testing::PtyProcess;
using testing::readAll;
using testing::redated;
using testing::runDate;
using testing::TempDir;
using testing::VtScreen;

constexpr const char* kProgram = TOPO_PROGRAM;
constexpr const char* kHint =
    " CONSULTE      PROG.TXT PARA SABER OS FORMATOS DOS FICHEIROS DE ENTRADA";
constexpr const char* kPressAnyKey = "Press any key to continue";

// The terminal's ANSI colours for the palette's black, blue, green, cyan and red.
constexpr int kAnsiBlack = 0, kAnsiBlue = 4, kAnsiGreen = 2, kAnsiCyan = 6, kAnsiRed = 1;

// Keys as an xterm sends them in the modes the program sets.
constexpr const char* kUp = "\x1bOA";
constexpr const char* kDelete = "\x1b[3~";
constexpr const char* kF1 = "\x1bOP";
constexpr const char* kUnknown = "\x1b[99;7~";
constexpr const char* kAltX = "\x1bx";
constexpr char kCtrlC = 3;
constexpr char kCtrlS = 19;

// The menu's last line, and the blank green row below it, are in.
bool showsMenu(const VtScreen& s) {
    return s.row(24) == kHint && s.at(25, 80).bg == kAnsiGreen;
}
bool showsEnd(const VtScreen& s) {
    return s.row(25) == kPressAnyKey;
}

constexpr const char* kInputPrompt = "     FICHEIRO DE ENTRADA? ";
constexpr const char* kReportPrompt = "     FICHEIRO DE SAIDA  ? ";

// Types text at the prompt on row `row` and waits until the whole of it is echoed there.
void typeAt(PtyProcess& p, int row, const std::string& prompt, const std::string& text) {
    p.send(text);
    ASSERT_TRUE(p.waitFor([&](const VtScreen& s) { return s.row(row) == prompt + text; }))
        << p.screen().row(row);
}

// Chooses a computation and waits for its dialogue.
void choose(PtyProcess& p, char key) {
    p.send(std::string(1, key));
    ASSERT_TRUE(
        p.waitFor([](const VtScreen& s) { return s.row(4) == "     FICHEIRO DE ENTRADA?"; }));
}

// Whether a row of the screen holds the text.
bool shows(const VtScreen& s, const std::string& text) {
    for (int r = 1; r <= 25; ++r) {
        if (s.row(r).find(text) != std::string::npos) return true;
    }
    return false;
}

// The terminal is as it was before the program: main screen, cursor shown, keypad and cursor
// keys in their normal modes, the title back, the same line discipline.
void expectGivenBack(const PtyProcess& p) {
    EXPECT_FALSE(p.screen().alternate());
    EXPECT_TRUE(p.screen().cursorVisible());
    EXPECT_FALSE(p.screen().applicationKeypad());
    EXPECT_FALSE(p.screen().applicationCursorKeys());
    EXPECT_EQ(p.screen().title(), "original");
    EXPECT_TRUE(testing::sameMode(p.mode(), p.modeBefore()));
}

// At "Press any key to continue": the key ends the run with status 0, and the terminal is given
// back.
void endWithAKey(PtyProcess& p, const std::string& key = "x") {
    p.send(key);
    EXPECT_EQ(p.waitExit(), 0);
    expectGivenBack(p);
}

TEST(TerminalTest, MenuRowsAndColoursThenKeyZeroEndsTheRun) {
    PtyProcess p(kProgram);
    ASSERT_TRUE(p.waitFor(showsMenu)) << p.output();
    const VtScreen& s = p.screen();
    EXPECT_TRUE(s.alternate());
    EXPECT_FALSE(s.cursorVisible());
    EXPECT_EQ(s.title(), "Untitled");
    const struct {
        int row;
        const char* text;
        int fg;
    } rows[] = {
        {4, "          *************************************************************", kAnsiBlue},
        {6, "          *                PROGRAMAS DE TOPOGRAFIA                    *", kAnsiBlue},
        {8, "          *    1.  ORIENTACAO DE GIRO                  ( Prima 1 )    *", kAnsiBlue},
        {13, "          *    6.  CLASSICO                            ( Prima 6 )    *", kAnsiBlue},
        {15, "          *************************************************************", kAnsiBlue},
        {22, "                                  *       SAIR        ( Prima 0)      *", kAnsiRed},
        {23, "                                  *************************************", kAnsiRed},
        {24, kHint, kAnsiBlack},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(s.row(r.row), r.text) << r.row;
        const int firstMark = static_cast<int>(std::string(r.text).find_first_not_of(' ')) + 1;
        EXPECT_EQ(s.at(r.row, firstMark).fg, r.fg) << r.row;
    }
    for (const int r : {1, 2, 3, 16, 20, 25}) EXPECT_EQ(s.row(r), "") << r;
    for (int r = 1; r <= 25; ++r) {
        for (int c = 1; c <= 80; ++c) ASSERT_EQ(s.at(r, c).bg, kAnsiGreen) << r << "," << c;
    }

    // Letters, arrows, function keys and unknown sequences change nothing.
    std::vector<std::string> menu;
    for (int r = 1; r <= 25; ++r) menu.push_back(s.row(r));
    p.send(std::string("a") + kUp + kF1 + kUnknown + kAltX + "\r\x1b\xff\xc3(\xe2\x82");
    p.settle();
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(s.row(r), menu[r - 1]) << r;

    p.send("0");
    ASSERT_TRUE(p.waitFor(showsEnd));
    for (int r = 1; r < 25; ++r) EXPECT_EQ(s.row(r), "") << r;
    EXPECT_EQ(s.at(1, 1).bg, kAnsiGreen);
    EXPECT_EQ(s.at(25, 1).fg, kAnsiBlack);
    EXPECT_EQ(s.at(25, 80).bg, kAnsiGreen);
    endWithAKey(p, "q");
}

TEST(TerminalTest, ErrorDialogIsABoxOverTheScreen) {
    TempDir dir;
    const std::string out = dir / "out.txt";
    for (const bool yes : {false, true}) {
        PtyProcess p(kProgram);
        ASSERT_TRUE(p.waitFor(showsMenu));
        choose(p, '1');
        typeAt(p, 4, kInputPrompt, dir / "missing.txt");
        p.send("\r");
        typeAt(p, 5, kReportPrompt, out);
        p.send("\r");
        // The box is drawn in one go, but may be read in pieces: wait for its last row.
        ASSERT_TRUE(p.waitFor([&](const VtScreen& s) { return shows(s, "[ No ]"); })) << p.output();
        const VtScreen& s = p.screen();
        EXPECT_TRUE(shows(s, "Unhandled Error #53"));
        EXPECT_TRUE(shows(s, "Line: 85 (in main module)"));
        EXPECT_TRUE(shows(s, "File not found"));
        EXPECT_TRUE(shows(s, "Continue?"));
        EXPECT_TRUE(shows(s, "[ Yes ]"));
        EXPECT_EQ(s.row(2), "                           ORIENTACAO DE GIRO") << "the screen under";
        if (yes) {
            p.send("\r");  // Yes has the focus first
            // The computation goes on without its input file: every read of it fails.
            for (const char* line : {"Line: 88 (in main module)", "Line: 133 (in main module)",
                                     "Line: 134 (in main module)"}) {
                ASSERT_TRUE(p.waitFor([&](const VtScreen& v) { return shows(v, line); })) << line;
                p.send("\r");
            }
            ASSERT_TRUE(p.waitFor(showsEnd));
            for (int r = 1; r < 25; ++r) EXPECT_EQ(s.row(r), "") << "the box is gone: " << r;
            p.send(kUp);  // a key without a character ends the run too
        } else {
            p.send("\t");  // the focus moves to No
            p.send("\r");
        }
        EXPECT_EQ(p.waitExit(), 1) << "an error was raised";
        EXPECT_EQ(std::filesystem::exists(out), yes);
        EXPECT_EQ(p.output().find(kPressAnyKey) != std::string::npos, yes);
        expectGivenBack(p);
    }
}

TEST(TerminalTest, KeysOfALineInputAndNamesInUnicode) {
    TempDir dir;
    // A radiation of no stations: a run that raises no error.
    const std::string in = dir.write("in.txt", "T,0\r\nAna\r\nRui\r\n");
    PtyProcess p(kProgram);
    ASSERT_TRUE(p.waitFor(showsMenu));
    choose(p, '4');
    typeAt(p, 4, kInputPrompt, in);
    p.send("\r");
    // Keys without a character do nothing while a name is typed; "í" arrives as UTF-8, is
    // typed as code 161 and shown and opened as "í" again.
    typeAt(p, 5, kReportPrompt, dir / "sa");
    p.send(std::string(kUp) + kDelete + kF1 + kUnknown + kAltX + "x\x7f\xc3\xad");
    ASSERT_TRUE(p.waitFor([&](const VtScreen& s) { return s.row(5).ends_with("saí"); }));
    p.send("da.txt");
    ASSERT_TRUE(p.waitFor([&](const VtScreen& s) {
        return s.row(5) == "     FICHEIRO DE SAIDA  ? " + dir / "saída.txt";
    })) << p.screen().row(4)
        << "|" << p.screen().row(5);
    EXPECT_TRUE(p.screen().cursorVisible()) << "the cursor shows while a name is typed";
    EXPECT_EQ(p.screen().cursorRow(), 5);
    EXPECT_EQ(p.screen().at(4, 1).bg, kAnsiCyan);
    EXPECT_EQ(p.screen().at(2, 20).fg, kAnsiBlue);
    p.send("\r");
    ASSERT_TRUE(p.waitFor(showsEnd)) << [&] {
        std::string all;
        for (int r = 1; r <= 25; ++r) all += p.screen().row(r) + "\n";
        return all;
    }();
    EXPECT_TRUE(std::filesystem::exists(dir / "saída.txt"));
    endWithAKey(p, "\r");
}

// Alt+Enter is the window's full-screen switch: it gives no key, so it neither adds an Escape
// to a name being typed nor ends the name.
TEST(TerminalTest, AltEnterGivesNoKey) {
    PtyProcess p(kProgram);
    ASSERT_TRUE(p.waitFor(showsMenu));
    choose(p, '4');
    typeAt(p, 4, kInputPrompt, "ab");
    p.send("\x1b\r");
    p.settle();
    p.send("c");
    ASSERT_TRUE(p.waitFor([](const VtScreen& s) {
        return s.row(4) == std::string(kInputPrompt) + "abc";
    })) << p.screen().row(4);
    EXPECT_EQ(p.screen().row(5), "") << "the name is still being typed";
    p.send(std::string(1, kCtrlC));
    EXPECT_EQ(p.waitExit(), 130);
    expectGivenBack(p);
}

// Ctrl+C or a stop signal ends the run before "Press any key to continue", with 128 plus the
// signal's number (Ctrl+C as SIGINT).
TEST(TerminalTest, CtrlCAndStopSignalsEndAtOnce) {
    TempDir dir;
    const struct {
        int signal;   // 0: Ctrl+C typed
        bool inName;  // while the input file's name is typed: no Enter and no other key follows
    } endings[] = {
        {0, false},  // at the menu
        {0, true},  {SIGTERM, true}, {SIGINT, true}, {SIGHUP, true},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(
            (e.signal == 0 ? std::string("Ctrl+C") : "signal " + std::to_string(e.signal)) +
            (e.inName ? " while a name is typed" : " at the menu"));
        PtyProcess p(kProgram);
        ASSERT_TRUE(p.waitFor(showsMenu));
        if (e.inName) {
            choose(p, '4');
            typeAt(p, 4, kInputPrompt, dir / "in");
        }
        if (e.signal == 0) {
            p.send(std::string(1, kCtrlC));
        } else {
            p.signal(e.signal);
        }
        EXPECT_EQ(p.waitExit(), 128 + (e.signal == 0 ? SIGINT : e.signal));
        EXPECT_EQ(p.output().find(kPressAnyKey), std::string::npos);
        expectGivenBack(p);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "nothing opened or created";
}

// The key after Ctrl+S ends the pause and nothing more: the menu takes the key after it. Had
// the 0 been passed on, the run would stand at its end and the 4 would end it.
TEST(TerminalTest, CtrlSPausesUntilTheNextKeyWhichIsNotPassedOn) {
    PtyProcess p(kProgram);
    ASSERT_TRUE(p.waitFor(showsMenu));
    p.send(std::string(1, kCtrlS) + "0");
    choose(p, '4');
    EXPECT_FALSE(shows(p.screen(), kPressAnyKey));
    p.send(std::string(1, kCtrlC));
    EXPECT_EQ(p.waitExit(), 130);
    expectGivenBack(p);
}

TEST(TerminalTest, UnknownOrMissingTermFallsBack) {
    for (const std::optional<std::string>& term :
         {std::optional<std::string>("no-such-terminal"), std::optional<std::string>()}) {
        PtyProcess p(kProgram, PtyOptions{.term = term});
        ASSERT_TRUE(p.waitFor(showsMenu)) << p.output();
        p.send("0");
        ASSERT_TRUE(p.waitFor(showsEnd));
        endWithAKey(p);
    }
}

// Key 4's report of the two-station fixture, checked by hand, as the real program writes it on
// the day it ran.
void expectRadiationReport(const std::string& path, const std::string& dayBefore) {
    const std::string got = readAll(path);
    EXPECT_EQ(got, redated(fixture("radiation/two-stations-key4-report.txt"), "07-03-2021",
                           runDate(got, dayBefore)))
        << path;
}

// Gives the program, blocked in opening the named pipe as its input file, the bytes of the file.
bool feedPipe(const std::string& path, const std::string& bytes) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int fd = -1;
    // Without a reader yet, opening for writing fails at once; the program opens it soon.
    while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
        if (errno != ENXIO || std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    fcntl(fd, F_SETFL, 0);
    const bool written = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    return written;
}

// Chooses key 4 and types the names: an input file that is a named pipe, so that the
// computation waits in its first step, reading no keys, until the test gives it its bytes.
void startOnAPipe(PtyProcess& p, const std::string& pipe, const std::string& report) {
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(p.waitFor(showsMenu));
    choose(p, '4');
    typeAt(p, 4, kInputPrompt, pipe);
    p.send("\r");
    typeAt(p, 5, kReportPrompt, report);
    p.send("\r");
    // The cursor goes when the last name is taken.
    ASSERT_TRUE(p.waitFor([](const VtScreen& s) { return !s.cursorVisible(); }));
}

TEST(TerminalTest, NamesPastedInOneWriteEachArriveWhole) {
    TempDir dir;
    const std::string folder = dir / "obras/2026/norte";
    std::filesystem::create_directories(folder);
    std::string in = folder + "/irradiacao-";
    ASSERT_LT(in.size(), 60u) << "the temporary folder's name is too long for this test";
    in += std::string(70 - in.size() - 4, 'x') + ".txt";
    ASSERT_EQ(in.size(), 70u);
    std::ofstream(in, std::ios::binary) << fixture("radiation/two-stations.txt");
    const std::string out = folder + "/relatorio-de-irradiacao.txt";
    const std::string day = localReportDate();

    PtyProcess p(kProgram);
    ASSERT_TRUE(p.waitFor(showsMenu));
    choose(p, '4');
    p.send(in + "\r");
    // 26 + 70 characters: the name wraps onto row 5, and the next prompt is on row 6.
    ASSERT_TRUE(p.waitFor([&](const VtScreen& s) {
        return s.row(4) + s.row(5) == kInputPrompt + in && s.row(6) == "     FICHEIRO DE SAIDA  ?";
    })) << p.screen().row(4)
        << "|" << p.screen().row(5) << "|" << p.screen().row(6);
    p.send(out + "\r");
    ASSERT_TRUE(p.waitFor(showsEnd));
    endWithAKey(p);
    expectRadiationReport(out, day);
}

TEST(TerminalTest, ANamePastedBeyond255CharactersKeepsItsFirst255) {
    TempDir dir;
    // The first 255 characters name the input file, in a folder since a file's own name is
    // shorter; the 45 after them are ignored, and the Enter and the report name behind them
    // are read as they come.
    const std::string folder = dir / std::string(120, 'p');
    std::filesystem::create_directories(folder);
    ASSERT_LT(folder.size(), 200u);
    const std::string in = folder + "/" + std::string(255 - folder.size() - 1, 'q');
    std::ofstream(in, std::ios::binary) << fixture("radiation/two-stations.txt");
    const std::string out = dir / "relatorio.txt";
    const std::string day = localReportDate();

    PtyProcess p(kProgram);
    ASSERT_TRUE(p.waitFor(showsMenu));
    choose(p, '4');
    p.send(in + std::string(45, 'r') + "\r" + out + "\r");
    ASSERT_TRUE(p.waitFor(showsEnd)) << p.output();
    endWithAKey(p);
    expectRadiationReport(out, day);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
        << "the folder and the report, nothing else";
}

TEST(TerminalTest, PortugueseLettersInNamesAreEchoedAndOpenedAsTyped) {
    TempDir dir;
    const std::string in = dir.write("irradiação.txt", fixture("radiation/two-stations.txt"));
    const std::string out = dir / "relatório São João.txt";
    const std::string day = localReportDate();

    PtyProcess p(kProgram);
    ASSERT_TRUE(p.waitFor(showsMenu));
    choose(p, '4');
    const auto echoes = [&](int row, const std::string& text) {
        return p.waitFor([&](const VtScreen& s) { return s.row(row) == text; });
    };
    p.send(dir / "irradiaã");
    ASSERT_TRUE(echoes(4, kInputPrompt + dir / "irradiaã")) << p.screen().row(4);
    p.send("\x7f");  // Backspace: the whole "ã" goes
    ASSERT_TRUE(echoes(4, kInputPrompt + dir / "irradia")) << p.screen().row(4);
    p.send("ção.txt");
    ASSERT_TRUE(echoes(4, kInputPrompt + in)) << p.screen().row(4);
    p.send("\r" + out);
    ASSERT_TRUE(echoes(5, kReportPrompt + out)) << p.screen().row(5);
    p.send("\r");
    ASSERT_TRUE(p.waitFor(showsEnd)) << p.screen().row(4);
    endWithAKey(p);
    expectRadiationReport(out, day);
}

// A terminal that sends bytes that are no UTF-8 (one set to the code page, say) loses none of
// them, nor the keys after them: each is the code page's character of that byte.
TEST(TerminalTest, BytesThatAreNoUtf8AreTheCodePagesCharacters) {
    TempDir dir;
    const std::string in = dir.write("in.txt", "T,0\r\nAna\r\nRui\r\n");  // no stations
    PtyProcess p(kProgram);
    ASSERT_TRUE(p.waitFor(showsMenu));
    choose(p, '4');
    // 0xA2 is o-acute in the code page; 0xC3 would start a character, but "(" does not go on.
    p.send(in + "\r" + dir / "relat\xa2rio\xc3(1).txt");
    ASSERT_TRUE(p.waitFor([&](const VtScreen& s) {
        return s.row(5) == kReportPrompt + dir / "relatório├(1).txt";
    })) << p.screen().row(5);
    p.send("\r");
    ASSERT_TRUE(p.waitFor(showsEnd));
    EXPECT_TRUE(std::filesystem::exists(dir / "relatório├(1).txt"));
    endWithAKey(p);
}

TEST(TerminalTest, CtrlCActsAtOnceWhile200PastedKeysWait) {
    TempDir dir;
    const std::string pipe = dir / "in.pipe";
    PtyProcess p(kProgram);
    startOnAPipe(p, pipe, dir / "out.txt");
    // Pasted while the computation reads no keys: 15 fill the buffer, the rest wait behind it.
    p.send(std::string(200, 'k'));
    ASSERT_TRUE(p.waitFor([&](const VtScreen&) { return p.unread() == 0; }));
    // An input file that ends before its station: the error box holds the program, and the
    // keys go on waiting.
    ASSERT_TRUE(feedPipe(pipe, "T,1\r\n"));
    ASSERT_TRUE(p.waitFor([](const VtScreen& s) { return shows(s, "[ No ]"); })) << p.output();
    EXPECT_TRUE(shows(p.screen(), "Input past end of file"));
    // Ctrl+C behind the 185 keys that wait closes the box and ends the run by itself: the box
    // takes none of those keys, so one queued behind them would never be seen.
    p.send(std::string(1, kCtrlC));
    EXPECT_EQ(p.waitExit(), 130);
    EXPECT_EQ(p.output().find(kPressAnyKey), std::string::npos);
    expectGivenBack(p);
}

TEST(TerminalTest, KeysTypedDuringAComputationAreThrownAwayAtTheEndOfRun) {
    TempDir dir;
    const std::string pipe = dir / "in.pipe";
    const std::string out = dir / "out.txt";
    PtyProcess p(kProgram);
    startOnAPipe(p, pipe, out);
    // More than the buffer holds, of every kind: characters, Enter, keys without a character.
    p.send(std::string("0123456789\rabcdefghij") + kUp + kF1 + "\r" + std::string(40, 'y'));
    ASSERT_TRUE(p.waitFor([&](const VtScreen&) { return p.unread() == 0; }));
    ASSERT_TRUE(feedPipe(pipe, "T,0\r\nAna\r\nRui\r\n"));  // a radiation of no stations
    ASSERT_TRUE(p.waitFor([&](const VtScreen& s) { return showsEnd(s) || !p.running(); }));
    // None of the keys typed before the prompt ends the run.
    p.settle(std::chrono::milliseconds(500));
    ASSERT_TRUE(p.running()) << "a key typed before the prompt ended the run";
    endWithAKey(p);
    EXPECT_TRUE(std::filesystem::exists(out));
}

constexpr const char* kMenuTop =
    "          *************************************************************";
constexpr const char* kMenuTitle =
    "          *                PROGRAMAS DE TOPOGRAFIA                    *";
constexpr const char* kTooSmall = "A JANELA DEVE TER PELO MENOS 80 COLUNAS POR 25 LINHAS";

// What a row of the given width shows of a row of the screen.
std::string cutTo(const std::string& row, int columns) {
    std::string shown = row.substr(0, static_cast<size_t>(columns));
    shown.erase(shown.find_last_not_of(' ') + 1);
    return shown;
}

// A terminal smaller than 80x25 shows what fits and says on its last visible row, cut to its
// width, that it must be larger; made large enough, it shows the whole screen again. A box
// drawn meanwhile is seen and answered.
TEST(TerminalTest, ASmallTerminalAsksForEightyByTwentyFive) {
    const struct {
        int rows, columns;
        std::string notice;
        bool endOfRunWhileSmall;  // key 0 is read before the terminal is made larger
    } sizes[] = {
        {20, 60, kTooSmall, false},
        // narrow only: the notice below row 25
        {30, 40, "A JANELA DEVE TER PELO MENOS 80 COLUNAS", false},
        // the end of run's prompt on row 25, beyond the terminal's last row
        {10, 40, "A JANELA DEVE TER PELO MENOS 80 COLUNAS", true},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.rows) + "x" + std::to_string(size.columns));
        PtyProcess p(kProgram, PtyOptions{.rows = size.rows, .columns = size.columns});
        ASSERT_TRUE(p.waitFor([&](const VtScreen& s) {
            return s.row(size.rows) == size.notice && s.row(4) == cutTo(kMenuTop, size.columns) &&
                   s.row(6) == cutTo(kMenuTitle, size.columns);
        })) << p.screen().row(size.rows);
        if (size.endOfRunWhileSmall) {
            p.send("0");
            // The end of run clears the menu away.
            ASSERT_TRUE(p.waitFor([](const VtScreen& s) { return s.row(4).empty(); }));
        }
        p.resize(25, 80);
        ASSERT_TRUE(p.waitFor(size.endOfRunWhileSmall ? showsEnd : showsMenu)) << p.output();
        for (int r = 1; r <= 25; ++r)
            EXPECT_EQ(p.screen().row(r).find("JANELA"), std::string::npos);
        if (size.endOfRunWhileSmall) {
            endWithAKey(p);
        } else {
            p.send(std::string(1, kCtrlC));
            EXPECT_EQ(p.waitExit(), 130);
            expectGivenBack(p);
        }
    }

    TempDir dir;
    PtyProcess p(kProgram, PtyOptions{.rows = 20, .columns = 60});
    ASSERT_TRUE(p.waitFor([](const VtScreen& s) { return s.row(20) == kTooSmall; }));
    choose(p, '1');
    p.send(dir / "missing.txt" + "\r" + dir / "out.txt" + "\r");
    // The box stands whole above the notice.
    const auto boxRow = [](const VtScreen& s, const std::string& text) {
        for (int r = 1; r < 20; ++r) {
            if (s.row(r).find(text) != std::string::npos) return r;
        }
        return 0;
    };
    ASSERT_TRUE(p.waitFor([&](const VtScreen& s) { return boxRow(s, "[ No ]") != 0; }))
        << p.output();
    EXPECT_LT(boxRow(p.screen(), "Unhandled Error #53"), boxRow(p.screen(), "[ No ]"));
    EXPECT_EQ(p.screen().row(20), kTooSmall);
    p.send("n");
    EXPECT_EQ(p.waitExit(), 1);
    expectGivenBack(p);
}

}  // namespace
}  // namespace topo
