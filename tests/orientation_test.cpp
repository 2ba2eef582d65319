#include "orientation/orientation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/computation_run.h"
#include "support/program_runner.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::ComputationRun;
using testing::readAll;
using testing::runOnInput;
using testing::TempDir;

constexpr const char* kDate = "14-12-2026";

using Outcome = ComputationRun;

// The computation after its dialogue on an input file of the given bytes.
Outcome orient(const std::string& input) {
    return runOnInput(input, computeOrientation, kDate);
}

std::string sp(size_t n) {
    return std::string(n, ' ');
}

const std::string kHeader = testing::reportHeader("T");

std::string signature(const std::string& observer, const std::string& calculator) {
    return testing::signatureBlock(observer, calculator, kDate);
}

std::string heading(const std::string& station) {
    return "         Orientacao de Giro em: " + station + "\r\n";
}

// A sighting line of a name of at most 20 characters, with its Lv and R0 fields.
std::string sighting(const std::string& name, const std::string& lv, const std::string& r0) {
    return "\r\n    " + name + sp(20 - name.size()) + "Lv= " + lv + "    R0= " + r0 + "\r\n";
}

std::string mean(const std::string& field) {
    return "\r\n\r\n" + sp(40) + "R0 medio= " + field + "\r\n\r\n\r\n";
}

// The R0 fields of a report, in order.
std::vector<std::string> r0Fields(const std::string& report) {
    std::vector<std::string> out;
    for (size_t at = 0; (at = report.find("R0= ", at)) != std::string::npos; at += 4)
        out.push_back(report.substr(at + 4, 9));
    return out;
}

// The field after "R0 medio= " of each station.
std::vector<std::string> means(const std::string& report) {
    std::vector<std::string> out;
    for (size_t at = 0; (at = report.find("R0 medio= ", at)) != std::string::npos; at += 10)
        out.push_back(report.substr(at + 10, report.find("\r\n", at) - at - 10));
    return out;
}

TEST(Orientation, MeanOfARoundAcrossTheZeroFromTheMenu) {
    // Every target due north of the station (bearing 0), so each R0 is 400 - Lv.
    const struct {
        std::vector<const char*> lv;
        const char* mean;
        const char* why;
    } cases[] = {
        {{"0.01", "399.99"}, "  0.00000", "R0 399.99 and 0.01"},
        {{"0.1", "399.7"}, "  0.10000", "R0 399.9 and 0.3"},
        {{"399.8", "0.2", "399.7"}, "  0.10000", "R0 0.2, 399.8 and 0.3: the second moved down"},
        {{"250", "150"}, "200.00000", "R0 150 and 250, half a circle apart at most: nothing moved"},
        {{"390", "20"}, "395.00000", "R0 10 and 380: 380 taken as -20, the mean -5 brought up"},
        {{"10", "30"}, "380.00000", "R0 390 and 370: no crossing, the plain mean"},
    };
    for (const auto& c : cases) {
        std::string input = "GIRO,1\r\nE,1000,2000," + std::to_string(c.lv.size()) + "\r\n";
        for (const char* lv : c.lv) input += std::string("N,1000,2100,") + lv + "\r\n";
        input += "Ana\r\nRui\r\n";
        TempDir dir;
        const std::string in = dir.write("in.txt", input);
        const auto run = testing::runProgram("1" + in + "\r" + dir / "rel.txt" + "\r");
        EXPECT_TRUE(run.errors.empty()) << c.why;
        EXPECT_TRUE(run.endOfRun()) << c.why;
        EXPECT_EQ(means(readAll(dir / "rel.txt")), std::vector<std::string>{c.mean}) << c.why;
    }
}

