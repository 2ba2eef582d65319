/*
 * Runs the radiation computation on given input bytes through runOnInput, in both its plain and
 * reduced forms, and checks three things: the report, the coordinate list, and the raised errors
 * written as "code@step". Helpers build a one-station input and cut out the last point's M, P and
 * N values so that worked cases stay short. The RadiationWholeRun tests go instead through the
 * menu key 5 and its three-name dialogue with runProgram, so the opening step and the answer given
 * at an error also take part.
 */
#include "radiation/radiation.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "common/files/files.h"
#include "support/computation_run.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::ComputationRun;
using testing::readAll;
using testing::reportLines;
using testing::runOnInput;
using testing::runProgram;
using testing::TempDir;

// The signature block at the report's end carries this date, as the station-without-points case
// shows.
constexpr const char* kDate = "07-03-2021";  // the date the whole runs see too

using Outcome = ComputationRun;

// The computation after its dialogue on an input file of the given bytes; without a coordinate
// list (listOpens false) file 3 stays closed.
Outcome radiate(const std::string& input, bool reduced, bool listOpens = true) {
    // The coordinate list is opened only when both reduced and listOpens are true, so a plain run
    // never has one; passing listOpens false with reduced true makes every list write fail.
    return runOnInput(
        input, [&](Session& session) { computeRadiation(session, reduced); }, kDate,
        reduced && listOpens);
}

std::string fixture(const std::string& name) {
    // Fixtures for this computation live under the "radiation/" folder of the shared fixture
    // store.
    return testing::fixture("radiation/" + name);
}

// The M, P and N fields of the last point of a report.
std::vector<std::string> lastPoint(const std::string& report) {
    // Only the last ten lines are scanned, which reach back past the signature block to the last
    // point's M, P and N lines.
    std::vector<std::string> all = reportLines(report);
    std::vector<std::string> fields;
    for (size_t i = all.size() - 10; i < all.size(); ++i) {
        const std::string& l = all[i];
        // The label sits at column 29 and the value starts at column 32, after "M= "; a line of
        // exactly 32 characters has an empty value and is skipped.
        if (l.size() > 32 &&
            (l.substr(29, 2) == "M=" || l.substr(29, 2) == "P=" || l.substr(29, 2) == "N=")) {
            fields.push_back(l.substr(32));
        }
    }
    return fields;
}

std::string oneStation(const std::string& station, const std::string& point) {
    // The title record "T,1" announces one station, the ",1" gives that station one point, and
    // "Obs" and "Calc" are then read as the observer and calculator names.
    return "T,1\r\n" + station + ",1\r\n" + point + "\r\nObs\r\nCalc\r\n";
}

// Records are name,M,P,N,R0,Ai,count for a station and name,Az,Z,Di,Av for a point. In the first
// case, Az 0 and Z 100 carry Di 1000 wholly onto P, giving 2000 + 1000 = 3000; in the second case,
// Az 100 carries it onto M instead.
TEST(Radiation, WorkedPoints) {
    const struct {
        const char* station;
        const char* point;
        bool reduced;
        const char *m, *p, *n;
    } cases[] = {
        {"S,1000,2000,100,0,1.5", "A,0,100,1000,1.5", false, "   1000.000", "   3000.000",
         "    100.068"},
        {"S,1000,2000,100,0,1.5", "A,100,100,1000,1.5", false, "   2000.000", "   2000.000",
         "    100.068"},
        {"S,0,0,100,50,1.5", "A,50,95,250,2", false, "    249.229", "      0.000", "    119.119"},
        // a bearing of 500 grads is used unchanged: as R0 50 with Az 50
        {"S,1000,2000,100,350,1.5", "A,150,100,1000,1.5", false, "   2000.000", "   2000.000",
         "    100.068"},
        {"S,0,0,500,0,1.5", "A,100,100,1000,1.5", true, "    999.922", "      0.000",
         "    500.068"},
        {"S,300000,200000,100,0,1.5", "P1,100,100,1000,1.5", true, " 301001.095", " 200000.000",
         "    100.068"},
        {"S,300000,200000,100,0,1.5", "P1,100,95,1000,1.5", true, " 300998.003", " 200000.000",
         "    178.612"},
        {"S,300000,200000,100,0,1.5", "P1,100,95,1000,1.5", false, " 300996.917", " 200000.000",
         "    178.527"},
    };
    // Each case has one station and one point, so lastPoint returns that point's three values, and
    // none of the cases may raise an error.
    for (const auto& c : cases) {
        const Outcome o = radiate(oneStation(c.station, c.point), c.reduced);
        EXPECT_EQ(lastPoint(o.report), (std::vector<std::string>{c.m, c.p, c.n}))
            << c.station << " / " << c.point;
        EXPECT_TRUE(o.errors.empty());
    }
}

