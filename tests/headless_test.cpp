// The real program with standard input that is not a terminal: keys from the input, boxes on
// standard error, and the exit status of every ending.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>

#include "support/child_process.h"
#include "support/computation_run.h"
#include "support/local_date.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::ChildExit;
using testing::fixture;
using testing::localReportDate;
using testing::readAll;
using testing::redated;
using testing::runChild;
using testing::runDate;
using testing::TempDir;

constexpr const char* kProgram = TOPO_PROGRAM;
const std::string kFullReport =
    "topografia: /dev/full: No space left on device; the report is incomplete\n";
constexpr const char* kMissingFileBox =
    "Unhandled Error #53\nLine: 85 (in main module)\nFile not found\nContinue?\n";

TEST(HeadlessTest, KeyZeroAndIgnoredKeysEndTheRun) {
    const struct {
        const char* input;
        int code;
    } cases[] = {
        {"0", 0},
        {"9x0", 0},
        {"0\n\n\n", 0},
        {"", 1},  // the input ends before the run reaches its end
    };
    for (const auto& [input, code] : cases) {
        const ChildExit r = runChild(kProgram, input);
        EXPECT_TRUE(r.exited) << input;
        EXPECT_EQ(r.code, code) << input;
        EXPECT_EQ(r.err, "") << input;
    }
}

TEST(HeadlessTest, InputEndingInsideAFileNameOpensAndCreatesNothing) {
    TempDir dir;
    const std::string in = dir.write("in.txt", "x");
    const ChildExit r = runChild(kProgram, "2" + in + "\n" + dir / "out.txt");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "out.txt"));
}

TEST(HeadlessTest, ErrorDialogGoesToStandardErrorAndTakesItsAnswerFromTheInput) {
    TempDir dir;
    const std::string missing = dir / "missing.txt";
    const std::string keys = "1" + missing + "\r\n" + dir / "out.txt" + "\n";
    const struct {
        const char* answer;
        bool reportCreated;
    } cases[] = {
        {"N", false}, {"n", false}, {"Y", true},
        {"y", true},  {"\n", true}, {"xN", false},  // a key the box does not take is passed over
        {"", false},                                // the input ends at the box: the run stops
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir / "out.txt");
        const ChildExit r = runChild(kProgram, keys + c.answer);
        EXPECT_EQ(r.code, 1) << c.answer;
        // After Yes the next box (the first read of the missing file) meets the end of the
        // input, which stops the run as No would.
        EXPECT_EQ(r.err.substr(0, std::strlen(kMissingFileBox)), kMissingFileBox) << c.answer;
        EXPECT_EQ(r.err.size() > std::strlen(kMissingFileBox), c.reportCreated) << c.answer;
        EXPECT_EQ(std::filesystem::exists(dir / "out.txt"), c.reportCreated) << c.answer;
    }
}

TEST(HeadlessTest, RelativeNamesResolveInTheProgramsFolder) {
    const std::filesystem::path folder = std::filesystem::path(kProgram).parent_path();
    const std::string name = "headless-relative-test.txt";
    std::filesystem::remove(folder / name);
    TempDir dir;
    const std::string in = dir.write("in.txt", "");
    const ChildExit r = runChild(kProgram, "4" + in + "\n" + name + "\n");
    EXPECT_EQ(r.code, 1) << "the empty input file raises an error";
    EXPECT_TRUE(std::filesystem::exists(folder / name));
    std::filesystem::remove(folder / name);
}

