#include "common/files/picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace topo {

namespace {

// The value's digit string: its first 17 significant digits and the place of the first one.
struct DigitString {
    bool negative = false;
    std::array<char, kSignificantDigits> digits{};  ///< '0'..'9'
    int exponent = 0;                               ///< the first digit stands for 10^exponent

    // The digit at the place 10^place; zeros beyond the 17 digits and above the first.
    int at(int place) const {
        const int k = exponent - place;
        return k >= 0 && k < kSignificantDigits ? digits[k] - '0' : 0;
    }
};

// std::to_chars in scientific form is a correctly rounded conversion: "-d.ddd...de-XX".
DigitString digitStringOf(double value) {
    std::array<char, 40> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value,
                                   std::chars_format::scientific, kSignificantDigits - 1)
                         .ptr;
    DigitString d;
    const char* p = text.data();
    if (*p == '-') ++p;
    d.negative = std::signbit(value) && value != 0.0;  // a negative zero is written like zero
    d.digits[0] = *p++;
    ++p;  // the point
    for (int k = 1; k < kSignificantDigits; ++k) d.digits[k] = *p++;
    ++p;  // the 'e'
    const bool negativeExponent = *p == '-';
    ++p;  // the exponent's sign, always written
    std::from_chars(p, end, d.exponent);
    if (negativeExponent) d.exponent = -d.exponent;
    return d;
}

// The field of any finite value, digit by digit on its digit string.
void appendAnyField(std::string& field, const PictureLayout& t, double value) {
    const DigitString d = digitStringOf(value);

    // The magnitude's digits from its highest place (units at least) down to the last place of
    // the template, then half up on the first digit after that place, with carry.
    const int top = std::max(d.exponent, 0);
    std::string magnitude;
    for (int place = top; place >= -t.decimals; --place) {
        magnitude.push_back(static_cast<char>('0' + d.at(place)));
    }
    if (d.at(-t.decimals - 1) >= 5) {
        int k = static_cast<int>(magnitude.size()) - 1;
        while (k >= 0 && magnitude[k] == '9') magnitude[k--] = '0';
        if (k >= 0) {
            ++magnitude[k];
        } else {
            magnitude.insert(magnitude.begin(), '1');
        }
    }
    const size_t integerEnd = magnitude.size() - static_cast<size_t>(t.decimals);
    const size_t firstDigit = std::min(magnitude.find_first_not_of('0'), integerEnd);
    const std::string_view integerDigits =
        std::string_view(magnitude).substr(firstDigit, integerEnd - firstDigit);
    const std::string_view decimalDigits = std::string_view(magnitude).substr(integerEnd);

    // The room for the integer digits: one position fewer when the minus sign takes it.
    const int digitCount = static_cast<int>(integerDigits.size());
    int room = t.integerPositions - (d.negative ? 1 : 0);
    const bool overflow = digitCount > room;
    if (overflow) room = digitCount;
    const bool leadingZero = digitCount == 0 && room - digitCount >= 1;

    if (overflow) field.push_back(kOverflowMark);
    field.append(static_cast<size_t>(room - digitCount - (leadingZero ? 1 : 0)), ' ');
    if (d.negative) field.push_back('-');
    if (leadingZero) field.push_back('0');
    field.append(integerDigits);
    if (t.hasPoint) field.push_back('.');
    field.append(decimalDigits);
}

// The common field, made without the digit string and with a fixed amount of work and next to
// no branches, for a template of at most 24 integer positions and 8 decimal places and a
// magnitude from about 0.001 to 10^8 that does not lie next to a tie at the template's last
// place: then the field is at most 35 characters.
constexpr int kShortDecimals = 8;
constexpr int kShortIntegerPositions = 24;
constexpr std::uint64_t kShortWholeEnd = 100'000'000;  ///< 10^8
constexpr size_t kShortWidth = PictureField::kShortField;
static_assert(kShortWidth >= 36);

__extension__ typedef unsigned __int128 Uint128;

constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
    std::array<std::uint64_t, 20> p{};
    p[0] = 1;
    for (size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
    return p;
}();

// n / 10^k for k = 0..8, each a division by a constant (a multiplication rather than a
// divide), chosen by a jump.
std::uint64_t dividedByPowerOfTen(std::uint64_t n, int k) {
    switch (k) {
        case 0:
            return n;
        case 1:
            return n / 10;
        case 2:
            return n / 100;
        case 3:
            return n / 1'000;
        case 4:
            return n / 10'000;
        case 5:
            return n / 100'000;
        case 6:
            return n / 1'000'000;
        case 7:
            return n / 10'000'000;
        default:
            return n / 100'000'000;
    }
}

// "00" to "99": the digits of a number below 100, two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> p{};
    for (size_t k = 0; k < 100; ++k) {
        p[2 * k] = static_cast<char>('0' + k / 10);
        p[2 * k + 1] = static_cast<char>('0' + k % 10);
    }
    return p;
}();

constexpr std::array<char, kShortWidth> kBlanks = [] {
    std::array<char, kShortWidth> b{};
    b.fill(' ');
    return b;
}();

bool shortForm(const PictureLayout& t) {
    return t.decimals <= kShortDecimals && t.integerPositions <= kShortIntegerPositions;
}