TEST(Radiation, CoordinateLineIsTheNameAndThreeThirteenCharacterFields) {
    const Outcome o = radiate(oneStation("S,300000,200000,100,0,1.5", "P1,100,100,1000,1.5"), true);
    EXPECT_EQ(o.coordinates, "P1   301001.095   200000.000      100.068\r\n");
    // The line holds the two-character name and three fields of 13 characters each, so 2 + 3 × 13
    // = 41, plus CR and LF.
    EXPECT_EQ(o.coordinates.size(), 41u + 2u);
}

TEST(Radiation, StationWithoutPointsPrintsItsBlockWithR0AsRead) {
    // A count of 0 leaves only the station block. R0 123.45678 is printed with four decimals as
    // 123.4568, and nothing reaches the list.
    const Outcome o = radiate("T,1\r\nE9,10,20,30,123.45678,1.5,0\r\nAna\r\nRui\r\n", true);
    EXPECT_EQ(o.report, testing::reportHeader("T") +
                            "\r\n\r\n"
                            "                 Irradiacao em: E9\r\n"
                            "\r\n"
                            "                             M=      10.000           R0= 123.4568\r\n"
                            "                             P=      20.000           Ai=   1.500\r\n"
                            "                             N=      30.000\r\n" +
                            testing::signatureBlock("Ana", "Rui", kDate));
    EXPECT_EQ(o.coordinates, "");
}

TEST(Radiation, FractionalPointCountReadsTheWholePointsBelowIt) {
    // The count 2.5 reads two point records, A and B, and the next two lines are then taken as the
    // names.
    const Outcome o =
        radiate("T,1\r\nE,0,0,0,0,0,2.5\r\nA,0,100,10,0\r\nB,0,100,20,0\r\nAna\r\nRui\r\n", false);
    EXPECT_NE(o.report.find("    ** A\r\n"), std::string::npos);
    EXPECT_NE(o.report.find("    ** B\r\n"), std::string::npos);
    EXPECT_NE(o.report.find("Observado por:Ana\r\n"), std::string::npos);
    EXPECT_TRUE(o.errors.empty());
}

TEST(Radiation, SecondStationOverwritesOnlyItsOwnEntries) {
    const Outcome o = radiate(
        "T,2\r\n"
        "E1,0,0,0,0,0,3\r\nA,0,100,10,0\r\nB,0,100,20,0\r\nC,0,100,30,0\r\n"
        "E2,0,0,0,0,0,1\r\nD,0,100,40,0\r\n"
        "Ana\r\nRui\r\n",
        true);
    // Both station headers and point names end with the name after the last blank, so one scan
    // gives the report's order.
    const std::vector<std::string> l = reportLines(o.report);
    std::vector<std::string> names;
    for (const std::string& line : l) {
        if (line.rfind("    ** ", 0) == 0 || line.rfind("                 Irradiacao em: ", 0) == 0)
            names.push_back(line.substr(line.rfind(' ') + 1));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"E1", "A", "B", "C", "E2", "D"}));
    // E2's single point D takes the list's fourth line, after E1's A, B and C.
    EXPECT_EQ(reportLines(o.coordinates).size(), 4u);
    EXPECT_EQ(o.coordinates.substr(0, 1), "A");
    EXPECT_EQ(reportLines(o.coordinates)[3].substr(0, 1), "D");
}

TEST(Radiation, WideFieldsPushTheFollowingTab) {
    const Outcome o = radiate(oneStation("S,0,0,100,0,1.5", "A,0,100,123456.789,12.5"), false);
    // The "%" comes before a value wider than its field. Av is pushed onto the next line and
    // printed at column 56.
    const std::string expected = "              Az=   0.0000  Z= 100.0000  Di= %123456.789\r\n" +
                                 std::string(55, ' ') + "Av= %12.500\r\n";
    EXPECT_NE(o.report.find(expected), std::string::npos) << o.report;
}

