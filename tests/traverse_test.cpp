#include "traverse/traverse.h"

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/files.h"
#include "support/computation_run.h"

namespace topo {
namespace {

using testing::ComputationRun;
using testing::reportLines;
using testing::runOnInput;

constexpr const char* kDate = "14-12-2026";

using Outcome = ComputationRun;

// The computation after its dialogue on an input file of the given bytes.
Outcome traverse(const std::string& input, bool reduced) {
    return runOnInput(
        input, [&](Session& session) { computeTraverse(session, reduced); }, kDate);
}

std::string fixture(const std::string& name) {
    return testing::fixture("traverse/" + name);
}

// The readings of one sighting; by default a level sight of 100 m between equal heights.
struct Sight {
    double az = 0;
    double zen = 100;
    double di = 100;
    double ai = 1.5;
    double av = 1.5;
};

// A station: the first has only its forward sighting, the last only its back one.
struct Station {
    std::string name;
    Sight back;
    Sight forward;
};

// The shortest text that reads back as the same double.
std::string number(double v) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

std::string fields(const Sight& s) {
    return number(s.az) + "," + number(s.zen) + "," + number(s.di) + "," + number(s.ai) + "," +
           number(s.av);
}

std::string fields(const KnownVertex& v) {
    return number(v.m) + "," + number(v.p) + "," + number(v.n) + "," + number(v.r0);
}

// A traverse input file: the count (as written) and title, the two vertices, the stations, and
// the observer Ana and calculator Rui.
std::string traverseFile(const std::string& count, const KnownVertex& start, const KnownVertex& end,
                         const std::vector<Station>& stations) {
    std::string out = count + ",T\r\n" + fields(start) + "\r\n" + fields(end) + "\r\n";
    out += stations.front().name + "," + fields(stations.front().forward) + "\r\n";
    for (size_t k = 1; k + 1 < stations.size(); ++k) {
        out += stations[k].name + "," + fields(stations[k].back) + "\r\n";
        out += fields(stations[k].forward) + "\r\n";
    }
    out += stations.back().name + "," + fields(stations.back().back) + "\r\n";
    return out + "Ana\r\nRui\r\n";
}

bool hasLine(const std::string& report, const std::string& line) {
    for (const std::string& l : reportLines(report)) {
        if (l == line) return true;
    }
    return false;
}

// The lines of a report from the one that starts with head, up to the one before the one that
// starts with stop.
std::vector<std::string> section(const std::string& report, const std::string& head,
                                 const std::string& stop) {
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& l : reportLines(report)) {
        if (!inside && l.rfind(head, 0) == 0) inside = true;
        if (inside && l.rfind(stop, 0) == 0 && !out.empty()) break;
        if (inside) out.push_back(l);
    }
    return out;
}

std::string pad(const std::string& text, size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

// The row of a side: "De:" at column 10, the names from 15 and 42, "=" at 60, the field from 62.
std::string sideRow(const std::string& from, const std::string& to, const std::string& field) {
    return std::string(9, ' ') + "De:  " + pad(from, 20) + "Para:  " + pad(to, 18) + "= " + field;
}

// A closure or tolerance line: the label from column 32, the field from the value column.
std::string closureLine(const std::string& label, size_t valueColumn, const std::string& field) {
    return std::string(31, ' ') + pad(label, valueColumn - 32) + field;
}

std::string angularClosure(const std::string& field) {
    return closureLine("ERRO DE FECHO ANGULAR=", 55, field);
}

TEST(Traverse, BothKeysWriteTheHeadAndObservationsAlike) {
    const std::string key2 = traverse(fixture("five-stations.txt"), false).report;
    const std::string key3 = traverse(fixture("five-stations.txt"), true).report;
    const size_t end = key2.find("         DISTANCIAS");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(key2.substr(0, end), key3.substr(0, end));
}

// Three stations: R0 100 and 369.99 at the vertices, forward 50 at station 1, back 10 and
// forward 250 at station 2, back 20 at station 3. Side 1 gets 150, side 2 590 and then 190,
// the closure is 0.01, the correction 0.005 per side.
TEST(Traverse, WorkedBearingTransferOfThreeStations) {
    const std::string input = traverseFile(
        "3", {1000, 2000, 100, 100}, {1100, 1900, 100, 369.99},
        {{"A", {}, {.az = 50}}, {"B", {.az = 10}, {.az = 250}}, {"C", {.az = 20}, {}}});
    for (const bool reduced : {false, true}) {
        const Outcome o = traverse(input, reduced);
        EXPECT_EQ(section(o.report, "         RUMOS", "                               ERRO"),
                  (std::vector<std::string>{
                      "         RUMOS COMPENSADOS", "         _________________", "",
                      sideRow("A", "B", "149.99500"), sideRow("B", "C", "189.99000"), ""}));
        EXPECT_TRUE(hasLine(o.report, angularClosure("0.0100")));
        EXPECT_TRUE(o.errors.empty()) << o.errors.front();
    }
}

// The first side is brought down by 400 once in key 2 and twice in key 3, never up; a middle
// side down twice and up once. The end vertex's R0 makes the closure 0, so the bearings are
// printed as transferred.
TEST(Traverse, BearingsAreBroughtIntoRangeOnlyByTheirTests) {
    const struct {
        bool reduced;
        double r0, firstAz;  // side 1: R0 + forward reading at station 1
        double back2, fwd2;  // side 2: side 1 + 200 + forward - back at station 2
        double endR0;        // side 2 + 200: the closure is 0
        const char* side1;
        const char* side2;
    } cases[] = {
        {false, 300, 100, 0, 0, 400, "400.00000", "200.00000"},      // 400 stays 400
        {false, 400, 0.5, 0, 0, 400.5, "  0.50000", "200.50000"},    // 400.5 becomes 0.5
        {false, 400, 400.5, 0, 0, 400.5, "400.50000", "200.50000"},  // key 2: 800.5 to 400.5
        {true, 400, 400.5, 0, 0, 400.5, "  0.50000", "200.50000"},   // key 3: 800.5 to 0.5
        {false, -10, 5, 0, 0, 395, " -5.00000", "195.00000"},        // a negative first side
        {false, 100, 0, 0, 100, 600, "100.00000", "400.00000"},      // a middle 400 stays
        {true, 100, 0, 300, 0, 200, "100.00000", "  0.00000"},       // a middle 0 stays
        {false, 100, 0, 300.1, 0, 599.9, "100.00000", "399.90000"},  // -0.1 becomes 399.9
        {true, 399, 0, 0, 301.2, 300.2, "399.00000", "100.20000"},   // 900.2 becomes 100.2
        {false, 399, 0, -300, 399, 698, "399.00000", "498.00000"},   // 1298 keeps 498
    };
    for (const auto& c : cases) {
        const std::string input = traverseFile("3", {0, 0, 0, c.r0}, {50, 50, 0, c.endR0},
                                               {{"A", {}, {.az = c.firstAz}},
                                                {"B", {.az = c.back2}, {.az = c.fwd2}},
                                                {"C", {.az = 0}, {}}});
        const Outcome o = traverse(input, c.reduced);
        EXPECT_TRUE(hasLine(o.report, sideRow("A", "B", c.side1))) << c.side1;
        EXPECT_TRUE(hasLine(o.report, sideRow("B", "C", c.side2))) << c.side2;
        EXPECT_TRUE(o.errors.empty());
    }
}

// Two stations: the closure is side 1 (here 100) + 200 minus the end vertex's R0; it is folded,
// taken whole as the correction of the one side, and printed in "#.####".
TEST(Traverse, AngularClosureIsFoldedByTheRulesOfItsKey) {
    const struct {
        bool reduced;
        double endR0;  // closure before folding: 300 - endR0
        const char* closure;
        const char* side;
    } cases[] = {
        {false, -100.02, "0.0200", " 99.98000"},   // 400.02
        {false, -500.02, "0.0200", " 99.98000"},   // 800.02: 400.02, then above 200
        {false, -99.98, "-.0200", "100.02000"},    // 399.98
        {false, 100, "%200.0000", "%-100.00000"},  // 200
        {false, 699.98, "0.0200", " 99.98000"},    // -399.98
        {false, 680, "%-380.0000", "480.00000"},   // -380
        {true, -100.02, "0.0200", " 99.98000"},    // 400.02
        {true, -500.02, "0.0200", " 99.98000"},    // 800.02
        {true, -99.98, "-.0200", "100.02000"},     // 399.98
        {true, 100, "%200.0000", "%-100.00000"},   // 200
        {true, 99.5, "%-199.5000", "299.50000"},   // 200.5
        {true, 699.98, "0.0200", " 99.98000"},     // -399.98
        {true, 690, "%-390.0000", "490.00000"},    // -390
    };
    for (const auto& c : cases) {
        const std::string input = traverseFile("2", {0, 0, 0, 100}, {50, 50, 0, c.endR0},
                                               {{"A", {}, {.az = 0}}, {"B", {.az = 0}, {}}});
        const Outcome o = traverse(input, c.reduced);
        EXPECT_TRUE(hasLine(o.report, angularClosure(c.closure))) << c.closure;
        EXPECT_TRUE(hasLine(o.report, sideRow("A", "B", c.side))) << c.closure;
        EXPECT_TRUE(o.errors.empty());
    }
    // A side transferred as 0.005 that loses 0.01 becomes -0.005 and stays negative.
    const Outcome o = traverse(traverseFile("2", {0, 0, 0, 0}, {50, 50, 0, 199.995},
                                            {{"A", {}, {.az = 0.005}}, {"B", {.az = 0}, {}}}),
                               false);
    EXPECT_TRUE(hasLine(o.report, angularClosure("0.0100")));
    EXPECT_TRUE(hasLine(o.report, sideRow("A", "B", " -0.00500")));
}

// A horizontal distance of 0 counts as absent: the side takes the other direction's alone, and
// a side with neither has the length 0, adds nothing and takes no height correction.
TEST(Traverse, ZeroSlopeDistanceCountsAsAbsent) {
    const std::string input = traverseFile("4", {0, 0, 100, 0}, {0, 400, 100.05, 200},
                                           {{"A", {}, {.di = 0}},
                                            {"B", {.di = 100}, {.di = 200}},
                                            {"C", {.di = 0}, {.di = 0, .ai = 1.6}},
                                            {"D", {.di = 0, .av = 1.6}, {}}});
    const Outcome o = traverse(input, false);
    EXPECT_EQ(
        section(o.report, "         De:", "                     DESENVOLVIMENTO"),
        (std::vector<std::string>{sideRow("A", "B", " 100.000"), sideRow("B", "C", " 200.000"),
                                  sideRow("C", "D", "   0.000"), ""}));
    EXPECT_TRUE(hasLine(o.report, std::string(21, ' ') + "DESENVOLVIMENTO=     300.000"));
    // Heights: sides 1 and 2 level, side 3 rises 0.1; the closure of 0.05 is taken off sides 1
    // and 2 in proportion to their lengths (B at 99.983, C at 99.950), and side 3, of length 0,
    // keeps its 0.1 up to D.
    EXPECT_TRUE(hasLine(o.report, closureLine("ERRO DE FECHO ALTIMETRICO=", 59, " 0.0500")));
    const std::vector<std::string> rows =
        section(o.report, "    A              ", "    D              ");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].substr(49), "     99.983");
    EXPECT_EQ(rows[2].substr(49), "     99.950");
    EXPECT_TRUE(hasLine(o.report, "    D                    0.000        400.000        100.050"));
    EXPECT_TRUE(o.errors.empty());
}