// A later R0 more than half a circle away from the station's first is taken on the first one's
// side of the zero (400 added or taken off), and a mean brought across the zero is brought back
// into the circle; exactly half a circle apart, nothing moves.
TEST(Orientation, R0MoreThanHalfACircleFromTheFirstIsTakenNextToIt) {
    // Every target due north of the station (bearing 0), so each R0 is 400 - Lv.
    const struct {
        const char* lv1;
        const char* lv2;
        std::vector<std::string> r0;
        const char* mean;
        const char* why;
    } cases[] = {
        {"390",
         "170",
         {" 10.00000", "230.00000"},
         "320.00000",
         "220 above the first: (10 + 230 - 400) / 2 = -80, brought up"},
        {"389.96875",
         "140",
         {" 10.03125", "260.00000"},
         "335.01562",
         "249.96875 above: (10.03125 + 260 - 400) / 2 = -64.984375, brought up to 335.015625"},
        {"390", "190", {" 10.00000", "210.00000"}, "110.00000", "exactly 200 above: nothing moved"},
        {"170",
         "390",
         {"230.00000", " 10.00000"},
         "320.00000",
         "220 below the first: (230 + 10 + 400) / 2, within the circle"},
        {"10",
         "250",
         {"390.00000", "150.00000"},
         " 70.00000",
         "240 below: (390 + 150 + 400) / 2 = 470, brought down"},
        {"10", "210", {"390.00000", "190.00000"}, "290.00000", "exactly 200 below: nothing moved"},
    };
    for (const auto& c : cases) {
        const Outcome o = orient(std::string("T,1\r\nE,1000,2000,2\r\nN,1000,2100,") + c.lv1 +
                                 "\r\nN,1000,2100," + c.lv2 + "\r\nAna\r\nRui\r\n");
        EXPECT_EQ(r0Fields(o.report), c.r0) << c.why;
        EXPECT_EQ(means(o.report), std::vector<std::string>{c.mean}) << c.why;
        EXPECT_TRUE(o.errors.empty()) << c.why;
    }
}

TEST(Orientation, TwoTargetsWorkedExample) {
    const Outcome o = orient(
        "T,1\r\nE1,1000,2000,2\r\nT1,1100,2100,10\r\nT2,1000,1900,160\r\n"
        "Ana\r\nRui\r\n");
    EXPECT_EQ(o.report, kHeader + heading("E1") + sighting("T1", " 10.0000", " 39.99999") +
                            sighting("T2", "160.0000", " 40.00000") + mean(" 39.99999") +
                            signature("Ana", "Rui"));
    EXPECT_TRUE(o.errors.empty());
}

TEST(Orientation, OneTargetMeanIsTruncatedAgain) {
    // 49.99999 - 10 is stored just below 39.99999, so the mean loses another 0.00001.
    const Outcome o = orient("T,1\r\nE1,1000,2000,1\r\nT1,1100,2100,10\r\nAna\r\nRui\r\n");
    EXPECT_EQ(r0Fields(o.report), std::vector<std::string>{" 39.99999"});
    EXPECT_EQ(means(o.report), std::vector<std::string>{" 39.99998"});
}

TEST(Orientation, BearingsByQuadrant) {
    // Read with Lv 0, a sighting's R0 is its bearing, truncated to five decimals.
    const struct {
        const char* target;  // M, P from a station at 1000, 2000
        const char* bearing;
        const char* why;
    } cases[] = {
        {"1100,2100", " 49.99999", "north-east: the program's pi is a little above pi"},
        {"1100,2000", " 99.99999", "due east: the arctangent of +infinity"},
        {"1000,1900", "200.00000", "due south"},
        {"1100,1900", "150.00000", "south-east"},
        {"900,1900", "249.99999", "south-west"},
        {"900,2100", "350.00000", "north-west"},
        {"1000,2100", "  0.00000", "due north"},
        {"1003,2004", " 40.96655", ""},
        {"1002,2001", " 70.48327", "70.483276...: truncated, not rounded"},
        {"998,2001", "329.51672", ""},
        {"900,2000", "300.00000", "due west: the full circle is added as in the north-west"},
    };
    for (const auto& c : cases) {
        const Outcome o =
            orient(std::string("T,1\r\nE,1000,2000,1\r\nA,") + c.target + ",0\r\nAna\r\nRui\r\n");
        EXPECT_EQ(r0Fields(o.report), std::vector<std::string>{c.bearing})
            << c.target << " " << c.why;
        EXPECT_TRUE(o.errors.empty()) << c.target;
    }
}