TEST(Radiation, MoreThan300PointsFailOnTheExtraEntry) {
    std::ostringstream in;
    in << "T,1\r\nE,0,0,0,0,0,301\r\n";
    // The station declares 301 points, one more than the 300 that fit.
    for (int i = 1; i <= 301; ++i) in << "P" << i << ",0,100,10,0\r\n";
    in << "Ana\r\nRui\r\n";
    // Both forms raise error 9 at their own steps for the extra entry and carry on to the end, so
    // each form's full list of steps is checked.
    for (const bool reduced : {false, true}) {
        const Outcome o = radiate(in.str(), reduced);
        const std::vector<std::string> without = {
            "9@922", "9@923", "9@925", "9@926", "9@927", "9@928", "9@929", "9@930", "9@932",
            "9@953", "9@955", "9@957", "9@959", "9@961", "9@964", "9@966", "9@968"};
        const std::vector<std::string> with = {
            "9@1032", "9@1033", "9@1035", "9@1036", "9@1038", "9@1039", "9@1040", "9@1041",
            "9@1045", "9@1049", "9@1053", "9@1054", "9@1055", "9@1059", "9@1061", "9@1082",
            "9@1084", "9@1086", "9@1088", "9@1090", "9@1093", "9@1095", "9@1097", "9@1099"};
        EXPECT_EQ(o.errors, reduced ? with : without);
        // The 301st record stays unread, so its fields are taken for the names.
        EXPECT_NE(o.report.find("Observado por:P301\r\n"), std::string::npos);
        EXPECT_NE(o.report.find("Calculado por:0\r\n"), std::string::npos);
        // Its name line keeps what stands before the failing entry.
        EXPECT_NE(o.report.find("    ** P300\r\n"), std::string::npos);
        const std::string sp29(29, ' '), sp11(11, ' ');
        // The extra point's block keeps its labels with empty values, and the next record, P301,
        // is read as the observer.
        EXPECT_NE(o.report.find("\r\n    **        Az= Z=" + sp11 + "Di=" + sp11 + "Av=" + sp11 +
                                "\r\n" + sp29 + "M= \r\n" + sp29 + "P= \r\n" + sp29 +
                                "N= \r\n\r\n         Observado por:P301"),
                  std::string::npos);
    }
}

TEST(Radiation, ZenithZeroMakesTheReducedHeightNotANumber) {
    // Point A has Z 0, while point B, with Az 0, Z 100 and Di 10, lands at P 200 + 10 = 210 with N
    // 50 and raises no error.
    const Outcome o = radiate(
        "T,1\r\nE,100,200,50,0,1.5,2\r\nA,0,0,10,1.5\r\nB,0,100,10,1.5\r\nAna\r\nRui\r\n", true);
    EXPECT_EQ(o.errors, (std::vector<std::string>{"5@1097", "5@1099"}));
    // The report line keeps "N=" and the next blank line (step 1081 of point B) ends it.
    EXPECT_NE(o.report.find("                             N= \r\n    ** B\r\n"), std::string::npos)
        << o.report;
    // The list line keeps the name, M and P, and point B's line continues it.
    EXPECT_EQ(o.coordinates,
              "A      100.000      200.000B      100.000      210.000       50.000\r\n");
}

TEST(Radiation, UnopenedCoordinateListFailsEveryListLineAndTheReportIsWhole) {
    // The same fixture run with the list open gives the reference report.
    const Outcome reference = radiate(fixture("two-stations.txt"), true);
    const Outcome o = radiate(fixture("two-stations.txt"), true, false);
    EXPECT_EQ(o.report, reference.report);
    // The missing list costs five failures, each at the list-writing step 1099, and none of them
    // touches the report.
    EXPECT_EQ(o.errors,
              (std::vector<std::string>{"52@1099", "52@1099", "52@1099", "52@1099", "52@1099"}));
}

TEST(RadiationWholeRun, CoordinateListThatCannotBeCreated) {
    TempDir dir;
    const std::string in = dir.write("in.txt", fixture("two-stations.txt"));
    // The list's folder does not exist, so its opening at step 1014 fails with 76. Each later list
    // write then fails with 52.
    const auto r =
        runProgram("5" + in + "\r" + dir / "rel.txt" + "\r" + dir / "nowhere/xyz.txt" + "\r");
    EXPECT_EQ(r.errors, (std::vector<std::string>{"76@1014", "52@1099", "52@1099", "52@1099",
                                                  "52@1099", "52@1099"}));
    EXPECT_TRUE(r.endOfRun());
    // The report still comes out the same as the key-5 fixture.
    EXPECT_EQ(readAll(dir / "rel.txt"), fixture("two-stations-key5-report.txt"));
}

TEST(RadiationWholeRun, NoAtAnErrorEndsTheRunAndKeepsWhatWasWritten) {
    TempDir dir;
    // Point A has zenith 0, so error 5 is raised at step 1097, and the answer No ends the run
    // there.
    const std::string in =
        dir.write("in.txt", "T,1\r\nE,100,200,50,0,1.5,1\r\nA,0,0,10,1.5\r\nAna\r\nRui\r\n");
    const auto r =
        runProgram("5" + in + "\r" + dir / "rel.txt" + "\r" + dir / "xyz.txt" + "\r", {false});
    EXPECT_EQ(r.errors, std::vector<std::string>{"5@1097"});
    EXPECT_FALSE(r.endOfRun());
    const std::string report = readAll(dir / "rel.txt");
    // The tail is "\r\n" plus 29 blanks plus "N= ", which is 2 + 29 + 3 = 34 characters, so the
    // report stops in the middle of that line.
    EXPECT_EQ(report.substr(report.size() - 34), "\r\n" + std::string(29, ' ') + "N= ")
        << "the report keeps every line up to the failing field";
    // The list file was created by the dialogue's opening but was never written to.
    EXPECT_EQ(readAll(dir / "xyz.txt"), "") << "step 1099 never ran";
}

}  // namespace
}  // namespace topo
