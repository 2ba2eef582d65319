#include "common/files/field_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/runtime/errors.h"
#include "common/runtime/table.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::ScriptedRuntime;
using testing::TempDir;

constexpr double kDoubleMax = std::numeric_limits<double>::max();
constexpr float kFloatMax = std::numeric_limits<float>::max();

// One read of a case: the kind of target, what it receives and the error raised (0: none).
struct Read {
    enum Kind { Number, Single, Text } kind;
    double number = 0;
    std::string text;
    int error = 0;
};
Read num(double v, int error = 0) {
    return {Read::Number, v, "", error};
}
Read single(double v, int error = 0) {
    return {Read::Single, v, "", error};
}
Read text(std::string t, int error = 0) {
    return {Read::Text, 0, std::move(t), error};
}
const Read kNumberPastEnd = num(0, err::kInputPastEnd);
const Read kTextPastEnd = text("", err::kInputPastEnd);

struct FieldReaderTest : ::testing::Test, ScriptedRuntime {
    Files files{run};
    TempDir dir;
    FieldReader in{run, files};

    void open(const std::string& bytes) {
        files.closeAll();
        files.openForInput(dir.write("in.txt", bytes), 1);
        ASSERT_TRUE(files.isOpen(1));
    }

    // Performs the reads of a case, each in its own step, and checks what each one gives.
    void expectReads(const std::string& bytes, const std::vector<Read>& reads) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        open(bytes);
        for (size_t i = 0; i < reads.size(); ++i) {
            const Read& r = reads[i];
            SCOPED_TRACE("read " + std::to_string(i + 1));
            if (r.kind == Read::Text) {
                std::string target = "(unchanged)";
                EXPECT_EQ(errorOf([&] { in.read(target); }), r.error);
                EXPECT_EQ(target, r.text);
            } else if (r.kind == Read::Single) {
                float target = -1;
                EXPECT_EQ(errorOf([&] { in.read(target); }), r.error);
                EXPECT_EQ(target, static_cast<float>(r.number));
                EXPECT_FALSE(std::signbit(target) && target == 0) << "negative zero";
            } else {
                double target = -1;
                EXPECT_EQ(errorOf([&] { in.read(target); }), r.error);
                EXPECT_EQ(target, r.number);
                EXPECT_FALSE(std::signbit(target) && target == 0) << "negative zero";
            }
        }
    }
};

std::string repeated(char c, size_t n) {
    return std::string(n, c);
}

TEST_F(FieldReaderTest, SeparatorsBlanksAndTheMoveToTheNextField) {
    const struct {
        std::string bytes;
        std::vector<Read> reads;
    } cases[] = {
        {"12   34\r\n", {num(12), num(34), kNumberPastEnd}},
        {"12 , 34\r\n", {num(12), num(34), kNumberPastEnd}},
        {"12,34\r\n", {num(12), num(34), kNumberPastEnd}},
        {"1,5", {num(1), num(5), kNumberPastEnd}},       // a comma is never a decimal separator
        {"\r\n\r\n", {num(0), text(""), kTextPastEnd}},  // empty lines; the line end is consumed
        {"12,,34\r\n", {num(12), num(0), num(34)}},
        {"Estacao 1, 100.5\r\n", {text("Estacao 1"), num(100.5), kNumberPastEnd}},
        {"Estacao 1 100.5\r\n", {text("Estacao 1 100.5"), kTextPastEnd}},
        {"5 Estacao\r\n", {num(5), text("Estacao")}},
        {"\t12.5,3\r\n", {num(0), num(3)}},            // a tab before a number is no blank
        {"12.5\t3\r\n", {num(12.5), kNumberPastEnd}},  // ... and after one swallows the 3
        {"- 5", {num(0), num(5)}},
        {"--5,7", {num(0), num(7)}},
        {"1.2.3,", {num(1.2), kNumberPastEnd}},
        {"12abc,5", {num(12), num(5)}},
        {"12abc def,5", {num(12), text("def"), num(5)}},  // skipping stops at a blank
        {"1e5e3", {num(100000), kNumberPastEnd}},
        {"12\"x\",5", {num(12), num(5)}},
        {"E5,7", {num(0), num(7)}},  // no mantissa digit
        {"., -,x\r\n", {num(0), num(0), num(0), kNumberPastEnd}},
        {"12 \r\n34", {num(12), num(34)}},  // the line end after the blanks ends the field
        {"12  ", {num(12), kNumberPastEnd}},
    };
    for (const auto& c : cases) expectReads(c.bytes, c.reads);
}

