// Whole runs from the menu through each computation to the end of run, on the checked
// fixtures of the computations' own tests.
#include <gtest/gtest.h>

#include <string>

#include "support/computation_run.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::fixture;
using testing::kTestReportDate;
using testing::readAll;
using testing::runProgram;
using testing::TempDir;

// A checked report with its date line written for the date the whole runs see.
std::string withRunDate(std::string report, const std::string& date) {
    report.replace(report.rfind(date), date.size(), kTestReportDate);
    return report;
}

TEST(WholeRun, EveryComputationFromTheMenu) {
    const struct {
        char key;
        const char* input;
        const char* report;
        const char* date;  // the date the checked report was made with
    } cases[] = {
        {'1', "orientation/three-stations-round.txt", "orientation/three-stations-round-report.txt",
         "14-12-2026"},
        {'2', "traverse/five-stations.txt", "traverse/five-stations-key2-report.txt", "14-12-2026"},
        {'3', "traverse/five-stations.txt", "traverse/five-stations-key3-report.txt", "14-12-2026"},
        {'4', "radiation/two-stations.txt", "radiation/two-stations-key4-report.txt", "07-03-2021"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string in = dir.write("in.txt", fixture(c.input));
        const auto run = runProgram(c.key + in + "\r" + dir / "rel.txt" + "\r");
        EXPECT_TRUE(run.errors.empty()) << c.key;
        EXPECT_TRUE(run.endOfRun()) << c.key;
        EXPECT_EQ(readAll(dir / "rel.txt"), withRunDate(fixture(c.report), c.date)) << c.key;
    }
}

}  // namespace
}  // namespace topo
