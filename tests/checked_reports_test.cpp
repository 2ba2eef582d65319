// Every fixture under tests/fixtures gives the report checked by hand (and key 5 its coordinate
// list), byte for byte: through its computation alone, and in a whole run from the menu through
// the end of run.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "app/computations.h"
#include "support/computation_run.h"
#include "support/local_date.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::ComputationRun;
using testing::fixture;
using testing::kTestReportDate;
using testing::readAll;
using testing::redated;
using testing::runOnInput;
using testing::runProgram;
using testing::TempDir;

// A fixture: the key that reads it, its files under tests/fixtures, and the date its checked
// report was made with. A failing row is named by its report.
const struct Fixture {
    char key;
    const char* input;
    const char* report;
    const char* coordinates;  // key 5's list; nullptr for the other keys
    const char* date;
} kFixtures[] = {
    {'1', "orientation/three-stations-round.txt", "orientation/three-stations-round-report.txt",
     nullptr, "14-12-2026"},
    // the R0 values straddle the zero: the mean is 0.00027, not 200.00027
    {'1', "orientation/station-circle-near-zero.txt",
     "orientation/station-circle-near-zero-report.txt", nullptr, "14-12-2026"},
    {'2', "traverse/five-stations.txt", "traverse/five-stations-key2-report.txt", nullptr,
     "14-12-2026"},
    {'3', "traverse/five-stations.txt", "traverse/five-stations-key3-report.txt", nullptr,
     "14-12-2026"},
    {'4', "radiation/two-stations.txt", "radiation/two-stations-key4-report.txt", nullptr,
     "07-03-2021"},
    {'5', "radiation/two-stations.txt", "radiation/two-stations-key5-report.txt",
     "radiation/two-stations-key5-coordinates.txt", "07-03-2021"},
    // zenith angles, direct position, stadia readings
    {'6', "tacheometry/two-stations-stadia-zenith.txt",
     "tacheometry/two-stations-stadia-zenith-report.txt", nullptr, "07-03-2021"},
    // zenith angles read in the inverse position, "d"
    {'6', "tacheometry/two-stations-distance-inverse.txt",
     "tacheometry/two-stations-distance-inverse-report.txt", nullptr, "07-03-2021"},
    // "v": elevation angles, some below the horizon
    {'6', "tacheometry/two-stations-stadia-elevation.txt",
     "tacheometry/two-stations-stadia-elevation-report.txt", nullptr, "07-03-2021"},
};

// The checked coordinate list of a fixture; nothing where its key writes none.
std::string checkedList(const Fixture& c) {
    return c.coordinates != nullptr ? fixture(c.coordinates) : "";
}

// The computation of a menu key, from the menu's list.
const Computation& computationOf(char key) {
    for (const Computation* c : kComputations) {
        if (c->dispatch.key == std::string_view(&key, 1)) return *c;
    }
    throw std::invalid_argument(std::string("no computation for key ") + key);
}

TEST(CheckedReports, EveryFixtureThroughItsComputation) {
    for (const Fixture& c : kFixtures) {
        SCOPED_TRACE(c.report);
        const Computation& computation = computationOf(c.key);
        ASSERT_EQ(computation.dialogue.coordinateList, c.coordinates != nullptr);
        const ComputationRun o =
            runOnInput(fixture(c.input), computation.compute, c.date, c.coordinates != nullptr);
        EXPECT_EQ(o.report, fixture(c.report));
        EXPECT_EQ(o.coordinates, checkedList(c));
        EXPECT_TRUE(o.errors.empty());
        // The tacheometry leaves its files for the end of the run to close; the others close
        // theirs at their last step.
        EXPECT_EQ(o.filesLeftOpen, c.key == '6');
    }
}

// The keys of the menu, the names typed in its dialogue, then the end of run; the whole runs
// see the date kTestReportDate.
TEST(CheckedReports, EveryFixtureFromTheMenu) {
    for (const Fixture& c : kFixtures) {
        SCOPED_TRACE(c.report);
        TempDir dir;
        std::string keys =
            c.key + dir.write("in.txt", fixture(c.input)) + "\r" + dir / "rel.txt" + "\r";
        if (c.coordinates != nullptr) keys += dir / "xyz.txt" + "\r";
        const auto run = runProgram(keys);
        EXPECT_TRUE(run.errors.empty());
        EXPECT_TRUE(run.endOfRun());
        EXPECT_EQ(readAll(dir / "rel.txt"),
                  redated(fixture(c.report), c.date, std::string(kTestReportDate)));
        EXPECT_EQ(readAll(dir / "xyz.txt"), checkedList(c));
    }
}

}  // namespace
}  // namespace topo
