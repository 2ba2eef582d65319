#include "common/files/field_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <system_error>

#include "common/runtime/errors.h"

namespace topo {

namespace {

constexpr int kEnd = InputFile::kEnd;
constexpr int kFailed = InputFile::kFailed;
constexpr int kCr = 13;
constexpr int kLf = 10;
constexpr int kTab = 9;

bool isLineEnd(int c) {
    return c == kCr || c == kLf;
}
bool isDigit(int c) {
    return c >= '0' && c <= '9';
}
bool isExponentLetter(int c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// A number field as scanned, before the move to the next field.
struct Scanned {
    double value = 0;
    bool overflow = false;
    bool failed = false;  ///< a read failed: the file's failure() tells why
};

// Consumes the line end at the current byte: CR, LF, CR LF or LF CR. CR CR and LF LF are two.
// False when the look at the byte after it failed.
bool consumeLineEnd(InputFile& in) {
    const int first = in.peek();
    in.advance();
    const int next = in.peek();
    if (next == kFailed) return false;
    if ((first == kCr && next == kLf) || (first == kLf && next == kCr)) in.advance();
    return true;
}

// From the byte that ended a number to the start of the next field. A byte that cannot end a
// number cleanly (a tab, a letter, a second point or sign, a quote) takes the bytes after it
// with it up to the next comma, line end, space or end; spaces are skipped; a comma or a line
// end met then is consumed; any other byte after spaces starts the next field. False when a
// read failed.
bool moveToNextField(InputFile& in) {
    int c = in.peek();
    while (c >= 0 && c != ',' && c != ' ' && !isLineEnd(c)) {
        in.advance();
        c = in.peek();
    }
    while (c == ' ') {
        in.advance();
        c = in.peek();
    }
    if (c == ',') {
        in.advance();
        return true;
    }
    if (isLineEnd(c)) return consumeLineEnd(in);
    return c != kFailed;
}

int radixDigit(int c, int radix) {
    int d = -1;
    if (c >= '0' && c <= '9') {
        d = c - '0';
    } else if (c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
    }
    return d < radix ? d : -1;
}

// "&H" hexadecimal and "&O" octal numbers: the digits form a 64-bit two's-complement integer.
// "&" followed by anything else is 0 and ends at that byte.
Scanned scanRadix(InputFile& in) {
    Scanned s;
    in.advance();  // the "&"
    int c = in.peek();
    int radix = 0;
    if (c == 'H' || c == 'h') {
        radix = 16;
    } else if (c == 'O' || c == 'o') {
        radix = 8;
    } else {
        s.failed = c == kFailed;
        return s;
    }
    in.advance();
    std::uint64_t bits = 0;  // unsigned: the digits beyond 64 bits of an overflowing field wrap
    long long count = 0;
    int first = 0;
    for (c = in.peek(); radixDigit(c, radix) >= 0; c = in.peek()) {
        const int d = radixDigit(c, radix);
        if (count == 0) first = d;
        bits = bits * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        ++count;
        in.advance();
    }
    if (c == kFailed) {
        s.failed = true;
        return s;
    }
    // 22 octal digits hold 66 bits: only a first digit of 0 or 1 fits in 64.
    s.overflow = radix == 16 ? count > kMaxHexDigits
                             : count > kMaxOctalDigits || (count == kMaxOctalDigits && first > 1);
    s.value = static_cast<double>(static_cast<std::int64_t>(bits));
    return s;
}

// The powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;
constexpr std::uint64_t kLargestExactWhole = std::uint64_t{1} << 53;

// The decimal number made of the kept significant digits with the decimal exponent p of the
// first one: the nearest double, 0 below the smallest one.
double nearestDouble(const char* digits, int count, long long p) {
    // The number is the whole number of its digits times 10^e. When both are doubles exactly,
    // one product or quotient of the two, rounded to nearest as every operation is, is already
    // the nearest double: the common field ("245312.457") needs no conversion of text.
    const long long e = p - (count - 1);
    if (e >= -kLargestExactPower && e <= kLargestExactPower) {
        std::uint64_t whole = 0;
        for (int i = 0; i < count; ++i) whole = whole * 10 + static_cast<unsigned>(digits[i] - '0');
        if (whole <= kLargestExactWhole) {
            const auto w = static_cast<double>(whole);
            return e >= 0 ? w * kExactPowersOfTen[e] : w / kExactPowersOfTen[-e];
        }
    }
    char text[kKeptDigits + 8];
    char* end = text;
    for (int i = 0; i < count; ++i) *end++ = digits[i];
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, p - (count - 1)).ptr;
    double value = 0;
    const auto result = std::from_chars(text, end, value);
    // The range tests before the conversion leave only an underflow to be out of range.
    if (result.ec == std::errc::result_out_of_range) return 0;
    return value;
}

// The common number field, taken from the bytes already read rather than a byte at a time:
// sign, digits, point and digits, no exponent, at most 17 significant digits that make a whole
// number of at most 2^53 and at most 22 decimals, ended by a comma, blank or line end among
// the first kCommonFieldBytes bytes. Its value is the one product or quotient that
// nearestDouble forms for the same digits. False, with nothing consumed, for any other field,
// which scanDecimal reads.
constexpr size_t kCommonFieldBytes = 64;

bool scanCommonDecimal(InputFile& in, Scanned& s) {
    const std::string_view bytes = in.buffered().substr(0, kCommonFieldBytes);
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (p == end) return false;
    const bool negative = *p == '-';
    if (negative || *p == '+') ++p;
    // Leading zeros are no significant digits; those after the point still count as decimals.
    while (p != end && *p == '0') ++p;
    std::uint64_t whole = 0;  // wraps past 20 digits, and such a field is not taken
    const char* first = p;
    for (; p != end && isDigit(*p); ++p) whole = whole * 10 + static_cast<unsigned>(*p - '0');
    auto significant = static_cast<int>(p - first);
    int decimals = 0;
    if (p != end && *p == '.') {
        const char* const point = ++p;
        if (significant == 0) {
            while (p != end && *p == '0') ++p;
        }
        first = p;
        for (; p != end && isDigit(*p); ++p) whole = whole * 10 + static_cast<unsigned>(*p - '0');
        significant += static_cast<int>(p - first);
        decimals = static_cast<int>(p - point);
    }
    if (p == end || !(*p == ',' || *p == ' ' || isLineEnd(*p))) return false;
    if (significant > kKeptDigits || whole > kLargestExactWhole || decimals > kLargestExactPower) {
        return false;
    }
    const double magnitude = static_cast<double>(whole) / kExactPowersOfTen[decimals];
    in.skip(static_cast<size_t>(p - bytes.data()));
    s = Scanned{};
    s.value = negative && magnitude != 0 ? -magnitude : magnitude;  // +0 whatever the sign
    return true;
}

// A decimal number, each part optional: sign, digits, point and digits, exponent letter
// (D, E, d, e), sign, digits. It ends at the first byte that does not fit that order.
Scanned scanDecimal(InputFile& in) {
    Scanned s;
    int c = in.peek();
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        in.advance();
        c = in.peek();
    }