// A traverse that closes exactly along a meridian: the linear closure is 0, so the relative
// closure is infinite and its field fails; every increment in M is 0, so the correction factor
// in M is 0 / 0 and the M of station 2 is not a number.
TEST(Traverse, ExactClosureLeavesTheRelativeClosureLineWithoutItsValue) {
    const std::string input = traverseFile("2", {0, 0, 0, 0}, {0, 100, 0, 200},
                                           {{"A", {}, {.az = 0}}, {"B", {.az = 0}, {}}});
    const struct {
        bool reduced;
        std::string label;
        std::vector<std::string> errors;
    } cases[] = {
        {false, "ERRO DE FECHO            =1/", {"5@461", "5@472"}},
        {true, "PRECISAO RELATIVA        =1/", {"5@852", "5@864"}},
    };
    for (const auto& c : cases) {
        const Outcome o = traverse(input, c.reduced);
        EXPECT_EQ(o.errors, c.errors);
        // The label, one blank at column 60, and the blank line of the next step ends it.
        EXPECT_NE(o.report.find("\r\n" + std::string(31, ' ') + c.label + " \r\n\r\n     VERTICE"),
                  std::string::npos);
        // Station 2 loses its M and the tab after it: P stands where M was due.
        EXPECT_TRUE(hasLine(o.report, "    A" + std::string(14, ' ') + "      0.000    " +
                                          "      0.000    " + "      0.000"));
        EXPECT_TRUE(hasLine(o.report, "    B" + std::string(14, ' ') + "    100.000" +
                                          std::string(19, ' ') + "      0.000"));
    }
    const Outcome o = traverse(input, true);
    EXPECT_TRUE(hasLine(o.report, closureLine("ERRO DE FECHO LINEAR     =", 59, " 0.0000")));
    EXPECT_TRUE(hasLine(o.report, closureLine("TOLERANCIA LINEAR   =", 59, " 0.1000")));
}