// The magnitude in units of the template's last place, rounded half up as its digit string
// rounds, found from the binary value. Rounding x = magnitude * 10^decimals to its 17
// significant digits moves it by at most g / 2, half a unit of its 17th digit; that decides the
// rounding at the last place only when x lies within g / 2 of a tie (I + 0.5, I whole).
// Anywhere else x rounds half up as it stands, from its whole part and its exact remainder.
// False next to a tie and outside the magnitudes covered, where the digit string decides.
bool unitsOfValue(double magnitude, int decimals, std::uint64_t& units) {
    if (magnitude == 0.0) {
        units = 0;
        return true;
    }
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int k = 1075 - biased;  // magnitude = m / 2^k, m of 53 bits
    // The magnitude lies in [2^(52 - k), 2^(53 - k)), so 10^e <= magnitude < 10^(e + 2) for
    // e = floor((52 - k) log10 2); 78913 / 2^18 is log10 2 closely enough for every exponent a
    // double has. Then g <= 10^(e + 1 - 16 + decimals), and x lies farther than g / 2 from the
    // tie when |2 rest - 2^k| * 10^(15 - e - decimals) > 2^k, all of it within 128 bits for k
    // from 1 to 62 (magnitudes from about 0.001) and decimals + e below 15.
    const int e = ((52 - k) * 78913) >> 18;
    if (biased == 0 || k < 1 || k > 62 || e + 1 + decimals > 15) return false;
    const Uint128 x = Uint128{m} * kPowersOfTen[static_cast<size_t>(decimals)];
    const auto whole = static_cast<std::uint64_t>(x >> k);
    const std::uint64_t one = std::uint64_t{1} << k;  // a unit of x in its remainder
    const std::uint64_t twiceRest = (static_cast<std::uint64_t>(x) & (one - 1)) << 1;
    const std::uint64_t fromTie = twiceRest > one ? twiceRest - one : one - twiceRest;
    if (Uint128{fromTie} * kPowersOfTen[static_cast<size_t>(15 - e - decimals)] <= one) {
        return false;
    }
    // Without a branch: which way a value rounds is as good as random.
    units = whole + static_cast<std::uint64_t>(twiceRest > one);
    return true;
}

// The digits of a number below 10^8 ending at end, with leading zeros to four of them, or to
// eight from 10^4 on or when eight are asked for.
void putDigits(char* end, std::uint32_t n, bool eight) {
    const auto putFour = [](char* at, std::uint32_t four) {
        std::memcpy(at, kDigitPairs.data() + 2 * (four / 100), 2);
        std::memcpy(at + 2, kDigitPairs.data() + 2 * (four % 100), 2);
    };
    if (n < 10000 && !eight) {
        putFour(end - 4, n);
    } else {
        putFour(end - 8, n / 10000);
        putFour(end - 4, n % 10000);
    }
}

// The common field from the magnitude in units of the last place, written so that it ends at
// end (the kShortWidth characters before it are free). Gives its first character, or nullptr
// when the whole part has more than 8 digits.
char* shortField(const PictureLayout& t, bool negative, std::uint64_t units, char* end) {
    const std::uint64_t whole = dividedByPowerOfTen(units, t.decimals);
    if (whole >= kShortWholeEnd) return nullptr;
    const auto fraction =
        static_cast<std::uint32_t>(units - whole * kPowersOfTen[static_cast<size_t>(t.decimals)]);

    // Blanks first; then the decimals, the point and the whole part, each with leading zeros
    // that the next part writes over, or the blanks, the 0 and the sign.
    std::memcpy(end - kShortWidth, kBlanks.data(), kShortWidth);
    putDigits(end, fraction, t.decimals > 4);
    char* const integerEnd = end - t.decimals - (t.hasPoint ? 1 : 0);
    if (t.hasPoint) *integerEnd = '.';
    putDigits(integerEnd, static_cast<std::uint32_t>(whole), false);
    // The integer digits without leading zeros, none for a whole part of 0: bit_width * 1233
    // / 4096 is their count or one less.
    const int fewer = (std::bit_width(whole) * 1233) >> 12;
    const int digitCount = fewer + (whole >= kPowersOfTen[static_cast<size_t>(fewer)] ? 1 : 0);
    char* p = integerEnd - digitCount;
    std::memcpy(p - 8, kBlanks.data(), 8);

    // The room for the integer digits: one position fewer when the minus sign takes it.
    int room = t.integerPositions - (negative ? 1 : 0);
    const bool overflow = digitCount > room;
    if (overflow) room = digitCount;
    if (digitCount == 0 && room >= 1) *--p = '0';  // before the point, in the last free place
    if (negative) *--p = '-';
    char* const first = integerEnd - room - (negative ? 1 : 0) - (overflow ? 1 : 0);
    if (overflow) *first = kOverflowMark;
    return first;
}

}  // namespace

bool PictureField::make(const PictureLayout& layout, double value) {
    if (!std::isfinite(value)) {
        text_ = {};
        return false;
    }
    std::uint64_t units = 0;
    if (shortForm(layout) && unitsOfValue(std::fabs(value), layout.decimals, units)) {
        const bool negative = std::signbit(value) && value != 0.0;  // -0 is written like 0
        char* const end = room_.data() + room_.size();
        if (const char* first = shortField(layout, negative, units, end)) {
            text_ = std::string_view(first, static_cast<size_t>(end - first));
            return true;
        }
    }
    long_.clear();
    appendAnyField(long_, layout, value);
    text_ = long_;
    return true;
}

std::optional<std::string> pictureField(std::string_view templ, double value) {
    PictureField field;
    if (!field.make(pictureLayout(templ), value)) return std::nullopt;
    return std::string(field.text());
}

}  // namespace topo