TEST_F(FieldReaderTest, DecimalSyntax) {
    expectReads(".5,5.,+5,5E0,0.5D1,50e-1,005\r\n",
                {num(0.5), num(5), num(5), num(5), num(5), num(5), num(5)});
    expectReads("-0,-0.000,+0,-0E5,-.0\r\n", {num(0), num(0), num(0), num(0), num(0)});
    expectReads("-12.75,1.5e+2,2d-1,5E,5E+,7e-0\r\n",
                {num(-12.75), num(150), num(0.2), num(5), num(5), num(7)});
    expectReads("0.000123,123000E-6,123.0000000001",
                {num(0.000123), num(0.123), num(123.0000000001)});
}

TEST_F(FieldReaderTest, SignificantDigitsAndRange) {
    const struct {
        std::string bytes;
        Read read;
        const char* why;
    } cases[] = {
        {"1E309", num(0, err::kOverflow), "beyond the double range"},
        {"1.8E308", num(0, err::kOverflow), "above the largest double"},
        {"-1.8E308", num(0, err::kOverflow), "the range test takes no sign"},
        {"1.7976931348623157E308", num(kDoubleMax), "the largest double"},
        {"1.7976931348623157E+0308", num(kDoubleMax), "exponent zeros do not count"},
        {"0.17976931348623157E309", num(kDoubleMax), "the exponent of the first digit counts"},
        {"17976931348623157" + repeated('0', 292), num(0, err::kOverflow),
         "written out in full: zeros after the first digit are significant"},
        {"1.79769313486231579E308", num(kDoubleMax), "the 18th digit is dropped, not compared"},
        {"1.7976931348623158E308", num(0, err::kOverflow), "greater at the 17th digit"},
        {"1.797693134862316E308", num(0, err::kOverflow), "greater at the 16th digit"},
        {"1.79769313486231E308", num(1.79769313486231E308), "a shorter prefix is not greater"},
        {"1E-400", num(0), "below the smallest double"},
        {"-1E-400", num(0), "an underflow has no sign"},
        {"-1E-324", num(0), "rounds to zero, without a sign"},
        {"-3E-324", num(-std::numeric_limits<double>::denorm_min()), "the smallest double"},
        {"2.4089154938208861744", num(2.408915493820886), "20 digits: the last 3 dropped"},
        {"1" + repeated('0', 255), num(1e255), "256 significant digits"},
        {"1" + repeated('0', 256), num(0, err::kOverflow), "257 significant digits"},
        {"0.00" + repeated('1', 257), num(0, err::kOverflow), "257 in the fraction"},
        {repeated('0', 400) + "7", num(7), "leading zeros are not significant"},
        {"0." + repeated('0', 400) + "7E500", num(7e99), "nor zeros after the point"},
        {"1E000000000000000000005", num(1e5), "exponent zeros before the first digit"},
        {"1E-999999999999999999", num(0), "18 exponent digits"},
        {"1E-1000000000000000000", num(0, err::kOverflow), "19 exponent digits"},
        {"0E1000000000000000000", num(0, err::kOverflow), "even for a zero mantissa"},
        {"1E39", single(0, err::kOverflow), "beyond a single-precision count"},
        {"1E39", num(1e39), "the same field for a double"},
        {"3.402823466E+38", single(kFloatMax), "the single limit itself"},
        {"3.4028234661E+38", single(0, err::kOverflow), "just above the single limit"},
        {"-1E39", single(std::numeric_limits<float>::lowest()),
         "below: no error, the lowest float"},
        {"2.5", single(2.5), "a count"},
        {"0.1", single(0.1), "rounded to single when stored"},
        {"-1E-50", single(0), "rounds to a single zero, without a sign"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        expectReads(c.bytes + ",42\r\n", {c.read, num(42), kNumberPastEnd});
    }
    // Rounded at the 17th digit, the 20 digits of the row above would give another double, so
    // that row tells dropping from rounding.
    open("2.4089154938208861744,2.4089154938208862\r\n");
    double dropped = 0, rounded = 0;
    EXPECT_EQ(errorOf([&] {
                  in.read(dropped);
                  in.read(rounded);
              }),
              0);
    EXPECT_NE(dropped, rounded);
}

TEST_F(FieldReaderTest, HexadecimalAndOctalNumbers) {
    const struct {
        std::string bytes;
        Read read;
    } cases[] = {
        {"&H1F", num(31)},
        {"&h1f", num(31)},
        {"&O17", num(15)},
        {"&o17", num(15)},
        {"&HFFFFFFFFFFFFFFFF", num(-1)},
        {"&H7FFFFFFFFFFFFFFF", num(9223372036854775807.0)},
        {"&H8000000000000000", num(-9223372036854775808.0)},
        {"&H10000000000000000", num(0, err::kOverflow)},  // 17 digits
        {"&H00000000000000001", num(0, err::kOverflow)},  // leading zeros count
        {"&O1777777777777777777777", num(-1)},            // 22 digits, the first one 1
        {"&O2000000000000000000000", num(0, err::kOverflow)},
        {"&O00000000000000000000017", num(0, err::kOverflow)},
        {"&B101", num(0)},
        {"&", num(0)},
        {"&H", num(0)},
        {"&H1G", num(1)},
        {"&O19", num(1)},
        {"&H1F ", num(31)},
        {"&H1F", single(31)},
        {"-&H1F", num(0)},
    };
    for (const auto& c : cases) expectReads(c.bytes + ",42\r\n", {c.read, num(42), kNumberPastEnd});
    expectReads("&", {num(0), kNumberPastEnd});
    expectReads("&H1F", {num(31), kNumberPastEnd});
}

TEST_F(FieldReaderTest, TextFields) {
    const struct {
        std::string bytes;
        std::vector<Read> reads;
    } cases[] = {
        {"\"A, B\" x,7\r\n", {text("A, B"), num(7)}},
        {"  Norte  \r\n", {text("Norte"), kTextPastEnd}},
        {" \t \t\r\nX", {text(""), text("X")}},  // only blanks: empty
        {"\tNorte\t,Sul", {text("Norte"), text("Sul")}},
        {"\" A \"\r\n", {text(" A ")}},                 // a quoted text keeps its blanks
        {"\"a\r\nb\",c", {text("a\r\nb"), text("c")}},  // ... and its line ends
        {"\"abc", {text("abc"), kTextPastEnd}},         // the end of the file closes a quote
        {"\"\",5", {text(""), num(5)}},
        {"O'Neil \"X\" ,5", {text("O'Neil \"X\""), num(5)}},
        {"\xe7\xe3o \x80\xff\r\n", {text("\xe7\xe3o \x80\xff")}},
        {"12.5 m,3", {text("12.5 m"), num(3)}},
        {",,x", {text(""), text(""), text("x"), kTextPastEnd}},
    };
    for (const auto& c : cases) expectReads(c.bytes, c.reads);
}

TEST_F(FieldReaderTest, EndOfFileAndByte26) {
    expectReads("12", {num(12), kNumberPastEnd, kTextPastEnd, kNumberPastEnd});
    expectReads("Norte", {text("Norte"), kTextPastEnd});
    expectReads(std::string("1,2\x1a"
                            "3,4\r\n"),
                {num(1), num(2), kNumberPastEnd, kTextPastEnd});
    expectReads(std::string("ab\x1a"
                            "cd,5"),
                {text("ab"), kNumberPastEnd});
    expectReads(std::string("7 \x1a"
                            "8"),
                {num(7), kNumberPastEnd});
    expectReads(std::string("\"ab\x1a"
                            "cd\""),
                {text("ab"), kTextPastEnd});
    expectReads(std::string("\x1a"), {kTextPastEnd});
    expectReads("", {kNumberPastEnd, kTextPastEnd});
    expectReads("   ", {kNumberPastEnd});
}

TEST_F(FieldReaderTest, AByteOrderMarkAtTheVeryStartIsPassedOver) {
    const std::string mark = "\xEF\xBB\xBF";
    const struct {
        std::string bytes;
        std::vector<Read> reads;
    } cases[] = {
        {mark + "12,34\r\n", {num(12), num(34), kNumberPastEnd}},
        {mark + "V,D,E\r\n", {text("V"), text("D"), text("E"), kTextPastEnd}},
        {mark + "\"A, B\",7", {text("A, B"), num(7)}},
        {mark + "\r\n5", {text(""), num(5)}},
        {mark, {kTextPastEnd, kNumberPastEnd}},  // the mark alone: an empty file
        {mark + "\x1a" + "12", {kNumberPastEnd}},
        // Nowhere else, and only the whole mark.
        {mark + mark + "V", {text(mark + "V"), kTextPastEnd}},
        {"V," + mark + "D," + mark, {text("V"), text(mark + "D"), text(mark)}},
        {" " + mark + "12", {text(mark + "12")}},
        {mark + "12," + mark + "34", {num(12), num(0), kNumberPastEnd}},
        {"\xEF\xBB", {text("\xEF\xBB"), kTextPastEnd}},
        {"\xEF\xBB,5", {text("\xEF\xBB"), num(5)}},
        {"\xEF\xBB\xBE,5", {text("\xEF\xBB\xBE"), num(5)}},
        {"\xEF", {text("\xEF")}},
    };
    for (const auto& c : cases) expectReads(c.bytes, c.reads);
}

TEST_F(FieldReaderTest, LineEndConventions) {
    for (const std::string end : {"\r\n", "\n", "\r", "\n\r"}) {
        SCOPED_TRACE(::testing::PrintToString(end));
        expectReads("Norte" + end + "1.5" + end + "2" + end + "Sul" + end,
                    {text("Norte"), num(1.5), num(2), text("Sul"), kTextPastEnd});
    }
    // CR CR and LF LF are two line ends; the second ends an empty field.
    expectReads("a\r\rb\n\nc", {text("a"), text(""), text("b"), num(0), text("c")});
    expectReads("1\r\n\r\n2", {num(1), num(0), num(2)});
}

TEST_F(FieldReaderTest, Error62RepeatsAtEveryLaterRead) {
    open("1");
    double d = -1;
    float f = -1;
    std::string t = "x";
    EXPECT_EQ(errorOf([&] { in.read(d); }), 0);
    for (int i = 0; i < 3; ++i) {
        d = -1;
        f = -1;
        t = "x";
        EXPECT_EQ(errorOf([&] { in.read(d); }), err::kInputPastEnd);
        EXPECT_EQ(errorOf([&] { in.read(f); }), err::kInputPastEnd);
        EXPECT_EQ(errorOf([&] { in.read(t); }), err::kInputPastEnd);
        EXPECT_EQ(d, 0);
        EXPECT_EQ(f, 0);
        EXPECT_EQ(t, "");
    }
}

TEST_F(FieldReaderTest, FileNotOpenOrNotForInput) {
    EXPECT_EQ(errorOf([&] { files.openForInput(dir / "missing.txt", 1); }), err::kFileNotFound);
    double d = -1;
    float f = -1;
    std::string t = "kept";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(errorOf([&] { in.read(d); }), err::kBadFileNameOrNumber);
        EXPECT_EQ(errorOf([&] { in.read(f); }), err::kBadFileNameOrNumber);
        EXPECT_EQ(errorOf([&] { in.read(t); }), err::kBadFileNameOrNumber);
        EXPECT_EQ(d, 0);
        EXPECT_EQ(f, 0);
        EXPECT_EQ(t, "kept");
    }

    files.openForOutput(dir / "rel.txt", 2);
    FieldReader report(run, files, 2);
    EXPECT_EQ(errorOf([&] { EXPECT_EQ(report.readNumber(Precision::Double), 0); }),
              err::kBadFileMode);
    EXPECT_EQ(errorOf([&] { report.read(t); }), err::kBadFileMode);
    EXPECT_EQ(t, "kept");
}