// The linear tolerance: 0.005 times the root of the plane traverse length, plus 0.05.
TEST(Traverse, LinearToleranceOfTheReducedTraverse) {
    const struct {
        double di;
        const char* length;
        const char* tolerance;
        std::vector<std::string> errors;
    } cases[] = {
        {400, "    400.000", " 0.1500", {}},          // 0.005 x 20 + 0.05
        {-400, "   -400.000", " 0.0500", {"5@847"}},  // no root of a negative length
    };
    for (const auto& c : cases) {
        const Sight sight{.di = c.di};
        const std::string input = traverseFile("2", {0, 0, 0, 50}, {300, 300, 0, 250},
                                               {{"A", {}, sight}, {"B", sight, {}}});
        const Outcome o = traverse(input, true);
        EXPECT_TRUE(hasLine(o.report, std::string(21, ' ') + "DESENVOLVIMENTO= " + c.length));
        EXPECT_TRUE(hasLine(o.report, closureLine("TOLERANCIA LINEAR   =", 59, c.tolerance)));
        EXPECT_EQ(o.errors, c.errors);
    }
}

// One station: the closure takes the place of side 1's bearing (entry 1 is entry n), made from
// the empty entry 0; there is no side, the correction is infinite and never applied, and the
// angular tolerance is 1.5 over 0 / 0.
TEST(Traverse, OneStationHasNoSideAndNoAngularTolerance) {
    const std::string input =
        "1,T\r\n0,0,10,123\r\n30,40,12,150\r\nA,5,100,100,1.5,1.5\r\n"
        "Z,10,100,100,1.5,1.5\r\nAna\r\nRui\r\n";
    for (const bool reduced : {false, true}) {
        const Outcome o = traverse(input, reduced);
        EXPECT_EQ(o.errors, std::vector<std::string>{reduced ? "5@809" : "5@430"});
        // The second name read goes into entry 1 too.
        EXPECT_TRUE(hasLine(o.report, std::string(11, ' ') + "Z" + std::string(30, ' ') + "Z"));
        EXPECT_TRUE(hasLine(o.report, std::string(21, ' ') + "DESENVOLVIMENTO=       0.000"));
        EXPECT_EQ(section(o.report, "         RUMOS", "                               ERRO"),
                  (std::vector<std::string>{"         RUMOS COMPENSADOS",
                                            "         _________________", "", ""}));
        // 0 + 200 - 10 - 150
        EXPECT_TRUE(hasLine(o.report, angularClosure("%40.0000")));
        EXPECT_NE(o.report.find("\r\n" + closureLine("TOLERANCIA ANGULAR   =", 55, "") +
                                "\r\n\r\n         CALCULO DOS DESNIVEIS\r\n"),
                  std::string::npos);
        EXPECT_TRUE(hasLine(o.report, closureLine("ERRO DE FECHO ALTIMETRICO=", 59, "-2.0000")));
        EXPECT_TRUE(hasLine(o.report, closureLine("TOLERANCIA ALTIMETRICA   =", 59, " 0.0000")));
        EXPECT_TRUE(hasLine(o.report, closureLine(reduced ? "PRECISAO RELATIVA        =1/"
                                                          : "ERRO DE FECHO            =1/",
                                                  61, "        0")));
        EXPECT_EQ(section(o.report, "     VERTICE", "~"),
                  (std::vector<std::string>{
                      "     VERTICE            M              P              Cv",
                      "     _______            _              _              __", "",
                      "    Z                    0.000          0.000         10.000", "", "",
                      "         Observado por:Ana", "", "         Calculado por:Rui", "",
                      std::string(44, ' ') + "TAVO:" + kDate}));
    }
}