TEST(HeadlessTest, StopSignalsWhileANameIsTypedEndAtOnce) {
    TempDir dir;
    const std::string in = dir / "in.txt";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const ChildExit r = runChild(
            kProgram, "2" + in, {.signal = signal, .signalAfter = std::chrono::milliseconds(300)});
        EXPECT_TRUE(r.exited) << signal;
        EXPECT_EQ(r.code, 128 + signal) << signal;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Every ending of a scripted run and its exit status: 0 once the run reaches its end-of-run
// prompt without an error, 1 for a run that raised an error or whose keys ran out before that
// prompt. A report that could not be written is named on standard error at the end, whether a
// box showed its failure or not.
TEST(HeadlessTest, EveryEndingHasItsExitStatus) {
    TempDir dir;
    const std::string good = dir.write("good.txt", fixture("radiation/two-stations.txt"));
    // A station of one point that the file does not hold: error 62 at the point's reading.
    const std::string cut = dir.write("cut.txt", "CORTADO,2\r\nE1,100,200,10,0,1.5,1\r\n");
    const std::string missing = dir / "missing.txt";
    const std::string out = dir / "out.txt";
    const std::string yesToAll(40, 'Y');  // more than the boxes; the rest go at the prompt
    const struct {
        const char* why;
        std::string keys;
        int code;
        bool reportEnds;  ///< the report holds its signature block
        std::string lastLine;
    } cases[] = {
        {"a clean run, a key at its prompt", "4" + good + "\n" + out + "\n\n", 0, true, ""},
        {"a clean run whose input ends at its prompt", "4" + good + "\n" + out + "\n", 0, true, ""},
        {"key 0", "0", 0, false, ""},
        {"the input ends before the report's name is given", "4" + good + "\n" + out, 1, false, ""},
        {"an input cut short, Yes to every box", "4" + cut + "\n" + out + "\n" + yesToAll, 1, true,
         "Continue?\n"},
        {"an input cut short, No", "4" + cut + "\n" + out + "\nN", 1, false, "Continue?\n"},
        {"a missing input, No", "4" + missing + "\n" + out + "\nN", 1, false, "Continue?\n"},
        {"a report to /dev/full, Yes", "4" + good + "\n/dev/full\n" + yesToAll, 1, false,
         "Continue?\n" + kFullReport},
        {"a report to /dev/full, No", "4" + good + "\n/dev/full\nN", 1, false,
         "Line: 984 (in main module)\nPath/File access error\nContinue?\n" + kFullReport},
        {"an input cut short, a report to /dev/full, No", "4" + cut + "\n/dev/full\nN", 1, false,
         "Continue?\n" + kFullReport},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(out);
        const ChildExit r = runChild(kProgram, c.keys);
        EXPECT_TRUE(r.exited) << c.why;
        EXPECT_EQ(r.code, c.code) << c.why;
        EXPECT_TRUE(r.err.ends_with(c.lastLine)) << c.why << "\n" << r.err;
        if (c.lastLine.find("topografia:") == std::string::npos) {
            EXPECT_EQ(r.err.find("topografia:"), std::string::npos) << c.why << "\n" << r.err;
        }
        EXPECT_EQ(readAll(out).find("TAVO:") != std::string::npos, c.reportEnds) << c.why;
    }
}

// Key 5 writes a report and a coordinate list: each that fails is named on standard error when
// the run ends, in the order of the failures, and never one that did not fail. The boxes (the
// closing step's 75 is the same for both) name no file.
TEST(HeadlessTest, Key5NamesTheOutputsThatFailedAndNoOther) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempDir dir;
    const std::string good = dir.write("good.txt", fixture("radiation/two-stations.txt"));
    const std::string report = dir / "rel.txt";
    const std::string list = dir / "xyz.txt";
    const std::string nowhere = dir / "nowhere/rel.txt";
    const std::string full = "/dev/full";
    const std::string yesToAll(60, 'Y');  // more than the boxes; the rest go at the prompt
    const std::string fullList =
        "topografia: /dev/full: No space left on device; the coordinate list is incomplete\n";
    const struct {
        const char* why;
        std::string report, list, answers;
        std::string named;  ///< what standard error ends with, from its first "topografia:"
    } cases[] = {
        {"the report fails as the files close, No", full, list, "N", kFullReport},
        {"the report fails as the files close, Yes", full, list, yesToAll, kFullReport},
        {"the list fails as the files close, No", report, full, "N", fullList},
        {"the list fails as the files close, Yes", report, full, yesToAll, fullList},
        // The list on the report's own file is refused at its opening (55), long before the
        // report fails as the files close.
        {"the list refused, then the report failing", full, full, yesToAll,
         "topografia: /dev/full: File already open; the coordinate list was not written\n" +
             kFullReport},
        {"the report's folder does not exist, No", nowhere, list, "N",
         "topografia: " + nowhere + ": No such file or directory; the report was not written\n"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(report);
        std::filesystem::remove(list);
        const ChildExit r =
            runChild(kProgram, "5" + good + "\n" + c.report + "\n" + c.list + "\n" + c.answers);
        EXPECT_TRUE(r.exited) << c.why;
        EXPECT_EQ(r.code, 1) << c.why;
        const size_t first = r.err.find("topografia:");
        ASSERT_NE(first, std::string::npos) << c.why << "\n" << r.err;
        EXPECT_GT(first, 0u) << c.why << ": a box showed the failure first";
        EXPECT_EQ(r.err.substr(first), c.named) << c.why;
    }
}

// Gives a computation, which has opened the named pipe as its input file, key 6 stations of
// one point each, one after another, until the program goes away.
void feedStationsForever(const std::string& pipe) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int fd = -1;
    // Without a reader yet, opening for writing fails at once; the program opens it soon.
    while ((fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
        if (errno != ENXIO || std::chrono::steady_clock::now() > end) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    fcntl(fd, F_SETFL, 0);
    const std::string head = "Z,D,E\r\nSEM FIM,1000000\r\n";
    std::string stations;
    for (int i = 0; i < 100; ++i) stations += "E1,100,200,10,0,1.5,1\r\nP1,50,100,1.5,0.5\r\n";
    bool open = write(fd, head.data(), head.size()) > 0;
    while (open) open = write(fd, stations.data(), stations.size()) > 0;
    close(fd);
}

// A stop signal during a long computation: the run ends after the step in progress with 143,
// and the report keeps what the steps before it wrote.
TEST(HeadlessTest, SigtermDuringALongRunEndsItWith143) {
    std::signal(SIGPIPE, SIG_IGN);  // the feeder meets the program's end as a failed write
    TempDir dir;
    const std::string pipe = dir / "in.pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string out = dir / "out.txt";
    std::thread feeder([&] { feedStationsForever(pipe); });
    const ChildExit r =
        runChild(kProgram, "6" + pipe + "\n" + out + "\n",
                 {.signal = SIGTERM,
                  .signalAfter = std::chrono::milliseconds(0),
                  // Once the first buffer of the report has gone out: well into the run.
                  .signalWhen = [&] {
                      std::error_code none;
                      return std::filesystem::file_size(out, none) > 0 && !none;
                  }});
    feeder.join();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.code, 143);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(readAll(out).starts_with("                         Topografia \r\n"));
}

// Standard input is read as UTF-8: names in Portuguese open and create exactly those names;
// Backspace (byte 8) after "ã" removes the whole letter; a byte that is no UTF-8, from a
// script written in the code page, is the code page's letter.
TEST(HeadlessTest, NamesInUtf8OpenAndCreateExactlyThoseNames) {
    TempDir dir;
    const std::string in = dir.write("irradiação.txt", fixture("radiation/two-stations.txt"));
    const struct {
        std::string typedReport;
        std::string created;
    } cases[] = {
        {dir / "relatório São João.txt", dir / "relatório São João.txt"},
        {dir / "relat\xa2rio.txt", dir / "relatório.txt"},  // 0xA2 is o-acute in the code page
    };
    for (const auto& c : cases) {
        const std::string day = localReportDate();
        const std::string typedInput = dir / "irradiaã\bção.txt";
        const ChildExit r = runChild(kProgram, "4" + typedInput + "\n" + c.typedReport + "\n\n");
        EXPECT_EQ(r.code, 0) << c.created;
        EXPECT_EQ(r.err, "") << "no error box: " << c.created;
        const std::string report = readAll(c.created);
        EXPECT_EQ(report, redated(fixture("radiation/two-stations-key4-report.txt"), "07-03-2021",
                                  runDate(report, day)))
            << c.created;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3)
        << "no other file was made";
}

}  // namespace
}  // namespace topo
