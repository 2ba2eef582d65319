#include "common/survey/survey.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "common/runtime/errors.h"

namespace topo {

namespace {

// Powers the formulas raise to: whole exponents, so the negative-base rule never applies.
constexpr double kSquare = 2;
constexpr double kCurvatureExponent = -8;    // 10^-8 of the curvature and refraction coefficient
constexpr double kProjectionExponent = -15;  // 10^-15 of the projection scale coefficient
constexpr double kCurvatureMantissa = 6.82;
constexpr double kProjectionMantissa = 4.1018;

// a^b without the negative-base check. The square is the product a * a: the exact square
// rounded once to double, like every other partial result. The library's pow may land one bit
// off near a tie, and the compiler replaces pow(a, 2) by a * a only when it optimises, so
// leaving it to pow would make the last bit depend on the build and the processor.
double powerOf(double a, double b) {
    return b == kSquare ? a * a : std::pow(a, b);
}

// The last angle a function was asked for and its sine or cosine, for each thread: the
// computations form the same horizontal length and the same increments anew at each step that
// needs them, and the library gives the same value for the same argument every time, so that
// remembering it changes nothing but the time.
class Remembered {
public:
    template <class Function>
    double of(double x, Function f) {
        const auto bits = std::bit_cast<std::uint64_t>(x);
        if (!known_ || bits != bits_) {
            value_ = f(x);
            bits_ = bits;
            known_ = true;
        }
        return value_;
    }

private:
    bool known_ = false;
    std::uint64_t bits_ = 0;
    double value_ = 0;
};

// Curvature and refraction coefficient per metre: pow(10, -8) * 6.82.
double curvatureRefractionCoefficient() {
    return powerOf(10, kCurvatureExponent) * kCurvatureMantissa;
}

double sineOfZenith(double z) {
    thread_local Remembered last;
    return last.of(z, [](double x) { return std::sin(x); });
}

}  // namespace

double gradsToRadians(double x, double pi) {
    return (x * pi) / kHalfCircle;
}

double radiansToGrads(double x, double pi) {
    return (x / pi) * kHalfCircle;
}

double orientationRadiansToGrads(double x) {
    return (x * kHalfCircle) / kOrientationPi;
}

double horizontalDistance(double di, double z) {
    return sineOfZenith(z) * di;
}

double stadiaHorizontalDistance(double upper, double lower, double z) {
    return (((upper - lower) * kStadiaConstant) * sineOfZenith(z)) * sineOfZenith(z);
}

double incrementM(double bearing, double d) {
    thread_local Remembered last;
    return last.of(bearing, [](double x) { return std::sin(x); }) * d;
}

double incrementP(double bearing, double d) {
    thread_local Remembered last;
    return last.of(bearing, [](double x) { return std::cos(x); }) * d;
}

double curvatureTerm(double d) {
    return powerOf(d, kSquare) * curvatureRefractionCoefficient();
}

double ellipsoidReduction(double d, double h1, double h2, double earthRadius) {
    const double product = d * earthRadius;
    return product / (((h1 + h2) / 2) + earthRadius);
}

double planeReduction(double e, double m1, double m2) {
    const double sum = (powerOf(m1, kSquare) + m1 * m2) + powerOf(m2, kSquare);
    const double factor = (sum * kProjectionMantissa) * powerOf(10, kProjectionExponent);
    return e * factor + e;
}

double squareRoot(Runtime& run, double x) {
    if (x < 0) {
        run.raise(err::kIllegalFunctionCall);
        return 0;
    }
    return std::sqrt(x);
}

double power(Runtime& run, double a, double b) {
    if (a < 0 && std::isfinite(b) && std::trunc(b) != b) {
        run.raise(err::kIllegalFunctionCall);
        return 0;
    }
    return powerOf(a, b);
}

float toSingle(double x) {
    return static_cast<float>(x);
}

}  // namespace topo