TEST(Orientation, DueWestTargetGivesR0AsFromTheBearing300) {
    // Bearing 300 minus Lv 350 is negative, and the full circle brings it to 350; from a bearing
    // of -100 it would have stayed at -50.
    const Outcome o = orient("T,1\r\nE,0,0,2\r\nW,-100,0,350\r\nX,-5,0,100\r\nAna\r\nRui\r\n");
    EXPECT_EQ(r0Fields(o.report), (std::vector<std::string>{"350.00000", "200.00000"}));
    EXPECT_EQ(means(o.report), std::vector<std::string>{"275.00000"});
}

TEST(Orientation, R0AndItsMean) {
    const struct {
        const char* sightings;  // count, then the records, from a station at 0, 0
        std::vector<std::string> r0;
        const char* mean;
        const char* why;
    } cases[] = {
        {"2\r\nA,0,100,0.01\r\nB,0,100,399.99\r\n",
         {"399.99000", "  0.01000"},
         "  0.00000",
         "both sides of the zero: 0.01 is taken as 400.01, and the mean 400 is brought to 0"},
        {"1\r\nA,0,100,450\r\n",
         {"-50.00000"},
         "-50.00000",
         "the full circle is added once: an Lv 450 above the bearing stays negative"},
        {"1\r\nA,0,-100,-250\r\n",
         {"450.00000"},
         "450.00000",
         "nothing is taken off: a negative Lv gives 400 or more"},
        {"2.5\r\nA,0,100,390\r\nB,100,0,90\r\n",
         {" 10.00000", "  9.99999"},
         "  7.99999",
         "a fractional count lists two sightings and divides their sum by 2.5"},
        {"-1\r\n", {}, "  0.00000", "a negative count reads nothing; 0 / -1 is a negative zero"},
    };
    for (const auto& c : cases) {
        const Outcome o = orient(std::string("T,1\r\nE,0,0,") + c.sightings + "Ana\r\nRui\r\n");
        EXPECT_EQ(r0Fields(o.report), c.r0) << c.why;
        EXPECT_EQ(means(o.report), std::vector<std::string>{c.mean}) << c.why;
        EXPECT_NE(o.report.find("Observado por:Ana\r\n"), std::string::npos) << c.why;
        EXPECT_TRUE(o.errors.empty()) << c.why;
    }
}

TEST(Orientation, FractionalStationCountReadsTheWholeStationsBelowIt) {
    const Outcome o = orient("T,1.5\r\nE1,0,0,1\r\nA,0,100,0\r\nAna\r\nRui\r\nE2,0,0,0\r\n");
    EXPECT_EQ(o.report, kHeader + heading("E1") + sighting("A", "  0.0000", "  0.00000") +
                            mean("  0.00000") + signature("Ana", "Rui"));
    EXPECT_TRUE(o.errors.empty());
}

TEST(Orientation, StationWithoutSightingsHasANotANumberMean) {
    // 0 / 0: the mean's field fails, and the blank line after it ends the line.
    const Outcome o = orient("T,2\r\nE1,0,0,0\r\nE2,0,0,1\r\nA,0,100,0\r\nAna\r\nRui\r\n");
    EXPECT_EQ(o.report, kHeader + heading("E1") + "\r\n\r\n" + sp(40) + "R0 medio= \r\n\r\n" +
                            heading("E2") + sighting("A", "  0.0000", "  0.00000") +
                            mean("  0.00000") + signature("Ana", "Rui"));
    EXPECT_EQ(o.errors, std::vector<std::string>{"5@128"});
}

TEST(Orientation, TargetOnTheStationHasNoBearing) {
    // Its R0 field fails (the next sighting's blank line ends the line), and so does the mean.
    const Outcome o = orient("T,1\r\nE,5,5,2\r\nA,5,5,10\r\nB,5,105,10\r\nAna\r\nRui\r\n");
    EXPECT_EQ(o.report, kHeader + heading("E") + "\r\n    A" + sp(19) +
                            "Lv=  10.0000    R0= " + sighting("B", " 10.0000", "390.00000") +
                            "\r\n\r\n" + sp(40) + "R0 medio= \r\n\r\n" + signature("Ana", "Rui"));
    EXPECT_EQ(o.errors, (std::vector<std::string>{"5@123", "5@128"}));
}