TEST_F(FieldReaderTest, AReadDoesNothingOnceItsStepHasFailed) {
    open("Norte,1E39,5,6\r\n7,8\r\n");
    std::string name = "x";
    float count = -1;
    double a = -1, b = -1;
    // The second read overflows: it stores its 0, and the third reads nothing.
    EXPECT_EQ(errorOf([&] {
                  in.read(name);
                  in.read(count);
                  in.read(a);
              }),
              err::kOverflow);
    EXPECT_EQ(name, "Norte");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(a, -1);
    // An error raised before the reads: nothing is read or assigned.
    EXPECT_EQ(errorOf([&] {
                  run.raise(err::kIllegalFunctionCall);
                  in.read(a);
                  in.read(name);
                  EXPECT_EQ(in.readNumber(Precision::Double), 0);
              }),
              err::kIllegalFunctionCall);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(name, "Norte");
    EXPECT_EQ(errorOf([&] { in.read(a); }), 0);
    EXPECT_EQ(a, 5);

    // A table entry whose subscript fails: error 9, the field stays unread.
    Table<double, 20> table(run);
    EXPECT_EQ(errorOf([&] {
                  in.read(table.slot(21));
                  in.read(b);
              }),
              err::kSubscriptOutOfRange);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(table.get(0), 0);
    EXPECT_EQ(errorOf([&] { in.read(table.slot(3)); }), 0);
    EXPECT_EQ(table.get(3), 6);
    EXPECT_EQ(errorOf([&] { in.read(table.slot(2.5)); }), 0);  // 2.5 is entry 2
    EXPECT_EQ(table.get(2), 7);
}

