#include "common/picture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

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

}  // namespace

std::optional<std::string> pictureField(std::string_view templ, double value) {
    if (!std::isfinite(value)) return std::nullopt;

    const auto point = templ.find('.');
    const bool hasPoint = point != std::string_view::npos;
    const int integerPositions = static_cast<int>(
        std::count(templ.begin(), templ.begin() + (hasPoint ? point : templ.size()), '#'));
    const int decimals =
        hasPoint ? static_cast<int>(std::count(templ.begin() + point, templ.end(), '#')) : 0;

    const DigitString d = digitStringOf(value);

    // The magnitude's digits from its highest place (units at least) down to the last place of
    // the template, then half up on the first digit after that place, with carry.
    const int top = std::max(d.exponent, 0);
    std::string magnitude;
    for (int place = top; place >= -decimals; --place) {
        magnitude.push_back(static_cast<char>('0' + d.at(place)));
    }
    if (d.at(-decimals - 1) >= 5) {
        int k = static_cast<int>(magnitude.size()) - 1;
        while (k >= 0 && magnitude[k] == '9') magnitude[k--] = '0';
        if (k >= 0) {
            ++magnitude[k];
        } else {
            magnitude.insert(magnitude.begin(), '1');
        }
    }
    const size_t integerEnd = magnitude.size() - static_cast<size_t>(decimals);
    const size_t firstDigit = std::min(magnitude.find_first_not_of('0'), integerEnd);
    const std::string_view integerDigits =
        std::string_view(magnitude).substr(firstDigit, integerEnd - firstDigit);
    const std::string_view decimalDigits = std::string_view(magnitude).substr(integerEnd);

    // The room for the integer digits: one position fewer when the minus sign takes it.
    const int digitCount = static_cast<int>(integerDigits.size());
    int room = integerPositions - (d.negative ? 1 : 0);
    const bool overflow = digitCount > room;
    if (overflow) room = digitCount;
    const bool leadingZero = digitCount == 0 && room - digitCount >= 1;

    std::string field;
    if (overflow) field.push_back(kOverflowMark);
    field.append(static_cast<size_t>(room - digitCount - (leadingZero ? 1 : 0)), ' ');
    if (d.negative) field.push_back('-');
    if (leadingZero) field.push_back('0');
    field.append(integerDigits);
    if (hasPoint) field.push_back('.');
    field.append(decimalDigits);
    return field;
}

}  // namespace topo