    char kept[kKeptDigits];
    int keptCount = 0;
    long long significant = 0;  // counted up to one past the limit
    long long firstPower = 0;   // decimal exponent of the first significant digit
    long long fractionZeros = 0;
    // Digits after the seventeenth are dropped, not rounded.
    auto take = [&](int digit, bool fraction) {
        if (significant == 0) {
            if (digit == '0') {
                if (fraction) ++fractionZeros;
                return;
            }
            firstPower = fraction ? -(fractionZeros + 1) : 0;
        } else if (!fraction) {
            ++firstPower;
        }
        if (keptCount < kKeptDigits) kept[keptCount++] = static_cast<char>(digit);
        if (significant <= kMaxSignificantDigits) ++significant;
    };

    for (; isDigit(c); c = in.peek()) {
        take(c, false);
        in.advance();
    }
    if (c == '.') {
        in.advance();
        for (c = in.peek(); isDigit(c); c = in.peek()) {
            take(c, true);
            in.advance();
        }
    }
    bool exponentNegative = false;
    long long exponent = 0;
    long long exponentDigits = 0;  // from the first non-zero one, counted up to one past the limit
    if (isExponentLetter(c)) {
        in.advance();
        c = in.peek();
        if (c == '+' || c == '-') {
            exponentNegative = c == '-';
            in.advance();
            c = in.peek();
        }
        for (; isDigit(c); c = in.peek()) {
            if (exponentDigits > 0 || c != '0') {
                if (exponentDigits < kMaxExponentDigits) exponent = exponent * 10 + (c - '0');
                if (exponentDigits <= kMaxExponentDigits) ++exponentDigits;
            }
            in.advance();
        }
    }
    if (c == kFailed) {
        s.failed = true;
        return s;
    }

    if (significant > kMaxSignificantDigits || exponentDigits > kMaxExponentDigits) {
        s.overflow = true;
        return s;
    }
    if (significant == 0) return s;  // +0 whatever the sign

