// Picture templates: the field text of one number in a template of "#" digit positions with at
// most one "." among them. Owns the digit string, the rounding and the field layout; writing the
// field, and raising the error for a value that is no finite number, is the report writer's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace topo {

inline constexpr int kSignificantDigits = 17;  ///< digits taken from a value; the rest are zeros
inline constexpr char kOverflowMark = '%';     ///< opens a field widened for its integer digits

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

}  // namespace topo