// A file that ends inside the forward sighting of station 2: 62 there and at every later read.
// Side 2 has no distance; the zeros of station 3's back sighting make its height difference
// 0 / tan 0, and the heights from station 2 on are not numbers.
TEST(Traverse, FileEndingEarlyGives62AndTheReportRunsToItsEnd) {
    const std::string input =
        "3,T\r\n0,0,100,50\r\n100,100,101,250\r\nA,0,100,100,1.5,1.5\r\n"
        "B,200,100,100,1.5,1.5\r\n0,100";
    const Outcome o = traverse(input, false);
    EXPECT_EQ(o.errors, (std::vector<std::string>{"62@195", "62@197", "62@198", "62@199", "5@446",
                                                  "5@447", "5@451", "5@474", "5@474"}));
    EXPECT_TRUE(hasLine(o.report, std::string(10, ' ') + pad("", 11) + "  0.0000     100.0000" +
                                      "      0.000     0.000    0.000"));
    EXPECT_TRUE(hasLine(o.report, sideRow("B", "", "   0.000")));
    EXPECT_NE(o.report.find("Observado por:\r\n"), std::string::npos);
}

// A count of 5.5 is not rounded: the loops stop at 4 and 5, the last station goes into entry 6,
// entry 5 stays empty, and the correction is the closure over 4.5.
TEST(Traverse, FractionalStationCountIsUsedAsItStands) {
    const std::string input = traverseFile("5.5", {0, 0, 100, 0}, {100, 300, 100, 449.955},
                                           {{"A", {}, {.az = 50}},
                                            {"B", {.az = 0}, {.az = 0}},
                                            {"C", {.az = 0}, {.az = 0}},
                                            {"D", {.az = 0}, {.az = 0}},
                                            {"F", {.az = 0}, {}}});
    const Outcome o = traverse(input, false);
    EXPECT_TRUE(hasLine(o.report, std::string(11, ' ') + "A" + std::string(30, ' ') + "F"));
    EXPECT_EQ(section(o.report, "         De:  A", "                     DESENVOLVIMENTO"),
              (std::vector<std::string>{
                  sideRow("A", "B", " 100.000"), sideRow("B", "C", " 100.000"),
                  sideRow("C", "D", " 100.000"), sideRow("D", "", " 100.000"), ""}));
    EXPECT_EQ(section(o.report, "         RUMOS", "                               ERRO"),
              (std::vector<std::string>{
                  "         RUMOS COMPENSADOS", "         _________________", "",
                  sideRow("A", "B", " 49.99000"), sideRow("B", "C", "249.98000"),
                  sideRow("C", "D", " 49.97000"), sideRow("D", "", "249.96000"), ""}));
    EXPECT_TRUE(hasLine(o.report, angularClosure("0.0450")));
    // Station 5's empty back sighting has zenith 0: its height difference is infinite.
    EXPECT_EQ(o.errors, (std::vector<std::string>{"5@446", "5@447", "5@451", "5@474", "5@474",
                                                  "5@474", "5@474"}));
    // The coordinate table stops at entry 5, the empty one; its Cv field fails and the first
    // blank line of the signature ends its line.
    const std::vector<std::string> all = reportLines(o.report);
    EXPECT_EQ(all[all.size() - 8].substr(0, 20), "    D" + std::string(15, ' '));
    EXPECT_EQ(all[all.size() - 7].substr(0, 20), std::string(20, ' '));
    EXPECT_EQ(all[all.size() - 6], "");
    EXPECT_EQ(all[all.size() - 5], "         Observado por:Ana");
}

