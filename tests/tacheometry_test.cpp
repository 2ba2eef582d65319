#include "tacheometry/tacheometry.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/platform/console.h"
#include "support/computation_run.h"
#include "support/scripted_run.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::readAll;
using testing::reportLines;
using testing::ScriptedRun;
using testing::TempDir;

constexpr const char* kDate = "07-03-2021";

struct Outcome {
    std::string report;
    std::vector<std::string> errors;  // "number@step", in the order the dialogs showed them
    std::uint64_t screenChanges = 0;  // every clearing of the screen is one change
    ScreenState screen;
};

// Runs the computation on an input file of the given bytes, on a screen that shows a line of
// text in the dialogue's colours; the dialogs are answered Yes.
Outcome survey(const std::string& input) {
    TempDir dir;
    ScriptedRun b(kDate);
    b.console.setColours(colour::kBlue, colour::kCyan);
    b.console.clearScreen();
    b.console.screenWrite("", {.lineEnd = true});
    b.console.screenWrite("CLASSICO", {.lineEnd = true});
    b.files.openForInput(dir.write("in.txt", input), 1);
    b.files.openForOutput(dir / "rel.txt", 2);
    const std::uint64_t before = b.console.version();
    computeTacheometry(b.session);
    Outcome o;
    o.screenChanges = b.console.version() - before;
    o.screen = b.console.snapshot();
    b.files.closeAll();
    o.report = readAll(dir / "rel.txt");
    o.errors = b.dialogs.errors();
    return o;
}

// The rows of the point tables: the lines after a "PONTO" head up to the next blank line.
std::vector<std::string> rows(const std::string& report) {
    std::vector<std::string> out;
    bool inTable = false;
    for (const std::string& l : reportLines(report)) {
        if (l.empty()) inTable = false;
        if (inTable) out.push_back(l);
        if (l.find("PONTO") != std::string::npos) inTable = true;
    }
    return out;
}

std::string oneStation(const std::string& codes, const std::string& station,
                       const std::string& point) {
    return codes + "\r\nT,1\r\n" + station + ",1\r\n" + point + "\r\nObs\r\nCalc\r\n";
}

const std::string kTableHead = "      PONTO          M             P         N\r\n";

TEST(Tacheometry, WorkedPoints) {
    const struct {
        const char* codes;
        const char* station;
        const char* point;
        const char* row;
    } cases[] = {
        // stadia: 100 (U - L) sin^2 Z, the middle hair at (U + L) / 2
        {"Z,D,E", "S,1000,2000,100,0,1.5", "A,0,100,1.5,0.5",
         "    A            1000.000      2100.000   100.500"},
        {"Z,D,E", "S,1000,2000,100,0,1.5", "A,100,95,1.8,0.6",
         "    A            1119.261      2000.000   109.686"},
        // the same sighting as an elevation, a nadir angle and a zenith angle read inverse
        {"V,D,E", "S,1000,2000,100,0,1.5", "A,100,5,1.8,0.6",
         "    A            1119.261      2000.000   109.686"},
        {"N,D,E", "S,1000,2000,100,0,1.5", "A,100,105,1.8,0.6",
         "    A            1119.261      2000.000   109.686"},
        {"Z,I,E", "S,1000,2000,100,0,1.5", "A,100,305,1.8,0.6",
         "    A            1119.261      2000.000   109.686"},
        {"v,i,e", "S,1000,2000,100,0,1.5", "A,100,395,1.8,0.6",
         "    A            1119.261      2000.000   109.686"},
        {"n,D,E", "S,1000,2000,100,0,1.5", "A,100,105,1.8,0.6",
         "    A            1119.261      2000.000   109.686"},
        // a code matches only as the whole field: these are zenith angles, direct, stadia
        {"E,DI,DIST", "S,1000,2000,100,0,1.5", "A,100,95,1.8,0.6",
         "    A            1119.261      2000.000   109.686"},
        {",,", "S,1000,2000,100,0,1.5", "A,100,95,1.8,0.6",
         "    A            1119.261      2000.000   109.686"},
        {"VV,II,DD", "S,1000,2000,100,0,1.5", "A,100,95,1.8,0.6",
         "    A            1119.261      2000.000   109.686"},
        // distance mode: sin Z Di, and Di cos Z with no curvature and refraction term
        {"Z,D,D", "S,0,0,100,50,1.5", "A,50,95,250,2",
         "    A             249.229         0.000   119.115"},
        {"Z,D,d", "S,0,0,100,50,1.5", "A,50,95,250,2",
         "    A             249.229         0.000   119.115"},
        // an elevation above 100 is a negative zenith angle, brought round to 380 ...
        {"V,D,E", "S,1000,2000,100,0,1.5", "A,100,120,1.8,0.6",
         "    A            1011.459      2000.000    65.033"},
        {"Z,D,E", "S,1000,2000,100,0,1.5", "A,100,380,1.8,0.6",
         "    A            1011.459      2000.000    65.033"},
        // ... and a negative nadir angle is brought round before it is taken from 200
        {"N,D,D", "S,1000,2000,100,0,1.5", "A,100,-10,100,1.5",
         "    A             984.357      2000.000     1.231"},
        // beyond 200 the horizontal distance is negative in distance mode, positive in stadia
        {"Z,D,D", "S,1000,2000,100,0,1.5", "A,100,305,100,1.5",
         "    A             900.308      2000.000   107.846"},
        {"Z,D,E", "S,1000,2000,100,0,1.5", "A,100,305,1.5,0.5",
         "    A            1099.384      2000.000    92.678"},
        // a zenith angle of 0 leaves the point on the station
        {"Z,D,D", "S,1000,2000,100,0,1.5", "A,100,0,100,1.5",
         "    A            1000.000      2000.000   200.000"},
        {"Z,D,E", "S,1000,2000,100,0,1.5", "A,100,0,1.5,0.5",
         "    A            1000.000      2000.000   100.500"},
        // a bearing of 500 grads is used unchanged: as R0 50 with Az 50
        {"Z,D,E", "S,1000,2000,100,350,1.5", "A,150,100,1.5,0.5",
         "    A            1100.000      2000.000   100.500"},
    };
    for (const auto& c : cases) {
        const Outcome o = survey(oneStation(c.codes, c.station, c.point));
        EXPECT_EQ(rows(o.report), std::vector<std::string>{c.row})
            << c.codes << " / " << c.station << " / " << c.point;
        EXPECT_TRUE(o.errors.empty());
    }
}

