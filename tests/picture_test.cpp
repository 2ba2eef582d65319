#include "common/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

namespace topo {
namespace {

// The fields below are written as the worked examples give them: a middle dot is one blank.
std::string blanks(std::string_view field) {
    constexpr std::string_view dot = "\u00b7";
    std::string text;
    for (auto at = field.find(dot); at != std::string_view::npos; at = field.find(dot)) {
        text.append(field.substr(0, at)).push_back(' ');
        field.remove_prefix(at + dot.size());
    }
    return text.append(field);
}

struct FieldCase {
    const char* templ;
    double value;
    const char* field;
};

TEST(PictureTest, WorkedExamples) {
    const FieldCase cases[] = {
        {"###.####", 12.5, "·12.5000"},
        {"###.####", -1.5, "·-1.5000"},
        {"###.####", -5.25, "·-5.2500"},
        {"###.####", -12.5, "-12.5000"},
        {"###.####", 1234.5, "%1234.5000"},
        {"###.####", -123.5, "%-123.5000"},
        {"###.####", 999.99996, "%1000.0000"},
        {"#.###", 0, "0.000"},
        {"#.###", 0.5, "0.500"},
        {"#.###", -0.5, "-.500"},
        {"#.###", 0.0015, "0.002"},
        {"#.###", -0.0004, "-.000"},
        {"#.###", 0.9996, "1.000"},
        {"#.###", -0.9996, "%-1.000"},
        {"#.###", 9.9996, "%10.000"},
        {"#.###", -1.5, "%-1.500"},
        {"#.###", 10, "%10.000"},
        {"#.####", -0.25, "-.2500"},
        {"##.####", -0.5, "-0.5000"},
        {"##.####", 0.06f, "·0.0600"},
        {"###.###", -0.5, "·-0.500"},
        {"#######.###", 0, "······0.000"},
        {"#######.###", -0.0004, "·····-0.000"},
        {"#######.###", 1.0005, "······1.000"},
        {"#######.###", 123456.7895, "·123456.790"},
        {"#########", 2.5, "········3"},
        {"#########", -2.5, "·······-3"},
        {"#########", 0.4, "········0"},
        {"#########", -0.4, "·······-0"},
        {"#########", 12345.6, "····12346"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(pictureField(c.templ, c.value), blanks(c.field)) << c.templ << " " << c.value;
    }
}

// Rounding is decided on the 17-digit string, not on the stored value.
TEST(PictureTest, RoundingWorksOnTheSeventeenDigitString) {
    const FieldCase cases[] = {
        // Held as 123456.789499999998952...: its 17 digits are 12345678950000000.
        {"#######.###", 123456.7895, " 123456.790"},
        // Held as 1.000499999999999944...: its 17 digits 10004999999999999 stay below the tie.
        {"#######.###", 1.0005, "      1.000"},
        // Exactly 1000000000000000.25: the 18th digit is a tie, kept at the even 17th digit.
        {"#######.###", 1000000000000000.25, "%1000000000000000.200"},
        // Exactly 1000000000000000.75: the tie goes up to the even 8.
        {"#######.###", 1000000000000000.75, "%1000000000000000.800"},
        // Digits beyond the 17th are zeros.
        {"#########", 123456789012345678901.0, "%123456789012345680000"},
        // A single-precision value keeps all 17 digits of its exact widening.
        {"#.##########", 0.1f, "0.1000000015"},
        // A carry through every digit adds one beyond the room of a negative value.
        {"###.####", -999.99996, "%-1000.0000"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(pictureField(c.templ, c.value), c.field) << c.templ << " " << c.value;
    }
}

TEST(PictureTest, NegativeZeroIsWrittenLikeZeroAndATinyNegativeKeepsItsSign) {
    const FieldCase cases[] = {
        {"#.###", -0.0, "0.000"},
        {"#########", -0.0, "        0"},
        {"#######.###", -0.0, "      0.000"},
        {"#.###", -1e-300, "-.000"},
        {"#.###", 5e-324, "0.000"},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(pictureField(c.templ, c.value), c.field) << c.templ << " " << c.value;
    }
}

TEST(PictureTest, HugeValuesWidenTheField) {
    EXPECT_EQ(pictureField("#######.###", 1e20), "%1" + std::string(20, '0') + ".000");
    EXPECT_EQ(pictureField("#######.###", 1e20)->size(), 26u);
    EXPECT_EQ(pictureField("#.###", -1e308), "%-1" + std::string(308, '0') + ".000");
}

TEST(PictureTest, ValuesThatAreNoFiniteNumberGiveNoField) {
    const double cases[] = {std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(), std::nan("1") * -1.0};
    for (const double v : cases) EXPECT_EQ(pictureField("#######.###", v), std::nullopt) << v;
}

}  // namespace
}  // namespace topo