// Two stations: the first's name, its forward row, one rule, the last's back row, its name.
// The rows carry their readings in their templates, a zenith reading through radians and back.
TEST(Traverse, ObservationTableOfTwoStations) {
    const std::string input =
        traverseFile("2", {0, 0, 0, 0}, {100, 100, 0, 200},
                     {{"A", {}, {.az = 12.5, .zen = 99.5, .di = 123.456, .ai = 1.55, .av = 12.5}},
                      {"B", {.az = -1.5, .zen = 100.5, .di = 123.45, .ai = -0.5, .av = 1.7}, {}}});
    const std::string rule(76, '_');
    for (const bool reduced : {false, true}) {
        const Outcome o = traverse(input, reduced);
        EXPECT_EQ(
            section(o.report, "  Estacao", "         DISTANCIAS"),
            (std::vector<std::string>{
                "  Estacao   V.Vis.     L.Az        L.Zen        Di         Ai       Av", rule, "",
                "  A", "          B           12.5000      99.5000    123.456     1.550    %12.500",
                rule, "          A           -1.5000     100.5000    123.450     -.500    1.700",
                "  B", "", ""}));
        EXPECT_TRUE(o.errors.empty());
    }
}

// 301 stations: the last station's record fails at its name (its fields are then taken for the
// observer and the calculator), and every later use of entry 301 fails again. Entry 0 stands
// in for it: the back sighting of side 300 has zenith 0, so that side's height difference and
// every height from station 2 on are infinite.
TEST(Traverse, MoreThan300StationsFailOnEveryUseOfEntry301) {
    std::vector<Station> stations;
    for (int k = 1; k <= 301; ++k) {
        stations.push_back({std::string("E").append(std::to_string(k)), {.az = 200}, {.az = 0}});
    }
    const std::string input = traverseFile("301", {0, 0, 100, 50}, {100, 100, 100, 0}, stations);

    std::vector<std::string> key2 = {"9@197", "9@211", "9@212", "9@212", "9@212", "9@212", "9@213",
                                     "9@213", "9@215", "9@232", "9@233", "9@240", "9@241", "9@250",
                                     "9@265", "9@307", "9@308", "9@318", "9@338", "9@374", "9@385",
                                     "9@386", "9@387", "9@388", "9@389", "9@390", "9@403", "9@422",
                                     "9@428", "9@444", "5@446", "5@447", "5@451"};
    for (int k = 2; k <= 300; ++k) key2.push_back("5@474");
    for (const char* e : {"9@471", "9@472", "9@473", "9@474"}) key2.push_back(e);
    const Outcome o = traverse(input, false);
    EXPECT_EQ(o.errors, key2);
    EXPECT_NE(o.report.find("Observado por:E301\r\n"), std::string::npos);
    EXPECT_NE(o.report.find("Calculado por:200\r\n"), std::string::npos);
    // The vertex line keeps the first name and the tab before the failing last one.
    EXPECT_NE(o.report.find("\r\n           E1" + std::string(29, ' ') + "        M="),
              std::string::npos);

    const std::vector<std::string> key3 = {
        "9@534", "9@548", "9@549", "9@549", "9@550", "9@550", "9@551", "9@551", "9@552",
        "9@552", "9@553", "9@570", "9@571", "9@578", "9@579", "9@588", "9@603", "9@611",
        "9@620", "9@621", "9@630", "9@666", "9@667", "9@677", "9@701"};
    const Outcome r = traverse(input, true);
    ASSERT_GE(r.errors.size(), key3.size());
    EXPECT_EQ(std::vector<std::string>(r.errors.begin(), r.errors.begin() + key3.size()), key3);
    EXPECT_NE(r.report.find(std::string("TAVO:") + kDate + "\r\n"), std::string::npos);
}

}  // namespace
}  // namespace topo
