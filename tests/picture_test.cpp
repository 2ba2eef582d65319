#include "common/files/picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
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

// A value's digit string as the library's correctly rounded conversion gives it: its first 17
// significant digits and the power of ten of the first one.
struct DigitString {
    std::array<char, 17> digits{};
    int exponent = 0;
    bool negative = false;
};
DigitString digitStringOf(double value) {
    char text[40] = {};
    std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 16);
    DigitString d;
    d.digits[0] = text[0];  // "d.ddd...de+XX"
    std::copy(text + 2, text + 18, d.digits.begin() + 1);
    d.exponent = std::atoi(text + 19);
    d.negative = std::signbit(value) && value != 0.0;
    return d;
}

// The rule written out plainly on text, to check fields against: the value's 17 significant
// digits, zeros after them, rounded half up at the template's last place, then laid out in the
// template. Written on arrays of characters, so that it costs little under the sanitizers.
//
// First the rounding, which depends only on the number of decimal places: the magnitude's
// digits from its highest place (units at least) down to the last place, after a place for a
// carry.
struct RoundedMagnitude {
    std::array<char, 400> digits;
    size_t firstDigit = 0;  ///< the first whole digit that is not a leading zero, or integerEnd
    size_t integerEnd = 0;
    size_t end = 0;
    bool negative = false;

    std::string_view whole() const { return {&digits[firstDigit], integerEnd - firstDigit}; }
    std::string_view decimals() const { return {&digits[integerEnd], end - integerEnd}; }
};
void roundAtTheLastPlace(const DigitString& d, int decimals, RoundedMagnitude& r) {
    r.negative = d.negative;
    // digits[1] stands for 10^max(exponent, 0), digits[end] for the place after the last one,
    // which decides the rounding and is then left out.
    const int top = std::max(d.exponent, 0);
    r.end = static_cast<size_t>(2 + top + decimals);
    std::memset(r.digits.data(), '0', r.end + 1);
    for (int k = 0; k < 17; ++k) {
        const auto at = static_cast<size_t>(1 + top - d.exponent + k);
        if (at <= r.end) r.digits[at] = d.digits[static_cast<size_t>(k)];
    }
    bool carry = r.digits[r.end] >= '5';
    for (size_t k = r.end; carry && k-- > 0;) {
        carry = r.digits[k] == '9';
        r.digits[k] = carry ? '0' : static_cast<char>(r.digits[k] + 1);
    }
    r.integerEnd = r.end - static_cast<size_t>(decimals);
    r.firstDigit = 0;
    while (r.firstDigit < r.integerEnd && r.digits[r.firstDigit] == '0') ++r.firstDigit;
}

// Then the layout in a template of that many decimal places.
struct Field {
    std::array<char, 420> text;
    size_t size = 0;

    void append(std::string_view part) {
        std::memcpy(&text[size], part.data(), part.size());
        size += part.size();
    }
    std::string_view view() const { return {text.data(), size}; }
};
void layOut(int integerPositions, const RoundedMagnitude& r, Field& field) {
    const int room = integerPositions - (r.negative ? 1 : 0);
    const std::string_view whole = r.whole();
    const std::string_view digits = whole.empty() && room >= 1 ? std::string_view("0") : whole;
    const size_t number = (r.negative ? 1 : 0) + digits.size();
    field.size = 0;
    if (static_cast<int>(whole.size()) > room) {
        field.append("%");
    } else {
        field.size = static_cast<size_t>(integerPositions) - number;
        std::memset(field.text.data(), ' ', field.size);
    }
    if (r.negative) field.append("-");
    field.append(digits);
    if (r.end > r.integerEnd) {
        field.append(".");
        field.append(r.decimals());
    }
}

std::string fieldByTheRule(int integerPositions, int decimals, double value) {
    RoundedMagnitude rounded;
    roundAtTheLastPlace(digitStringOf(value), decimals, rounded);
    Field field;
    layOut(integerPositions, rounded, field);
    return std::string(field.view());
}

// The twelve templates of the reports.
const struct {
    const char* templ;
    int integerPositions, decimals;
} kTemplates[] = {{"#######.###", 7, 3}, {"###.####", 3, 4},   {"####.###", 4, 3},
                  {"#.###", 1, 3},       {"##.####", 2, 4},    {"#.####", 1, 4},
                  {"###.#####", 3, 5},   {"#####.####", 5, 4}, {"###.###", 3, 3},
                  {"######.###", 6, 3},  {"#########", 9, 0},  {"#########.###", 9, 3}};
constexpr int kMostDecimals = 5;  ///< of the templates above