TEST(Orientation, TwentyFirstSightingFailsEveryTableAccess) {
    std::ostringstream in;
    in << "T,1\r\nE,0,0,21\r\n";
    for (int k = 1; k <= 21; ++k) in << "A" << k << ",100,100," << k << "\r\n";
    in << "Ana\r\nRui\r\n";
    const Outcome o = orient(in.str());
    // The 21st record is never read: the name's check fails before its first field. Its
    // computation works on the 20th target's coordinates (north-east, so step 103 stores) and
    // its test at step 108 reads a failing entry, which counts as true.
    EXPECT_EQ(o.errors,
              (std::vector<std::string>{"9@100", "9@101", "9@102", "9@103", "9@106", "9@107",
                                        "9@108", "9@108", "9@109", "9@119", "9@121", "9@123"}));
    EXPECT_NE(o.report.find(sighting("A20", " 20.0000", " 29.99999")), std::string::npos);
    // The line keeps the blanks of its tab and the fixed items; the failing Lv field takes
    // its tab with it, so "R0=" follows "Lv= " directly. The first blank line ends the line.
    EXPECT_NE(
        o.report.find("\r\n" + sp(24) + "Lv= R0=" + sp(13) + "\r\n\r\n" + sp(40) + "R0 medio= "),
        std::string::npos)
        << o.report;
    // The twenty R0 values (49.99999 - k) and entry 0 (0), divided by 21: 37.619038...
    EXPECT_EQ(means(o.report), std::vector<std::string>{" 37.61903"});
    // The 21st record is left in the file and is read as the names.
    EXPECT_NE(o.report.find("Observado por:A21\r\n"), std::string::npos);
    EXPECT_NE(o.report.find("Calculado por:100\r\n"), std::string::npos);
}

TEST(Orientation, TwentyFirstSightingAddsEntryZeroAsItStands) {
    // Twenty R0 values of 390; the 21st reads entry 0, whose 0 is summed unmoved even though it
    // lies across the zero from the first: (20 x 390 + 0) / 21 = 371.428571...
    std::ostringstream in;
    in << "T,1\r\nE,0,0,21\r\n";
    for (int k = 1; k <= 21; ++k) in << "A" << k << ",0,100,10\r\n";
    in << "Ana\r\nRui\r\n";
    const Outcome o = orient(in.str());
    EXPECT_EQ(means(o.report), std::vector<std::string>{"371.42857"});
    EXPECT_EQ(std::count(o.errors.begin(), o.errors.end(), "9@109"), 1);
}

TEST(Orientation, LongTargetNamePushesLvToTheNextLine) {
    const std::string name = "MARCO GEODESICO NORTE 25";  // 24 characters: ends at column 28
    const Outcome o = orient("T,1\r\nE,0,0,1\r\n" + name + ",0,100,0\r\nAna\r\nRui\r\n");
    EXPECT_NE(
        o.report.find("\r\n    " + name + "\r\n" + sp(24) + "Lv=   0.0000    R0=   0.00000\r\n"),
        std::string::npos)
        << o.report;
}

TEST(Orientation, InputEndingEarlyGives62AtEveryLaterRead) {
    const Outcome o = orient("T,1\r\nE,0,0,2\r\nA,0,100,10\r\n");
    // The second sighting's name meets the end and becomes empty; its other fields are not
    // read, so it keeps the first target's coordinates and the Lv entry's 0. Its R0 of 0 lies
    // across the zero from the first one, 390: taken as 400, the mean is 395.
    EXPECT_EQ(o.errors, (std::vector<std::string>{"62@100", "62@133", "62@134"}));
    EXPECT_EQ(o.report, kHeader + heading("E") + sighting("A", " 10.0000", "390.00000") +
                            sighting("", "  0.0000", "  0.00000") + mean("395.00000") +
                            signature("", ""));
}

TEST(Orientation, CountTooLargeForASingleIsAnOverflow) {
    const Outcome o = orient("T,1E39\r\nAna\r\nRui\r\n");
    EXPECT_EQ(o.report, kHeader + signature("Ana", "Rui"));
    EXPECT_EQ(o.errors, std::vector<std::string>{"6@88"});
}

}  // namespace
}  // namespace topo
