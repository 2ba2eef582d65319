// Picture templates: the field text of one number in a template of "#" digit positions with at
// most one "." among them. Owns the digit string, the rounding and the field layout; writing the
// field, and raising the error for a value that is no finite number, is the report writer's.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace topo {

inline constexpr int kSignificantDigits = 17;  ///< digits taken from a value; the rest are zeros
inline constexpr char kOverflowMark = '%';     ///< opens a field widened for its integer digits

// A template's shape: the "#" before its first "." are integer positions, those after it decimal
// places. Worked out at compile time for a template written in the code.
struct PictureLayout {
    int integerPositions = 0;
    bool hasPoint = false;
    int decimals = 0;
};

constexpr PictureLayout pictureLayout(std::string_view templ) {
    PictureLayout t;
    for (const char c : templ) {
        if (c == '#') {
            ++(t.hasPoint ? t.decimals : t.integerPositions);
        } else if (c == '.') {
            t.hasPoint = true;
        }
    }
    return t;
}

// The field text of a finite value in a template, or std::nullopt for an infinity or a
// not-a-number (the caller raises error 5 and writes nothing).
//
// The value's first 17 significant digits, correctly rounded (a tie at the 17th digit goes to
// even), followed by zeros, are rounded half up on the magnitude at the template's last place.
// The integer positions hold the digits and, for a negative value, the minus sign; free
// positions are blanks at the front, and the last of them becomes a "0" before the point of a
// value below 1. Integer digits that do not fit widen the field behind a leading "%". A negative
// value keeps its sign when it rounds to zero; a negative zero is written like zero. Nothing is
// added after the field. A single-precision value is widened to double first (exactly).
//
// Examples (a blank is shown as "_"):
//   "###.####"      12.5          -> "_12.5000"
//   "###.####"      -1.5          -> "_-1.5000"
//   "###.####"      -5.25         -> "_-5.2500"
//   "###.####"      -12.5         -> "-12.5000"
//   "###.####"      1234.5        -> "%1234.5000"
//   "###.####"      -123.5        -> "%-123.5000"
//   "###.####"      999.99996     -> "%1000.0000"
//   "#.###"         0             -> "0.000"
//   "#.###"         0.5           -> "0.500"
//   "#.###"         -0.5          -> "-.500"
//   "#.###"         0.0015        -> "0.002"       (its 17 digits reach the tie)
//   "#.###"         -0.0004       -> "-.000"
//   "#.###"         0.9996        -> "1.000"
//   "#.###"         -0.9996       -> "%-1.000"
//   "#.###"         9.9996        -> "%10.000"
//   "#.###"         -1.5          -> "%-1.500"
//   "#.###"         10            -> "%10.000"
//   "#.####"        -0.25         -> "-.2500"
//   "##.####"       -0.5          -> "-0.5000"
//   "##.####"       0.06f         -> "_0.0600"
//   "###.###"       -0.5          -> "_-0.500"
//   "#######.###"   0             -> "______0.000"
//   "#######.###"   -0.0004       -> "_____-0.000"
//   "#######.###"   1.0005        -> "______1.000"  (its 17 digits stay below the tie)
//   "#######.###"   123456.7895   -> "_123456.790"  (its 17 digits reach the tie)
//   "#########"     2.5           -> "________3"
//   "#########"     -2.5          -> "_______-3"
//   "#########"     0.4           -> "________0"
//   "#########"     -0.4          -> "_______-0"
//   "#########"     12345.6       -> "____12346"
//   "#######.###"   1e20          -> "%100000000000000000000.000"
std::optional<std::string> pictureField(std::string_view templ, double value);

// The same field for a writer that makes one field after another. The common field (a template
// of at most 24 integer positions and 8 decimal places, a whole part of at most 8 digits) is
// made in place, by arithmetic on the binary value that gives the same text; the others in a
// string kept from field to field. Making a field allocates nothing once the writer runs.
class PictureField {
public:
    static constexpr size_t kShortField = 48;  ///< room for the common field, 35 characters

    // Makes the field of value in the template; false, and an empty text, for an infinity or a
    // not-a-number.
    bool make(const PictureLayout& layout, double value);
    // The text of the last field made; valid until the next make.
    std::string_view text() const { return text_; }

private:
    std::array<char, kShortField> room_;
    std::string long_;
    std::string_view text_;
};

}  // namespace topo