TEST_F(FieldReaderTest, FieldsAcrossTheBuffer) {
    std::string bytes;
    double sum = 0;
    for (int i = 0; i < 30000; ++i) {
        bytes += std::to_string(i) + ".25," + (i % 7 == 0 ? "\"P " : "P ") + std::to_string(i) +
                 (i % 7 == 0 ? "\"" : "") + "\r\n";
        sum += i + 0.25;
    }
    const std::string longText(100000, 'x');
    bytes += longText + "\n" + repeated('0', 70000) + "1.5\n";
    open(bytes);
    double read = 0;
    bool namesRight = true;
    for (int i = 0; i < 30000; ++i) {
        double v = 0;
        std::string name;
        run.step(1, [&] {
            in.read(v);
            in.read(name);
        });
        read += v;
        namesRight = namesRight && name == "P " + std::to_string(i);
    }
    EXPECT_EQ(read, sum);
    EXPECT_TRUE(namesRight);
    std::string t;
    EXPECT_EQ(errorOf([&] { in.read(t); }), 0);
    EXPECT_EQ(t, longText);
    EXPECT_EQ(errorOf([&] { EXPECT_EQ(in.readNumber(Precision::Double), 1.5); }), 0);
    EXPECT_EQ(errorOf([&] { in.read(t); }), err::kInputPastEnd);
}