// Values next to a tie at the last place of every template, at every magnitude a report meets:
// the doubles nearest to x.5 units, a few apart on both sides, and their negatives.
TEST(PictureTest, FieldsNextToATieFollowTheRule) {
    std::mt19937_64 random(13);
    for (const auto& t : kTemplates) {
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

// Values of every kind the reports meet, drawn from a fixed seed.
class ReportValues {
public:
    explicit ReportValues(std::uint64_t seed) : random_(seed) {}

    double next() {
        const std::uint64_t kind = random_() % 100;
        if (kind < 30) return withEitherSign(spread(-3, 8));   // readings, distances, coordinates
        if (kind < 50) return withEitherSign(spread(-8, 22));  // down to tiny, up to overflowing
        if (kind < 80) return withEitherSign(nextToATie());
        if (kind < 88) return withEitherSign(tieAtTheEighteenthDigit());
        if (kind < 98) return withEitherSign(static_cast<float>(spread(-4, 5)));  // tolerances
        const double any = std::bit_cast<double>(random_());
        return std::isfinite(any) ? any : 0.0;
    }

private:
    // In [0, 1).
    double uniform() { return std::ldexp(static_cast<double>(random_() >> 11), -53); }
    // A magnitude spread evenly over the powers of ten from 10^lo to 10^hi.
    double spread(int lo, int hi) { return std::pow(10.0, lo + (hi - lo) * uniform()); }
    double withEitherSign(double x) { return random_() % 2 == 0 ? x : -x; }

    // The double nearest to (w + 0.5) units of the last place of 3, 4, 5 or no decimals, or up
    // to 8 doubles away on either side; w of up to 12 digits, now and then all nines, so that
    // rounding up carries into a new digit.
    double nextToATie() {
        static constexpr int kDecimals[] = {0, 3, 4, 5};
        const int decimals = kDecimals[random_() % 4];
        const int digits = static_cast<int>(random_() % 13);
        const auto top = static_cast<std::uint64_t>(std::pow(10.0, digits));
        const std::uint64_t whole = random_() % 8 == 0 ? top - 1 : random_() % top;
        const std::string tie =
            std::to_string(whole) + "5e-" + std::to_string(decimals + 1);  // (10 w + 5) units / 10
        double x = std::strtod(tie.c_str(), nullptr);
        const int away = static_cast<int>(random_() % 17) - 8;
        for (int k = 0; k < std::abs(away); ++k) x = std::nextafter(x, away < 0 ? 0.0 : 1e300);
        return x;
    }

    // A double whose exact decimal expansion has 18 significant digits, the last a 5: t / 2^k
    // with t odd is t 5^k / 10^k, whose last digit is 5; t and k are chosen so that t 5^k has
    // 18 digits and t fits a double's 53 bits.
    double tieAtTheEighteenthDigit() {
        const int k = 2 + static_cast<int>(random_() % 24);  // 2 to 25
        std::uint64_t fivePower = 1;
        for (int i = 0; i < k; ++i) fivePower *= 5;
        const std::uint64_t lo =
            (std::uint64_t{100'000'000'000'000'000} + fivePower - 1) / fivePower;
        const std::uint64_t hi =
            std::min(std::uint64_t{1} << 53, std::uint64_t{999'999'999'999'999'999} / fivePower);
        const std::uint64_t t = (lo + random_() % (hi - lo + 1)) | 1;
        return std::ldexp(static_cast<double>(t > hi ? t - 2 : t), -k);
    }

    std::mt19937_64 random_;
};

// The field made from the binary value, wherever it is made so, against the rule on the digit
// string: a few hundred thousand values in every template.
TEST(PictureTest, RandomValuesInEveryTemplateFollowTheRule) {
    constexpr std::uint64_t kSeed = 20260214;
    constexpr int kValues = 250'000;
    ReportValues values(kSeed);
    PictureLayout layouts[std::size(kTemplates)];
    for (size_t i = 0; i < std::size(kTemplates); ++i)
        layouts[i] = pictureLayout(kTemplates[i].templ);
    PictureField field;
    RoundedMagnitude rounded[kMostDecimals + 1];
    Field expected;
    int wrong = 0;
    for (int n = 0; n < kValues; ++n) {
        const double v = values.next();
        const DigitString digits = digitStringOf(v);
        for (const int decimals : {0, 3, 4, 5})
            roundAtTheLastPlace(digits, decimals, rounded[decimals]);
        for (size_t i = 0; i < std::size(kTemplates); ++i) {
            const auto& t = kTemplates[i];
            const bool made = field.make(layouts[i], v);
            layOut(t.integerPositions, rounded[t.decimals], expected);
            if ((!made || field.text() != expected.view()) && ++wrong <= 10) {
                ADD_FAILURE() << "seed " << kSeed << ", value " << n << ": " << t.templ << " "
                              << std::hexfloat << v << std::defaultfloat << std::setprecision(17)
                              << " (" << v << ") gives \"" << field.text() << "\", the rule \""
                              << expected.view() << "\"";
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "seed " << kSeed;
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
