#include "common/files/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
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

// The rule written out plainly on text, to check fields next to a tie against: the value's 17
// significant digits from the library's correctly rounded conversion, zeros after them,
// rounded half up at the template's last place, then laid out in the template.
std::string fieldByTheRule(int integerPositions, int decimals, double value) {
    char text[40] = {};
    std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 16);
    std::string digits(1, text[0]);  // "d.ddd...de+XX"
    digits.append(text + 2, 16);
    const int exponent = std::atoi(text + 19);
    std::string magnitude;  // from 10^max(exponent, 0) down to the first place after the last
    for (int place = std::max(exponent, 0); place >= -decimals - 1; --place) {
        const int k = exponent - place;
        magnitude += k >= 0 && k < 17 ? digits[static_cast<size_t>(k)] : '0';
    }
    bool carry = magnitude.back() >= '5';
    magnitude.pop_back();
    for (size_t k = magnitude.size(); carry && k-- > 0;) {
        carry = magnitude[k] == '9';
        magnitude[k] = carry ? '0' : static_cast<char>(magnitude[k] + 1);
    }
    const std::string rounded = carry ? std::string("1").append(magnitude) : magnitude;
    const size_t integerEnd = rounded.size() - static_cast<size_t>(decimals);
    const size_t firstDigit = std::min(rounded.find_first_not_of('0'), integerEnd);
    const std::string whole = rounded.substr(firstDigit, integerEnd - firstDigit);

    const bool negative = std::signbit(value) && value != 0.0;
    const int room = integerPositions - (negative ? 1 : 0);
    std::string number = negative ? "-" : "";
    number += whole.empty() && room >= 1 ? "0" : whole;
    std::string field;
    if (static_cast<int>(whole.size()) > room) {
        field = "%";
    } else {
        field.assign(static_cast<size_t>(integerPositions) - number.size(), ' ');
    }
    field += number;
    if (decimals > 0) field.append(".").append(rounded.substr(integerEnd));
    return field;
}

// Values next to a tie at the last place of every template, at every magnitude a report meets:
// the doubles nearest to x.5 units, a few apart on both sides, and their negatives.
TEST(PictureTest, FieldsNextToATieFollowTheRule) {
    const struct {
        const char* templ;
        int integerPositions, decimals;
    } templates[] = {{"#######.###", 7, 3}, {"###.####", 3, 4},   {"####.###", 4, 3},
                     {"#.###", 1, 3},       {"##.####", 2, 4},    {"#.####", 1, 4},
                     {"###.#####", 3, 5},   {"#####.####", 5, 4}, {"###.###", 3, 3},
                     {"######.###", 6, 3},  {"#########", 9, 0},  {"#########.###", 9, 3}};
    std::mt19937_64 random(13);
    for (const auto& t : templates) {
        const double unit = std::pow(10.0, -t.decimals);
        for (int n = 0; n < 400; ++n) {
            const double whole = std::floor(std::ldexp(static_cast<double>(random() >> 11), -53) *
                                            std::pow(10.0, static_cast<int>(random() % 12)));
            double v = (whole + 0.5) * unit;
            for (int k = 0; k < 3; ++k) v = std::nextafter(v, 0.0);
            for (int k = 0; k < 7; ++k, v = std::nextafter(v, 1e300)) {
                for (const double x : {v, -v}) {
                    EXPECT_EQ(pictureField(t.templ, x),
                              fieldByTheRule(t.integerPositions, t.decimals, x))
                        << t.templ << " " << std::hexfloat << x;
                }
            }
        }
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