TEST(Tacheometry, StationWithoutPointsGivesItsBlockAndTableHead) {
    const std::string block =
        "\r\n"
        "                 Irradiacao em: E9\r\n"
        "\r\n"
        "                             M=      10.000           R0= 123.4568\r\n"
        "                             P=      20.000           Ai=   1.500\r\n"
        "                             N=      30.000\r\n"
        "\r\n" +
        kTableHead;
    for (const char* codes : {"Z,D,E", "Z,D,D"}) {
        const Outcome o =
            survey(std::string(codes) + "\r\nT,1\r\nE9,10,20,30,123.45678,1.5,0\r\nAna\r\nRui\r\n");
        EXPECT_EQ(o.report,
                  testing::reportHeader("T") + block + testing::signatureBlock("Ana", "Rui", kDate))
            << codes;
        EXPECT_TRUE(o.errors.empty());
    }
}

TEST(Tacheometry, DistanceModeClearsTheScreenOnceForEveryStation) {
    const std::string stations =
        "T,3\r\nE1,0,0,0,0,0,1\r\nA,0,100,10,0\r\nE2,0,0,0,0,0,0\r\n"
        "E3,0,0,0,0,0,2\r\nB,0,100,10,0\r\nC,0,100,10,0\r\nAna\r\nRui\r\n";
    const Outcome distance = survey("Z,D,D\r\n" + stations);
    EXPECT_TRUE(distance.errors.empty());
    EXPECT_EQ(distance.screenChanges, 3u) << "a station without points is cleared for too";
    EXPECT_EQ(distance.screen.text(2), std::string(kColumns, ' '));
    EXPECT_EQ(distance.screen.at(2, 1), (Cell{' ', colour::kBlue, colour::kCyan, false}));
    EXPECT_EQ(rows(distance.report).size(), 3u);

    // In stadia mode the dialogue stays on the screen.
    const Outcome stadia = survey("Z,D,E\r\n" + stations);
    EXPECT_EQ(stadia.screenChanges, 0u);
    EXPECT_EQ(stadia.screen.text(2).substr(0, 8), "CLASSICO");
}

TEST(Tacheometry, FractionalPointCountReadsTheWholePointsBelowIt) {
    const Outcome o = survey(
        "Z,D,E\r\nT,1\r\nE,0,0,0,0,0,2.5\r\nA,0,100,1.5,0.5\r\nB,0,100,1.5,0.5\r\nAna\r\nRui\r\n");
    EXPECT_EQ(rows(o.report).size(), 2u);
    EXPECT_NE(o.report.find("Observado por:Ana\r\n"), std::string::npos);
    EXPECT_TRUE(o.errors.empty());
}

