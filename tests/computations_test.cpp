// What the six computations of the menu do alike, each after its own dialogue with the names
// typed: a file without stations gives the header and the signature, and an input file that
// does not exist gives error 52 at every read.
#include "app/computations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/computation_run.h"
#include "support/scripted_run.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::readAll;
using testing::reportHeader;
using testing::ScriptedRun;
using testing::signatureBlock;
using testing::TempDir;

constexpr const char* kDate = "14-12-2026";

struct Outcome {
    std::string report;
    std::string coordinates;  ///< file 3, which only key 5 asks for
    std::vector<std::string> errors;
    bool reportOpen = false;  ///< the report is left open for the end of the run to close
    bool stopped = false;
    std::uint64_t screenChanges = 0;  ///< made after the dialogue
};

// Runs the dialogue with the names of the input (none: a file that does not exist), the report
// and, for key 5, the coordinate list typed ahead, then the computation; every dialog is
// answered Yes.
Outcome run(const Computation& c, const char* input) {
    TempDir dir;
    const std::string in = input != nullptr ? dir.write("in.txt", input) : dir / "missing.txt";
    std::string typed = in + "\r" + dir / "rel.txt" + "\r";
    if (c.dialogue.coordinateList) typed += dir / "xyz.txt" + "\r";
    ScriptedRun t(kDate);
    ByteKeys bytes;
    for (const char b : typed) {
        for (const Key key : bytes.next(static_cast<unsigned char>(b))) t.keys.hold(key);
    }
    dialogueScreen(t.session, c.dialogue);
    const std::uint64_t dialogueScreenVersion = t.console.version();
    c.compute(t.session);
    Outcome o;
    o.screenChanges = t.console.version() - dialogueScreenVersion;
    o.reportOpen = t.files.isOpen(file::kReport);
    o.stopped = t.run.stopRequested();
    t.files.closeAll();
    o.report = readAll(dir / "rel.txt");
    o.coordinates = readAll(dir / "xyz.txt");
    o.errors = t.dialogs.errors();
    return o;
}

// Whether a report holds a line, without its CR LF.
bool holds(const std::string& report, const std::string& line) {
    return report.find("\r\n" + line + "\r\n") != std::string::npos;
}

// A count of 0 reads no station: the names are the fields after the count, and the report is
// the header and the signature alone. The traverse reads its first and last stations whatever
// its count, so it has no such file.
TEST(Computations, NoStationsGiveTheHeaderThenTheSignature) {
    const struct {
        const Computation& computation;
        const char* input;
    } cases[] = {
        {kOrientation, "T,0\r\nAna\r\nRui\r\nnever read\r\n"},
        {kRadiation, "T,0\r\nAna\r\nRui\r\nnever read\r\n"},
        {kReducedRadiation, "T,0\r\nAna\r\nRui\r\nnever read\r\n"},
        {kTacheometry, "V,I,D\r\nT,0\r\nAna\r\nRui\r\nnever read\r\n"},  // distance mode
    };
    for (const auto& c : cases) {
        const std::string_view key = c.computation.dispatch.key;
        const Outcome o = run(c.computation, c.input);
        EXPECT_EQ(o.report, reportHeader("T") + signatureBlock("Ana", "Rui", kDate)) << key;
        EXPECT_EQ(o.coordinates, "") << key;
        EXPECT_TRUE(o.errors.empty()) << key;
        EXPECT_FALSE(o.stopped) << key;
        // Without a station, even the tacheometry in distance mode clears nothing.
        EXPECT_EQ(o.screenChanges, 0u) << key;
    }
}

// Error 53 where the dialogue opens the input; after Yes every read raises 52 and gives 0 or the
// empty text, and the report still has every line that no read decides. The traverse goes on
// with a count of 0: index -1 fails in the closure (side n - 1) and in the back sighting's row
// (station n - 1), the root of n - 1 fails, and the angular tolerance and the relative closure
// are 0 / 0; its back row of station 0 keeps the tab before the failing name of station -1,
// with its readings from column 11, and the closure of 0 + 200 is printed.
TEST(Computations, AMissingInputGives52AtEveryRead) {
    const std::string traverseBackRow = std::string(10, ' ') + "  0.0000" + std::string(16, ' ') +
                                        "  0.0000      0.000     0.000    0.000";
    const std::string angularClosure = std::string(31, ' ') + "ERRO DE FECHO ANGULAR= %200.0000";
    const struct {
        const Computation& computation;
        std::vector<std::string> errors;
        std::vector<std::string> lines;  ///< some between header and signature; none: no line
        bool reportOpen;                 ///< left for the end of the run to close
    } cases[] = {
        {kOrientation, {"53@85", "52@88", "52@133", "52@134"}, {}, false},
        {kTraverse,
         {"53@185", "52@189", "52@190", "52@191", "52@192", "52@197", "52@198", "52@199", "9@211",
          "5@268", "9@384", "5@430", "5@461"},
         {traverseBackRow, angularClosure},
         false},
        {kReducedTraverse,
         {"53@521", "52@526", "52@527", "52@528", "52@529", "52@534", "52@535", "52@536", "9@548",
          "5@606", "9@747", "5@809", "5@852"},
         {traverseBackRow, angularClosure},
         false},
        {kRadiation, {"53@906", "52@911", "52@972", "52@973"}, {}, false},
        {kReducedRadiation, {"53@1012", "52@1021", "52@1104", "52@1105"}, {}, false},
        {kTacheometry, {"53@1153", "52@1157", "52@1158", "52@1243", "52@1244"}, {}, true},
    };
    // One case for each computation of the menu's list, in its order.
    ASSERT_EQ(std::size(cases), std::size(kComputations));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(&cases[i].computation, kComputations[i]);
    const std::string header = reportHeader("");
    const std::string signature = signatureBlock("", "", kDate);
    for (const auto& c : cases) {
        const std::string_view key = c.computation.dispatch.key;
        const Outcome o = run(c.computation, nullptr);
        EXPECT_EQ(o.errors, c.errors) << key;
        if (c.lines.empty()) {
            EXPECT_EQ(o.report, header + signature) << key;
        } else {
            EXPECT_EQ(o.report.substr(0, header.size()), header) << key;
            ASSERT_GE(o.report.size(), signature.size()) << key;
            EXPECT_EQ(o.report.substr(o.report.size() - signature.size()), signature) << key;
            for (const std::string& line : c.lines)
                EXPECT_TRUE(holds(o.report, line)) << key << ": " << line;
        }
        EXPECT_EQ(o.coordinates, "") << key;
        EXPECT_EQ(o.reportOpen, c.reportOpen) << key;
        EXPECT_FALSE(o.stopped) << key;
        EXPECT_EQ(o.screenChanges, 0u) << key;
    }
}

}  // namespace
}  // namespace topo