// A number field spelt at random, and its value by the rule worked on the spelling itself.
struct SpeltNumber {
    std::string text;
    double value;
};

// Number fields of 15 to 19 significant digits in every spelling: a sign or none, leading
// zeros, a point anywhere or none, an exponent letter of either case with or without its sign.
// The power of ten of the last digit lies mostly between 10^18 and 10^26 either way, so that
// the power that the kept digits stand for crosses 10^22, the last one a double holds exactly.
class NumberSpellings {
public:
    explicit NumberSpellings(std::uint64_t seed) : random_(seed) {}

    SpeltNumber next() {
        const int count = 15 + below(5);
        std::string digits(1, static_cast<char>('1' + below(9)));
        while (static_cast<int>(digits.size()) < count)
            digits += static_cast<char>('0' + below(10));
        int last = below(41) - 20;
        if (below(5) < 3) {
            last = 18 + below(9);
            if (below(2) == 0) last = -last;
        }

        std::string mantissa, exponent;
        if (below(2) == 0) {
            // Written out: zeros after the digits, or the point among them or before them.
            if (last >= 0) {
                mantissa = digits + std::string(static_cast<size_t>(last), '0') +
                           (below(3) == 0 ? "." : "");
            } else if (-last < count) {
                mantissa = digits.substr(0, static_cast<size_t>(count + last)) + "." +
                           digits.substr(static_cast<size_t>(count + last));
            } else {
                mantissa = (below(2) == 0 ? "0." : ".") +
                           std::string(static_cast<size_t>(-last - count), '0') + digits;
            }
        } else {
            const int before = below(count + 1);  // digits before the point
            mantissa = digits.substr(0, static_cast<size_t>(before)) +
                       (before == count && below(2) == 0 ? "" : ".") +
                       digits.substr(static_cast<size_t>(before));
            const int power = last + (count - before);
            exponent = "DEde"[below(4)];
            if (power < 0) {
                exponent += '-';
            } else if (below(2) == 0) {
                exponent += '+';
            }
            exponent +=
                std::string(static_cast<size_t>(below(3)), '0') + std::to_string(std::abs(power));
        }
        const char* const sign = std::array{"", "+", "-"}[static_cast<size_t>(below(3))];
        // Now and then so many leading zeros that the field is longer than any common one.
        const int zeros = below(20) == 0 ? 50 : below(4) == 0 ? below(3) : 0;

        // The rule: the first 17 significant digits, the rest dropped, converted by the library.
        const std::string kept = digits.substr(0, kKeptDigits);
        const int keptLast = last + (count - static_cast<int>(kept.size()));
        const double magnitude =
            std::strtod((kept + "e" + std::to_string(keptLast)).c_str(), nullptr);
        return {sign + std::string(static_cast<size_t>(zeros), '0') + mantissa + exponent,
                *sign == '-' ? -magnitude : magnitude};
    }