TEST(Tacheometry, LongNamesPushTheCoordinatesToTheNextLine) {
    const Outcome o = survey(
        "Z,D,E\r\nT,1\r\nE,1000,2000,100,0,1.5,2\r\n"
        "ABCDEFGHIJ,0,100,1.5,0.5\r\nABCDEFGHIJK,0,100,1.5,0.5\r\nAna\r\nRui\r\n");
    const std::string fields = "   1000.000      2100.000   100.500";
    EXPECT_EQ(rows(o.report),
              (std::vector<std::string>{"    ABCDEFGHIJ" + fields, "    ABCDEFGHIJK",
                                        std::string(14, ' ') + fields}));
}

TEST(Tacheometry, MoreThan300PointsFailOnTheExtraEntry) {
    const struct {
        const char* codes;
        const char* point;  // the fields after the name
        std::vector<std::string> errors;
    } cases[] = {
        // stadia, zenith angles: the test of step 1197 reads the entry, fails and counts as
        // true, and its assignment fails again
        {"Z,D,E",
         ",0,100,1.5,0.5",
         {"9@1194", "9@1197", "9@1197", "9@1200", "9@1201", "9@1202", "9@1204", "9@1207", "9@1208",
          "9@1209", "9@1210", "9@1211", "9@1212"}},
        // distance, elevation angles read inverse: the option steps fail in their assignments
        {"V,I,D",
         ",0,0,10,0",
         {"9@1220", "9@1222", "9@1223", "9@1223", "9@1225", "9@1226", "9@1227", "9@1228", "9@1230",
          "9@1232", "9@1233", "9@1234", "9@1235", "9@1236", "9@1237"}},
    };
    for (const auto& c : cases) {
        std::ostringstream in;
        in << c.codes << "\r\nT,1\r\nE,0,0,0,0,0,301\r\n";
        for (int i = 1; i <= 301; ++i) in << "P" << i << c.point << "\r\n";
        in << "Ana\r\nRui\r\n";
        const Outcome o = survey(in.str());
        EXPECT_EQ(o.errors, c.errors) << c.codes;
        const std::vector<std::string> r = rows(o.report);
        ASSERT_EQ(r.size(), 301u) << c.codes;
        EXPECT_EQ(r[299].substr(0, 8), "    P300");
        // The 301st row keeps the tab before its name; the signature's blank line ends it.
        EXPECT_NE(o.report.find("\r\n    \r\n\r\n         Observado por:P301\r\n"),
                  std::string::npos)
            << c.codes;
        // The 301st record stays unread, so its fields are taken for the names.
        EXPECT_NE(o.report.find("Calculado por:0\r\n"), std::string::npos);
    }
}

TEST(Tacheometry, ReadingFailures) {
    const struct {
        const char* input;
        std::vector<std::string> errors;
        const char* observer;
    } cases[] = {
        // the file ends before the third point: every later read meets its end
        {"Z,D,E\r\nT,1\r\nE,0,0,0,0,0,3\r\nA,0,100,1.5,0.5\r\nB,0,100,1.5,0.5\r\n",
         {"62@1194", "62@1243", "62@1244"},
         ""},
        {"Z,D,D\r\nT,1\r\nE,0,0,0,0,0,3\r\nA,0,100,10,0\r\nB,0,100\r\n",
         {"62@1220", "62@1220", "62@1243", "62@1244"},
         ""},
        {"Z,D,E\r\nT,2\r\nE,0,0,0,0,0,0\r\n", {"62@1166", "62@1243", "62@1244"}, ""},
        {"Z,D\r\n", {"62@1157", "62@1158", "62@1243", "62@1244"}, ""},
        // a count too large for a single: 0, and the file goes on with the next field
        {"Z,D,E\r\nT,1E39\r\nAna\r\nRui\r\n", {"6@1158"}, "Ana"},
        {"Z,D,E\r\nT,1\r\nE,0,0,0,0,0,1E39\r\nAna\r\nRui\r\n", {"6@1166"}, "Ana"},
    };
    for (const auto& c : cases) {
        const Outcome o = survey(c.input);
        EXPECT_EQ(o.errors, c.errors) << c.input;
        EXPECT_NE(o.report.find("Observado por:" + std::string(c.observer) + "\r\n"),
                  std::string::npos)
            << c.input;
    }
}

TEST(Tacheometry, ValueBeyondTheRangeOfADoubleKeepsTheRowsName) {
    // (U - L) x 100 overflows: M, P and N are infinite and none of them can be written.
    const Outcome o = survey(oneStation("Z,D,E", "S,1000,2000,100,0,1.5", "A,100,100,1E307,0"));
    EXPECT_EQ(o.errors, (std::vector<std::string>{"5@1210", "5@1211", "5@1212"}));
    EXPECT_NE(o.report.find(kTableHead + "    A         \r\n\r\n         Observado por:Obs\r\n"),
              std::string::npos)
        << o.report;
}

}  // namespace
}  // namespace topo
