// The survey formulas several computations share, the constants as this program holds them,
// and the elementary operations whose edges raise errors. Which step uses a formula, and the
// order in which a computation sums its own terms, belong to that computation.
//
// Arithmetic: every partial result is rounded to IEEE double as it is formed, never carried in a
// wider format (no x87 extended precision), and every function below is evaluated in the order
// its comment writes, left to right inside each parenthesis; the build forbids contraction into
// fused multiply-adds. The last bit of a result can decide a printed digit, so callers keep these
// orders too.
//
// Division by zero and invalid operations never trap: they give infinities and NaN that flow
// on, every comparison with NaN is false, and neither raises an error. Sine, cosine,
// tangent, arctangent, floor and absolute value are the standard library's own (std::sin ...):
// an infinite or NaN argument gives NaN (atan of an infinity gives +-pi/2) without any error.
#pragma once

#include "common/runtime/runtime.h"

namespace topo {

// The circle in grads, the unit of every angle in the input files and the reports.
inline constexpr double kFullCircle = 400;  ///< grads in a full circle
inline constexpr double kHalfCircle = 200;  ///< grads in half a circle, pi radians
inline constexpr double kRightAngle = 100;  ///< grads in a right angle

// Pi as the program holds it: the double nearest to 3.1415926535, not to pi. Each computation
// assigns it to a double of its own at its own opening step.
inline constexpr double kProgramPi = 3.1415926535;
// The round orientation's own pi, written into its one radians-to-grads conversion.
inline constexpr double kOrientationPi = 3.141592654;
// Earth radius of the ellipsoid reduction, metres; computations assign it to a double of their own.
inline constexpr double kEarthRadius = 6374372;
// Multiplier of the stadia interval; the instrument has no additive constant.
inline constexpr double kStadiaConstant = 100;

// Grads to radians: (x * pi) / 200. gradsToRadians(200, kProgramPi) == kProgramPi exactly.
double gradsToRadians(double x, double pi);
// Radians to grads: (x / pi) * 200.
double radiansToGrads(double x, double pi);
// Radians to grads in the round orientation: (x * 200) / 3.141592654.
double orientationRadiansToGrads(double x);

// Horizontal length of a slope distance di at zenith angle z (radians): sin(z) * di.
double horizontalDistance(double di, double z);
// Horizontal length from stadia readings at zenith angle z (radians):
// (((upper - lower) * 100) * sin(z)) * sin(z).
double stadiaHorizontalDistance(double upper, double lower, double z);

// Increments of M and P along a bearing (radians) over a horizontal length d; the caller adds
// the start coordinate last. The bearing R0 + reading is a plain sum formed by the caller.
// incrementM: sin(bearing) * d
double incrementM(double bearing, double d);
// incrementP: cos(bearing) * d
double incrementP(double bearing, double d);

// Curvature and refraction term of a trigonometric height difference over a horizontal length
// d: pow(d, 2) * (pow(10, -8) * 6.82), the coefficient per square metre formed in the
// parenthesis. Callers sum their own terms first and add this last.
double curvatureTerm(double d);

// Ellipsoid distance of a horizontal length d between heights h1 and h2:
// (d * earthRadius) / (((h1 + h2) / 2) + earthRadius).
double ellipsoidReduction(double d, double h1, double h2, double earthRadius);
// Plane distance of an ellipsoid distance e between the M coordinates m1 and m2:
// e * ((((pow(m1, 2) + m1 * m2) + pow(m2, 2)) * 4.1018) * pow(10, -15)) + e.
double planeReduction(double e, double m1, double m2);

// Square root: a negative x (-infinity too) raises error 5 and yields 0, and the step goes
// on; sqrt(-0) is -0 and sqrt(NaN) is NaN, both without error.
double squareRoot(Runtime& run, double x);
// Power a^b: a negative a with a finite non-integral b raises error 5 and yields 0. The power
// 2 is a * a (the exact square rounded once, the same in every build); any other power is
// std::pow (0 to a negative power is +infinity, without error). The formulas above square
// and raise 10 to -8 and -15 by this same rule.
double power(Runtime& run, double a, double b);
// The store of a double into a single-precision variable: to nearest, ties to even (beyond
// the single range, an infinity).
float toSingle(double x);

}  // namespace topo
