#include "common/survey/survey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "common/files/picture.h"
#include "common/runtime/errors.h"
#include "support/scripted_dialogs.h"

namespace topo {
namespace {

using testing::ScriptedDialogs;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A value as a report field with the given decimals shows it; none of the values checked
// this way lies near a rounding boundary, so this agrees with the picture templates.
std::string fixed(double x, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
    return text;
}

struct SurveyTest : ::testing::Test {
    ScriptedDialogs dialogs;
    Runtime run{dialogs};
};

// Golden bits worked out independently (Python doubles, squares as x * x) for inputs where
// the other groupings of the same operations give a different last bit.
TEST(SurveyFormulas, EvaluationOrderGivesTheExactBits) {
    struct Case {
        const char* formula;
        std::function<double()> compute;
        double expected;
    };
    const std::vector<Case> cases = {
        {"(x * pi) / 200, not x * (pi / 200)", [] { return gradsToRadians(169.8077, kProgramPi); },
         0x1.556b2be661b66p+1},
        {"(x / pi) * 200, not (x * 200) / pi",
         [] { return radiansToGrads(0.7799523552427672, kProgramPi); }, 0x1.8d39fa1d4a645p+5},
        {"(x * 200) / 3.141592654, not (x / pi) * 200",
         [] { return orientationRadiansToGrads(-0.8856353132575535); }, -0x1.c30ce47819d41p+5},
        {"d^2 * (10^-8 * 6.82), not (d^2 * 10^-8) * 6.82", [] { return curvatureTerm(1536.214); },
         0x1.499f89b07f23ap-3},
        {"(d * R) / (mean + R), not d * (R / (mean + R))",
         [] { return ellipsoidReduction(1933.297, 1278.623, 711.503, kEarthRadius); },
         0x1.e33fb236b9df1p+10},
        {"sum * 4.1018 then * 10^-15, not sum * (4.1018 * 10^-15)",
         [] { return planeReduction(1185.111, 628500.905, 300215.027); }, 0x1.2918bd04a9dbcp+10},
        {"((U - L) * 100) * sin(z) * sin(z), not ... * (sin(z) * sin(z))",
         [] { return stadiaHorizontalDistance(0.691, 0.495, 0x1.9e92d863ba6c1p-1); },
         0x1.48d84de602382p+3},
    };
    for (const Case& c : cases) EXPECT_EQ(c.compute(), c.expected) << c.formula;
}

TEST(SurveyFormulas, ProgramPiIsTheTenDecimalValue) {
    EXPECT_EQ(gradsToRadians(200, kProgramPi), kProgramPi);
    // Not 0: the stored pi falls short of pi by about 8.98e-11.
    EXPECT_NEAR(std::sin(gradsToRadians(200, kProgramPi)), 8.98e-11, 0.01e-11);
    // So a kilometre along a bearing of 200 grads moves M by about 9e-8 m, below any report.
    EXPECT_NEAR(incrementM(gradsToRadians(200, kProgramPi), 1000), 9e-8, 0.1e-8);
    EXPECT_EQ(fixed(gradsToRadians(400, kProgramPi), 9), "6.283185307");
}

TEST(SurveyFormulas, CurvatureAndRefractionOverAKilometre) {
    // 1000^2 x 6.82e-8 = 0.0682 m, and four times as much over twice the length.
    EXPECT_EQ(fixed(curvatureTerm(1000), 6), "0.068200");
    EXPECT_EQ(fixed(curvatureTerm(2000), 6), "0.272800");
    EXPECT_EQ(curvatureTerm(0), 0);
}

TEST(SurveyFormulas, FourDecimalReadingsComeBackUnchanged) {
    // Every reading from 0 to 399.9999 grads in steps of 0.0001: the round trip moves it by
    // far less than half its last printed decimal, so "###.####" prints it as read.
    double worst = 0;
    for (int k = 0; k < 4000000; ++k) {
        const double reading = k / 10000.0;
        const double back = radiansToGrads(gradsToRadians(reading, kProgramPi), kProgramPi);
        worst = std::fmax(worst, std::fabs(back - reading));
    }
    EXPECT_LT(worst, 1e-12);
    for (double reading : {0.0001, 57.2958, 123.4567, 200.0, 399.9999}) {
        const double back = radiansToGrads(gradsToRadians(reading, kProgramPi), kProgramPi);
        EXPECT_EQ(fixed(back, 4), fixed(reading, 4));
    }
}

TEST_F(SurveyTest, SquareRootAndPowerRaiseOnlyWhereTheyMust) {
    struct Case {
        const char* what;
        std::function<double()> compute;
        double expected;  // NaN: the result is NaN
        int error;
    };
    const std::vector<Case> cases = {
        {"sqrt(-1)", [&] { return squareRoot(run, -1); }, 0, err::kIllegalFunctionCall},
        {"sqrt(-infinity)", [&] { return squareRoot(run, -kInf); }, 0, err::kIllegalFunctionCall},
        {"sqrt(0)", [&] { return squareRoot(run, 0); }, 0, 0},
        {"sqrt(9)", [&] { return squareRoot(run, 9); }, 3, 0},
        {"sqrt(NaN) flows on", [&] { return squareRoot(run, kNaN); }, kNaN, 0},
        {"(-8)^(1/3)", [&] { return power(run, -8, 1.0 / 3); }, 0, err::kIllegalFunctionCall},
        {"(-1.5)^2", [&] { return power(run, -1.5, 2); }, 2.25, 0},
        {"(-2)^-15", [&] { return power(run, -2, -15); }, -0x1p-15, 0},
        {"10^-8", [&] { return power(run, 10, -8); }, 1e-8, 0},
        {"10^-15", [&] { return power(run, 10, -15); }, 1e-15, 0},
        // The exact square lies 0.497 of a last bit above this double; a library pow gives
        // the double above it.
        {"1709.999^2 rounded once", [&] { return power(run, 1709.999, 2); }, 0x1.64f204a3d7907p+21,
         0},
        {"0^-8 is an infinity", [&] { return power(run, 0, -8); }, kInf, 0},
    };
    int step = 0;
    for (const Case& c : cases) {
        ++step;
        double result = 0;
        run.step(step, [&] { result = c.compute(); });
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(result)) << c.what;
        else
            EXPECT_EQ(result, c.expected) << c.what;
        std::vector<std::string> expected;
        if (c.error != 0) expected.push_back(std::to_string(c.error) + "@" + std::to_string(step));
        EXPECT_EQ(dialogs.errors(), expected) << c.what;
        dialogs.shown.clear();
    }
}

// A division by zero or an invalid operation inside a formula gives an infinity or a NaN that
// flows on: no step raises an error for it, and an infinite angle gives NaN through the sine and
// cosine.
TEST_F(SurveyTest, InfinitiesAndNaNFlowOnWithoutAnyError) {
    struct Case {
        const char* what;
        std::function<double()> compute;
        double expected;  // NaN: the result is NaN
    };
    const std::vector<Case> cases = {
        {"a mean height of minus the earth radius divides by zero",
         [] { return ellipsoidReduction(1000, -kEarthRadius, -kEarthRadius, kEarthRadius); }, kInf},
        {"and 0 m over it is 0 / 0",
         [] { return ellipsoidReduction(0, -kEarthRadius, -kEarthRadius, kEarthRadius); }, kNaN},
        {"an infinite zenith angle", [] { return horizontalDistance(100, kInf); }, kNaN},
        {"stadia at an infinite zenith angle",
         [] { return stadiaHorizontalDistance(1.5, 0.5, -kInf); }, kNaN},
        {"M along an infinite bearing", [] { return incrementM(kInf, 100); }, kNaN},
        {"P along an infinite bearing", [] { return incrementP(-kInf, 100); }, kNaN},
        {"an infinite reading in radians", [] { return gradsToRadians(kInf, kProgramPi); }, kInf},
        {"a NaN back in grads", [] { return radiansToGrads(kNaN, kProgramPi); }, kNaN},
        {"the curvature over an infinite length", [] { return curvatureTerm(kInf); }, kInf},
        {"the plane reduction at an infinite M", [] { return planeReduction(1000, kInf, 1); },
         kInf},
    };
    int step = 0;
    for (const Case& c : cases) {
        double result = 0;
        run.step(++step, [&] { result = c.compute(); });
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(result)) << c.what;
        else
            EXPECT_EQ(result, c.expected) << c.what;
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

// 0.03 x sqrt(9) stored as a single is the single nearest to 0.09, slightly above it
// (0.0900000036); a report prints it from that value as 0.0900.
TEST_F(SurveyTest, AToleranceStoredAsASingleIsPrintedAsItsSingle) {
    const float tolerance = toSingle(0.03 * squareRoot(run, 9));
    EXPECT_EQ(tolerance, 0.09f);
    EXPECT_EQ(pictureField("##.####", tolerance), " 0.0900");
    EXPECT_EQ(pictureField("#.##########", tolerance), "0.0900000036");
}

TEST(SurveyFormulas, ReductionsOfTheWorkedRadiationNumbers) {
    // Mean height 500.034 m (station 500, provisional point 500.068) over 1000 m.
    EXPECT_EQ(fixed(ellipsoidReduction(1000, 500, 500.068, kEarthRadius), 3), "999.922");
    // Mean height 100.034 m over 1000 m, then at M 300000 towards M 301000.
    const double e = ellipsoidReduction(1000, 100, 100.068, kEarthRadius);
    EXPECT_EQ(fixed(e, 3), "999.984");
    EXPECT_EQ(fixed(planeReduction(e, 300000, 301000), 3), "1001.095");
    // Near M = 0 the plane term adds almost nothing (4.1e-6 m).
    EXPECT_EQ(fixed(planeReduction(999.922, 0, 1000), 3), "999.922");
}

TEST(SurveyFormulas, StadiaDistanceHoldsTheSquareOfTheSine) {
    // 100 x (1.5 - 0.5) level; at 95 grads sin^2 shortens 120 m; beyond 200 grads it stays
    // positive.
    EXPECT_EQ(fixed(stadiaHorizontalDistance(1.5, 0.5, gradsToRadians(100, kProgramPi)), 3),
              "100.000");
    const double inclined = stadiaHorizontalDistance(1.8, 0.6, gradsToRadians(95, kProgramPi));
    EXPECT_EQ(fixed(inclined, 3), "119.261");
    EXPECT_GT(stadiaHorizontalDistance(1.8, 0.6, gradsToRadians(305, kProgramPi)), 0);
    EXPECT_LT(horizontalDistance(1000, gradsToRadians(305, kProgramPi)), 0);
}

}  // namespace
}  // namespace topo
