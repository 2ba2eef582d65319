// The real program with standard input that is not a terminal: keys from the input, boxes on
// standard error, every ending with exit code 0.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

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
constexpr const char* kMissingFileBox =
    "Unhandled Error #53\nLine: 85 (in main module)\nFile not found\nContinue?\n";

TEST(HeadlessTest, KeyZeroAndIgnoredKeysEndWithExitCodeZero) {
    for (const char* input : {"0", "9x0", "0\n\n\n", ""}) {
        const ChildExit r = runChild(kProgram, input);
        EXPECT_TRUE(r.exited) << input;
        EXPECT_EQ(r.code, 0) << input;
        EXPECT_EQ(r.err, "") << input;
    }
}

TEST(HeadlessTest, InputEndingInsideAFileNameOpensAndCreatesNothing) {
    TempDir dir;
    const std::string in = dir.write("in.txt", "x");
    const ChildExit r = runChild(kProgram, "2" + in + "\n" + dir / "out.txt");
    EXPECT_EQ(r.code, 0);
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
        {"", false},                                // the input ends at the box: as the close box
    };
    for (const auto& c : cases) {
        std::filesystem::remove(dir / "out.txt");
        const ChildExit r = runChild(kProgram, keys + c.answer);
        EXPECT_EQ(r.code, 0) << c.answer;
        // After Yes the next box (the first read of the missing file) meets the end of the
        // input, which ends the run as the close box does.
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
    EXPECT_EQ(r.code, 0);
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
        EXPECT_EQ(r.code, 0) << signal;
        EXPECT_LT(r.took, std::chrono::milliseconds(3000)) << signal;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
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
