#include "traverse/traverse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::readAll;
using testing::ScriptedDialogs;
using testing::TempDir;

constexpr const char* kDate = "14-12-2026";

struct Outcome {
    std::string report;
    std::vector<std::string> errors;  // "number@step", in the order the dialogs showed them
};

// Runs the computation after its dialogue on an input file of the given bytes; the dialogs
// are answered Yes.
Outcome traverse(const std::string& input, bool reduced) {
    TempDir dir;
    ScriptedDialogs dialogs;
    Runtime run(dialogs);
    Files files(run);
    files.openForInput(dir.write("in.txt", input), 1);
    files.openForOutput(dir / "rel.txt", 2);
    computeTraverse(run, files, kDate, reduced);
    files.closeAll();
    return {readAll(dir / "rel.txt"), dialogs.errors()};
}

std::string fixture(const std::string& name) {
    return readAll(std::string(TOPO_FIXTURES) + "/traverse/" + name);
}

// The lines of a report (without their CR LF).
[[maybe_unused]] std::vector<std::string> lines(const std::string& report) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2) {
        out.push_back(report.substr(start, end - start));
    }
    if (start < report.size()) out.push_back(report.substr(start));
    return out;
}

TEST(Traverse, FiveStationsWithoutReductionMatchTheCheckedReport) {
    const Outcome o = traverse(fixture("five-stations.txt"), false);
    EXPECT_EQ(o.report, fixture("five-stations-key2-report.txt"));
    EXPECT_TRUE(o.errors.empty());
}

TEST(Traverse, FiveStationsWithReductionMatchTheCheckedReport) {
    const Outcome o = traverse(fixture("five-stations.txt"), true);
    EXPECT_EQ(o.report, fixture("five-stations-key3-report.txt"));
    EXPECT_TRUE(o.errors.empty());
}

}  // namespace
}  // namespace topo