    const long long p = firstPower + (exponentNegative ? -exponent : exponent);
    if (p > kMaxDecimalExponent) {
        s.overflow = true;
        return s;
    }
    if (p == kMaxDecimalExponent) {
        for (int i = 0; i < keptCount; ++i) {
            if (kept[i] != kLargestDoubleDigits[i]) {
                s.overflow = kept[i] > kLargestDoubleDigits[i];
                break;
            }
        }
        if (s.overflow) return s;
    }
    if (p < kMinDecimalExponent) return s;
    const double magnitude = nearestDouble(kept, keptCount, p);
    // A magnitude that underflows to 0 keeps no sign.
    s.value = negative && magnitude != 0 ? -magnitude : magnitude;
    return s;
}

// The value a single-precision target holds after storing v: the nearest float, and +0 where
// that is zero. A value below the float range (no input file holds one; the range test only
// looks above) is stored as the lowest float rather than as an infinity.
float singleFromField(double v) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (v > kMax) return std::numeric_limits<float>::max();
    if (v < -kMax) return std::numeric_limits<float>::lowest();
    const float single = static_cast<float>(v);
    return single == 0 ? 0.0f : single;  // a tiny negative value rounds to zero without a sign
}

}  // namespace

InputFile* FieldReader::file() {
    return files_.input(fileNumber_);
}

double FieldReader::readNumber(Precision precision) {
    if (run_.failed()) return 0;
    InputFile* in = file();
    if (in == nullptr) return 0;

    int c = in->peek();
    while (c == ' ') {  // tabs and line ends are not skipped
        in->advance();
        c = in->peek();
    }
    if (c == kFailed) {
        run_.raise(in->failure());
        return 0;
    }
    if (c == kEnd) {
        run_.raise(err::kInputPastEnd);
        return 0;
    }

    Scanned s;
    if (c == '&') {
        s = scanRadix(*in);
    } else if (!scanCommonDecimal(*in, s)) {
        s = scanDecimal(*in);
    }
    if (s.failed || !moveToNextField(*in)) {
        run_.raise(in->failure());
        return 0;
    }
    if (s.overflow || (precision == Precision::Single && s.value > kLargestSingle)) {
        run_.raise(err::kOverflow);
        return 0;
    }
    return s.value;
}

void FieldReader::read(double* target) {
    if (target == nullptr || run_.failed()) return;
    *target = readNumber(Precision::Double);
}

void FieldReader::read(float* target) {
    if (target == nullptr || run_.failed()) return;
    *target = singleFromField(readNumber(Precision::Single));
}

void FieldReader::read(std::string* target) {
    if (target == nullptr || run_.failed()) return;
    InputFile* in = file();
    if (in == nullptr) return;

    int c = in->peek();
    while (c == ' ' || c == kTab) {
        in->advance();
        c = in->peek();
    }
    if (c == kFailed) {
        run_.raise(in->failure());
        return;
    }
    if (c == kEnd) {
        target->clear();
        run_.raise(err::kInputPastEnd);
        return;
    }

    text_.clear();
    if (c == '"') {
        // Everything up to the closing quote belongs to the text; what follows the closing
        // quote up to the separator is dropped.
        in->advance();
        for (c = in->peek(); c >= 0 && c != '"'; c = in->peek()) {
            text_.push_back(static_cast<char>(c));
            in->advance();
        }
        if (c == '"') {
            in->advance();
            for (c = in->peek(); c >= 0 && c != ',' && !isLineEnd(c); c = in->peek()) in->advance();
        }
    } else {
        // Blanks and quotes inside the text belong to it; trailing blanks do not. Its bytes are
        // taken a buffered run at a time, up to a comma, a line end or a byte 26.
        for (;;) {
            const std::string_view bytes = in->buffered();
            const auto run = static_cast<size_t>(
                std::find_if(bytes.begin(), bytes.end(),
                             [](char b) { return b == ',' || isLineEnd(b) || b == kCtrlZ; }) -
                bytes.begin());
            text_.append(bytes.data(), run);
            in->skip(run);
            c = in->peek();
            if (c < 0 || c == ',' || isLineEnd(c)) break;
        }
        const auto last = text_.find_last_not_of(" \t");
        text_.erase(last == std::string::npos ? 0 : last + 1);
    }
    if (c == kFailed) {
        run_.raise(in->failure());
        return;
    }
    if (c == ',') {
        in->advance();
    } else if (isLineEnd(c) && !consumeLineEnd(*in)) {
        run_.raise(in->failure());
        return;
    }
    *target = text_;
}

}  // namespace topo