    // What ends a field: a comma, blanks, a line end of any kind.
    const char* separator() {
        static constexpr const char* kSeparators[] = {",",  " ",    "\r\n", "\n",
                                                      "\r", "\n\r", " ,",   "  \r\n"};
        return kSeparators[below(std::size(kSeparators))];
    }

private:
    int below(size_t n) { return static_cast<int>(random_() % n); }

    std::mt19937_64 random_;
};

// Every number twice: ended by a separator, where the reader may take it from the bytes it holds
// and convert it by one exact product or quotient, and followed by a tab, which makes it read the
// field byte by byte. The file is many times the reader's buffer, so fields also cross refills.
TEST_F(FieldReaderTest, RandomNumbersGiveTheirFirst17DigitsConverted) {
    constexpr std::uint64_t kSeed = 20260214;
    constexpr int kNumbers = 100'000;
    NumberSpellings spellings(kSeed);
    std::vector<SpeltNumber> numbers;
    std::string bytes;
    for (int n = 0; n < kNumbers; ++n) {
        const SpeltNumber& number = numbers.emplace_back(spellings.next());
        const std::string first = spellings.separator();
        const std::string second = spellings.separator();
        bytes += number.text + first + number.text + "\t" + second;
    }
    ASSERT_GT(bytes.size(), 16 * kFileBufferSize);
    open(bytes);
    int wrong = 0;
    run.step(1, [&] {
        for (int n = 0; n < kNumbers; ++n) {
            for (const char* ending : {"separator", "tab"}) {
                const double v = in.readNumber(Precision::Double);
                if (v != numbers[n].value && ++wrong <= 10) {
                    ADD_FAILURE() << "seed " << kSeed << ", number " << n << " before a " << ending
                                  << ": " << numbers[n].text << " gives " << std::setprecision(17)
                                  << v << ", the rule " << numbers[n].value;
                }
            }
        }
    });
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(wrong, 0) << "seed " << kSeed;
}

// The descriptor this process holds for a path, -1 when none.
int descriptorOf(const std::string& path) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (std::filesystem::read_symlink(entry.path(), ec) == path) {
            return std::stoi(entry.path().filename().string());
        }
    }
    return -1;
}

// A read that the system fails midway: the descriptor of the open input file is swapped for
// one whose reads fail, then given back.
TEST_F(FieldReaderTest, FailingReadsAbandonTheField) {
    const struct {
        bool refused;
        int error;
    } cases[] = {{true, err::kPermissionDenied}, {false, err::kPathFileAccess}};
    for (const auto& c : cases) {
        const std::string path =
            dir.write("in.txt", "Norte,1.5\r\n" + repeated('x', 100000) + ",tail\r\n" +
                                    repeated('7', 100000) + ",9\r\n");
        files.closeAll();
        files.openForInput(path, 1);
        const int fd = descriptorOf(path);
        ASSERT_GE(fd, 0);
        const int saved = dup(fd);
        // A folder read as a file is refused; a file open only for writing cannot be read.
        const int broken =
            c.refused ? ::open(dir.path().c_str(), O_RDONLY) : ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(broken, 0);

        std::string t = "kept";
        double d = -1;
        EXPECT_EQ(errorOf([&] { in.read(t); }), 0);
        EXPECT_EQ(errorOf([&] { in.read(d); }), 0);
        EXPECT_EQ(t, "Norte");
        EXPECT_EQ(d, 1.5);

        dup2(broken, fd);
        EXPECT_EQ(errorOf([&] { in.read(t); }), c.error);
        EXPECT_EQ(t, "Norte") << "a text target is left as it was";
        // Reading goes on where the failing read stood: the rest of the field.
        dup2(saved, fd);
        EXPECT_EQ(errorOf([&] { in.read(t); }), 0);
        EXPECT_LT(t.size(), 100000u);
        EXPECT_EQ(t, repeated('x', t.size()));
        EXPECT_EQ(errorOf([&] { in.read(t); }), 0);
        EXPECT_EQ(t, "tail");

        dup2(broken, fd);
        EXPECT_EQ(errorOf([&] { in.read(d); }), c.error);
        EXPECT_EQ(d, 0) << "a number read returns 0";
        dup2(saved, fd);
        close(saved);
        close(broken);
    }
}

}  // namespace
}  // namespace topo
