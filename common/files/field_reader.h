// The field syntax of every input file: number fields and text fields read one at a time from
// an open input file, with the errors a read raises. Knows nothing of records or counts (the
// computations decide how many fields follow) and nothing of opening files (files does that).
#pragma once

#include <string>

#include "common/files/files.h"
#include "common/runtime/runtime.h"

namespace topo {

// The kind of target a number field is read for: only the range test differs.
enum class Precision { Single, Double };

// Limits of a number field.
inline constexpr int kMaxSignificantDigits = 256;  ///< more raise Overflow (6)
inline constexpr int kMaxExponentDigits = 18;      ///< from the first non-zero one; more raise 6
inline constexpr int kKeptDigits = 17;             ///< significant digits the value is built from
inline constexpr int kMaxDecimalExponent = 308;    ///< of the first significant digit
inline constexpr int kMinDecimalExponent = -324;   ///< below it the value is 0
inline constexpr char kLargestDoubleDigits[] = "17976931348623157";  ///< compared at 10^308
inline constexpr double kLargestSingle = 3.402823466E+38;  ///< above it a single target overflows
inline constexpr int kMaxHexDigits = 16;                   ///< "&H" digits, leading zeros included
inline constexpr int kMaxOctalDigits = 22;  ///< "&O" digits; 22 only when the first is 0 or 1

class FieldReader {
public:
    FieldReader(Runtime& run, Files& files, int fileNumber = 1)
        : run_(run), files_(files), fileNumber_(fileNumber) {}

    // The value of the next number field. Returns 0 after raising an error (62 at the
    // end of the file, 6 for a field out of range, 70/75 for a failing read, 52/54 for a file
    // number not open for input), and does nothing at all (reads no byte, returns 0) while an
    // error is already raised in the step. Never a negative zero, an infinity or a NaN.
    //   "12 , 34" -> 12, 34   "1.2.3," -> 1.2   "0.5D1" -> 5   "&HFFFFFFFFFFFFFFFF" -> -1
    //   "-0" -> 0   "1E-400" -> 0   "1E309" -> 0 and error 6   "1E39" (Single) -> 0 and error 6
    double readNumber(Precision precision);

    // Reads into a target. A read skipped because an error is already raised assigns nothing;
    // a number read that raises stores its 0; a text read that meets the end of the file
    // assigns the empty text, and one that fails otherwise leaves the target as it was. A null
    // target (a table entry whose subscript check failed and raised 9) reads nothing.
    void read(double* target);
    void read(float* target);        // a single-precision target (counts)
    void read(std::string* target);  // a text field
    void read(double& target) { read(&target); }
    void read(float& target) { read(&target); }
    void read(std::string& target) { read(&target); }

private:
    // The input file, or nullptr after raising 52/54.
    InputFile* file();

    Runtime& run_;
    Files& files_;
    int fileNumber_;
    std::string text_;  ///< scratch for the text being read, kept to reuse its storage
};

}  // namespace topo
