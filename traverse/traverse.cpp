#include "traverse/traverse.h"

#include <cmath>
#include <memory>
#include <string_view>

#include "common/files/field_reader.h"
#include "common/files/report_line.h"
#include "common/files/report_writer.h"
#include "common/runtime/table.h"
#include "common/session/dialogue.h"
#include "common/session/session.h"
#include "common/survey/survey.h"

namespace topo {

namespace {

// The step numbers of one key, key 2's first and key 3's second in each comment. A group is
// named by its first step; the code adds the offsets of the steps after it. 0 where a key has
// no such step.
struct TraverseSteps {
    int pi;                   // 177 / 513: pi; the earth radius at +1
    int readHead;             // 189 / 526: count and title; vertices +1, +2; station 1 at +3
    int readLoop;             // 193 / 530: middle stations: name and back +1, forward +2
    int readLast;             // 197 / 534: last station; observer +1, calculator +2
    int firstBearing;         // 203 / 539
    int firstWraps[2];        // 204 / 540, 541: key 2 tests the first side once
    int bearingLoop;          // 205 / 542: bearing +1; above 400 at +2 and +3; below 0 at +4
    int closure;              // 211 / 548
    int foldAbove400[2];      // 212 / 549, 550: key 2 subtracts once
    int foldAbove200;         // 212 / 551
    int foldNegative;         // 213 / 552
    double foldLimit;         // 380 / 390: a negative error beyond it gets a full circle
    int correction;           // 215 / 553
    int correctionLoop;       // 218 / 556: the corrected bearing at +1
    int zenith;               // 224 / 562: station 1 +0, +1; loop +2: +3 to +6; last +8, +9
    int sides;                // 237 / 575: sum +0; loop +1: weight +2, test +3, length +4, sum +5
    int heights;              // 247 / 585: sum +0; loop +1: forward +2, back +3, mean +4, sum +5
    int altimetric;           // 257 / 595: vertex difference, closure +1, correction +2
    int compensated;          // 263 / 601: station 1 +0; loop +1: station i +2
    int altimetricTolerance;  // 268 / 606
    int ellipsoid;            // - / 610: loop; the ellipsoid distance at +1
    // 276 / 616: M, P of station 1; loop +2: bearing to radians +3, key 3's provisional M, P
    // at +4, +5
    int start;
    int plane;          // - / 628: sum +0; loop +1: plane distance +2, sum +3
    int incrementSums;  // 272 / 636: four sums set to 0
    int increments;     // 281 / 640: loop; M +1, sum +2, abs +3, P +4, sum +5, abs +6
    // 291 / 650: vertex differences +0, +1; closures +2, +3; linear +5; relative +6;
    // factors +8, +9; loop +11: +12, +13; loop +15: +16, +17
    int closures;
    int toGrads;           // 313 / 672: station 1 +0; loop +1: +2, +3; last +5; loop +7: +8
    int angularTolerance;  // 326 / 685

    int header;           // 330 / 693: the report header, five steps
    int vertices;         // 337 / 700: the vertex block, twelve steps
    int observationHead;  // 351 / 714: rule, heads +3, rule +4, blank +5, station 1 +6, row +7
    int observationLoop;  // 365 / 728: rule +1, back row +2, name +8, forward row +9
    int observationLast;  // 383 / 746: rule, back row +1, name +7, blanks +11, +12
    int firstSideTable;   // 396 / 759: title, underline +1, blank +2, row loop +3
    int planeSideTable;   // - / 773: blanks +0, +1, title +2, underline +3, blank +4, loop +5
    int length;           // 407 / 786: blank, label +1, value +2, blanks +3, +4
    int bearingTable;     // 415 / 794: title, underline +1, blank +2, row loop +3
    int angular;          // 426 / 805: blank, closure +1, +2, tolerance +3, +4
    int angularBlanks;    // 431 / 814
    // 436 / 819: title, underline +1, blank +2, heads +3, blank +4, loop +5, blank +13,
    // altimetric +14 to +17, blanks +18, +19, closure in M +20, +21, in P +22, +23
    int heightTable;
    int linear;           // - / 844: closure +0, +1; tolerance computed +3; written +4, +5
    int relativeLabel;    // 460 / 851
    int relative;         // 461 / 852
    int relativeBlanks;   // 462 / 854
    int coordinateTable;  // 467 / 859: heads, underline +1, blank +2, row loop +3
    int signature;        // 479 / 871: the signature block, seven steps
    int close;            // 487 / 879
};

// clang-format off
constexpr TraverseSteps kWithoutReduction{
    .pi = 177, .readHead = 189, .readLoop = 193, .readLast = 197,
    .firstBearing = 203, .firstWraps = {204, 0}, .bearingLoop = 205, .closure = 211,
    .foldAbove400 = {212, 0}, .foldAbove200 = 212, .foldNegative = 213, .foldLimit = 380,
    .correction = 215, .correctionLoop = 218,
    .zenith = 224, .sides = 237, .heights = 247, .altimetric = 257, .compensated = 263,
    .altimetricTolerance = 268, .ellipsoid = 0, .start = 276, .plane = 0, .incrementSums = 272,
    .increments = 281, .closures = 291, .toGrads = 313, .angularTolerance = 326,
    .header = 330, .vertices = 337, .observationHead = 351, .observationLoop = 365,
    .observationLast = 383,
    .firstSideTable = 396, .planeSideTable = 0, .length = 407, .bearingTable = 415,
    .angular = 426, .angularBlanks = 431, .heightTable = 436, .linear = 0, .relativeLabel = 460,
    .relative = 461, .relativeBlanks = 462, .coordinateTable = 467, .signature = 479,
    .close = 487};

constexpr TraverseSteps kWithReduction{
    .pi = 513, .readHead = 526, .readLoop = 530, .readLast = 534,
    .firstBearing = 539, .firstWraps = {540, 541}, .bearingLoop = 542, .closure = 548,
    .foldAbove400 = {549, 550}, .foldAbove200 = 551, .foldNegative = 552, .foldLimit = 390,
    .correction = 553, .correctionLoop = 556,
    .zenith = 562, .sides = 575, .heights = 585, .altimetric = 595, .compensated = 601,
    .altimetricTolerance = 606, .ellipsoid = 610, .start = 616, .plane = 628, .incrementSums = 636,
    .increments = 640, .closures = 650, .toGrads = 672, .angularTolerance = 685,
    .header = 693, .vertices = 700, .observationHead = 714, .observationLoop = 728,
    .observationLast = 746,
    .firstSideTable = 759, .planeSideTable = 773, .length = 786, .bearingTable = 794,
    .angular = 805, .angularBlanks = 814, .heightTable = 819, .linear = 844, .relativeLabel = 851,
    .relative = 852, .relativeBlanks = 854, .coordinateTable = 859, .signature = 871,
    .close = 879};
// clang-format on

constexpr float kBothDirections = 2;  ///< side weight of a side measured both ways
constexpr float kOneDirection = 1;    ///< side weight when one horizontal distance is 0
constexpr double kAltimetricToleranceFactor = 0.03;  ///< metres per square root of a side count
constexpr double kAngularToleranceFactor = 1.5;      ///< over the mean side length
constexpr double kLinearToleranceFactor = 0.005;     ///< metres per square root of a metre
constexpr double kLinearToleranceBase = 0.05;        ///< metres

// The report's literals whose length matters.
constexpr std::string_view kRule =
    "____________________________________________________________________________";  // 76
constexpr std::string_view kObservationHeads =
    "  Estacao   V.Vis.     L.Az        L.Zen        Di         Ai       Av";

using StationTable = Table<double, kMaxStations>;
using NameTable = Table<std::string, kMaxStations>;

// The sightings of one direction, forward or back, one per station: five parallel tables of the
// readings.
struct SightingTable {
    explicit SightingTable(Runtime& run) : az(run), zen(run), di(run), ai(run), av(run) {}
    StationTable az;   ///< L.Az, horizontal circle reading
    StationTable zen;  ///< L.Zen, zenith reading; radians while the computation needs them
    StationTable di;   ///< slope distance
    StationTable ai;   ///< instrument height
    StationTable av;   ///< target height
};

class Traverse {
public:
    Traverse(Runtime& run, Files& files, const std::string& reportDate, bool reduced)
        : run_(run),
          files_(files),
          reportDate_(reportDate),
          reduced_(reduced),
          s_(reduced ? kWithReduction : kWithoutReduction),
          in_(run, files, file::kInput),
          w_(run, files) {}

    void compute() {
        readInput();
        transferBearings();
        computeDistances();
        computeHeights();
        computeCoordinates();
        returnToGrads();
        writeHead();
        writeObservations();
        writeSidesAndBearings();
        writeHeightsAndClosures();
        writeCoordinates();
    }

private:
    // The stations' count as a double, and the count minus 1 (the number of sides).
    double n() const { return stationCount_; }
    double sides() const { return static_cast<double>(stationCount_) - 1; }

    void readSighting(SightingTable& t, double i);
    void readInput();
    void transferBearings();
    void computeDistances();
    void computeHeights();
    void computeCoordinates();
    void returnToGrads();
    void writeHead();
    void writeSightingRow(int first, SightingTable& t, double i, double sighted);
    void writeObservations();
    void writeSideTable(int loop, StationTable& value, std::string_view templ);
    void writeClosureLabel(int label, int labelColumn, std::string_view text, int valueColumn);
    void writeSidesAndBearings();
    void writeHeightsAndClosures();
    void writeCoordinates();

    Runtime& run_;
    Files& files_;
    const std::string& reportDate_;
    const bool reduced_;
    const TraverseSteps& s_;
    FieldReader in_;
    ReportWriter w_;

    double pi_ = 0;
    double earthRadius_ = 0;
    Counter stationCount_ = 0;
    std::string surveyTitle_;
    KnownVertex start_;
    KnownVertex end_;
    std::string observerName_;
    std::string calculatorName_;
    Counter i_ = 0;

    NameTable stationName_{run_};
    SightingTable forward_{run_};
    SightingTable back_{run_};
    // Entries 1..n - 1: the bearing of each side; entry n: the angular closure error.
    StationTable sideBearing_{run_};
    StationTable forwardHorizontalDistance_{run_};
    StationTable backHorizontalDistance_{run_};
    StationTable sideLength_{run_};
    StationTable forwardHeightDifference_{run_};
    StationTable backHeightDifference_{run_};
    StationTable meanHeightDifference_{run_};
    StationTable compensatedHeight_{run_};
    StationTable stationM_{run_};
    StationTable stationP_{run_};
    StationTable incrementM_{run_};
    StationTable incrementP_{run_};
    StationTable ellipsoidDistance_{run_};
    StationTable planeDistance_{run_};

    double angularCorrection_ = 0;
    float sideWeight_ = 0;
    double sideLengthSum_ = 0;
    double heightDifferenceSum_ = 0;
    double vertexHeightDifference_ = 0;
    double altimetricClosure_ = 0;
    double heightCorrectionPerMetre_ = 0;
    float altimetricTolerance_ = 0;
    double planeDistanceSum_ = 0;
    double incrementSumM_ = 0;
    double absoluteIncrementSumM_ = 0;
    double incrementSumP_ = 0;
    double absoluteIncrementSumP_ = 0;
    double vertexDifferenceM_ = 0;
    double vertexDifferenceP_ = 0;
    double closureM_ = 0;
    double closureP_ = 0;
    double linearClosure_ = 0;
    double relativeClosure_ = 0;
    double correctionFactorM_ = 0;
    double correctionFactorP_ = 0;
    double angularTolerance_ = 0;
    float linearTolerance_ = 0;
};

void Traverse::readSighting(SightingTable& t, double i) {
    in_.read(t.az.slot(i));
    in_.read(t.zen.slot(i));
    in_.read(t.di.slot(i));
    in_.read(t.ai.slot(i));
    in_.read(t.av.slot(i));
}

void Traverse::readInput() {
    Runtime& run = run_;
    run.step(s_.pi, [&] { pi_ = kProgramPi; });
    run.step(s_.pi + 1, [&] { earthRadius_ = kEarthRadius; });

    const int h = s_.readHead;
    run.step(h, [&] {
        in_.read(stationCount_);
        in_.read(surveyTitle_);
    });
    const auto readVertex = [&](KnownVertex& v) {
        in_.read(v.m);
        in_.read(v.p);
        in_.read(v.n);
        in_.read(v.r0);
    };
    run.step(h + 1, [&] { readVertex(start_); });
    run.step(h + 2, [&] { readVertex(end_); });
    run.step(h + 3, [&] {
        in_.read(stationName_.slot(1));
        readSighting(forward_, 1);
    });
    run.loop(s_.readLoop, i_, 2, sides(), [&] {
        const double i = i_;
        run.step(s_.readLoop + 1, [&] {
            in_.read(stationName_.slot(i));
            readSighting(back_, i);
        });
        run.step(s_.readLoop + 2, [&] { readSighting(forward_, i); });
    });
    const int l = s_.readLast;
    run.step(l, [&] {
        in_.read(stationName_.slot(n()));
        readSighting(back_, n());
    });
    run.step(l + 1, [&] { in_.read(observerName_); });
    run.step(l + 2, [&] { in_.read(calculatorName_); });
}

void Traverse::transferBearings() {
    Runtime& run = run_;
    StationTable& b = sideBearing_;
    // The bearing transfer: the first side from the initial vertex's orientation, every later
    // side from the one before it and half a circle (the back bearing), each brought towards
    // 0..400 by the tests its key makes.
    run.step(s_.firstBearing, [&] { b.set(1, [&] { return start_.r0 + forward_.az[1]; }); });
    for (const int s : s_.firstWraps) {
        if (s == 0) continue;
        run.when(
            s, [&] { return b[1] > kFullCircle; },
            [&] { b.set(1, [&] { return b[1] - kFullCircle; }); });
    }
    const int t = s_.bearingLoop;
    run.loop(t, i_, 2, sides(), [&] {
        const double i = i_;
        run.step(t + 1, [&] {
            b.set(i, [&] { return ((b[i - 1] + kHalfCircle) + forward_.az[i]) - back_.az[i]; });
        });
        run.when(
            t + 2, [&] { return b[i] > kFullCircle; },
            [&] { b.set(i, [&] { return b[i] - kFullCircle; }); });
        run.when(
            t + 3, [&] { return b[i] > kFullCircle; },
            [&] { b.set(i, [&] { return b[i] - kFullCircle; }); });
        run.when(
            t + 4, [&] { return b[i] < 0; }, [&] { b.set(i, [&] { return b[i] + kFullCircle; }); });
    });

    // The angular closure error, kept in the bearing table's entry n.
    const double n = this->n();
    run.step(s_.closure,
             [&] { b.set(n, [&] { return ((b[n - 1] + kHalfCircle) - back_.az[n]) - end_.r0; }); });
    // The closure error folded towards zero: every test strict.
    for (const int s : s_.foldAbove400) {
        if (s == 0) continue;
        run.when(
            s, [&] { return b[n] > kFullCircle; },
            [&] { b.set(n, [&] { return b[n] - kFullCircle; }); });
    }
    run.when(
        s_.foldAbove200, [&] { return b[n] > kHalfCircle; },
        [&] { b.set(n, [&] { return b[n] - kFullCircle; }); });
    run.when(
        s_.foldNegative,
        [&] {
            // Both halves are worked out, as the program evaluates the whole condition.
            const bool negative = b[n] < 0;
            const bool beyond = std::abs(b[n]) > s_.foldLimit;
            return negative && beyond;
        },
        [&] { b.set(n, [&] { return b[n] + kFullCircle; }); });

    // The angular correction per side: the count itself, not rounded, minus 1.
    run.step(s_.correction, [&] { angularCorrection_ = b[n] / sides(); });
    const int c = s_.correctionLoop;
    run.loop(c, i_, 1, sides(), [&] {
        const double i = i_;
        run.step(c + 1, [&] { b.set(i, [&] { return b[i] - i * angularCorrection_; }); });
    });
}

void Traverse::computeDistances() {
    Runtime& run = run_;
    const double n = this->n();
    const auto toRadians = [&](StationTable& t, double i) {
        t.set(i, [&] { return gradsToRadians(t[i], pi_); });
    };
    // The horizontal distance of a sighting, sin(L.Zen) * Di, its zenith reading in radians.
    const auto horizontal = [&](StationTable& target, SightingTable& from, double i) {
        target.set(i, [&] { return horizontalDistance(from.di[i], from.zen[i]); });
    };

    const int z = s_.zenith;
    run.step(z, [&] { toRadians(forward_.zen, 1); });
    run.step(z + 1, [&] { horizontal(forwardHorizontalDistance_, forward_, 1); });
    run.loop(z + 2, i_, 2, sides(), [&] {
        const double i = i_;
        run.step(z + 3, [&] { toRadians(back_.zen, i); });
        run.step(z + 4, [&] { toRadians(forward_.zen, i); });
        run.step(z + 5, [&] { horizontal(backHorizontalDistance_, back_, i); });
        run.step(z + 6, [&] { horizontal(forwardHorizontalDistance_, forward_, i); });
    });
    run.step(z + 8, [&] { toRadians(back_.zen, n); });
    run.step(z + 9, [&] { horizontal(backHorizontalDistance_, back_, n); });

    // The side's length: the mean of its two horizontal distances, or the one that is not 0.
    const int s = s_.sides;
    run.step(s, [&] { sideLengthSum_ = 0; });
    run.loop(s + 1, i_, 1, sides(), [&] {
        const double i = i_;
        run.step(s + 2, [&] { sideWeight_ = kBothDirections; });
        run.when(
            s + 3,
            [&] {
                // Both comparisons are made, so an index beyond the table raises its error
                // even when the first one already holds.
                const bool noForward = forwardHorizontalDistance_[i] == 0;
                const bool noBack = backHorizontalDistance_[i + 1] == 0;
                return noForward || noBack;
            },
            [&] { sideWeight_ = kOneDirection; });
        run.step(s + 4, [&] {
            sideLength_.set(i, [&] {
                return (forwardHorizontalDistance_[i] + backHorizontalDistance_[i + 1]) /
                       static_cast<double>(sideWeight_);
            });
        });
        run.step(s + 5, [&] { sideLengthSum_ = sideLengthSum_ + sideLength_[i]; });
    });
}

void Traverse::computeHeights() {
    Runtime& run = run_;
    const double n = this->n();
    // The height difference of side i seen from a sighting of it, over the side's length d:
    // ((Ai + d / tan(L.Zen)) - Av) + pow(d, 2) * (pow(10, -8) * 6.82), summed in this order.
    const auto heightDifference = [&](SightingTable& t, double at, double i) {
        const double d = sideLength_[i];
        return ((t.ai[at] + d / std::tan(t.zen[at])) - t.av[at]) + curvatureTerm(d);
    };

    const int h = s_.heights;
    run.step(h, [&] { heightDifferenceSum_ = 0; });
    run.loop(h + 1, i_, 1, sides(), [&] {
        const double i = i_;
        run.step(h + 2, [&] {
            forwardHeightDifference_.set(i, [&] { return heightDifference(forward_, i, i); });
        });
        run.step(h + 3, [&] {
            backHeightDifference_.set(i, [&] { return heightDifference(back_, i + 1, i); });
        });
        run.step(h + 4, [&] {
            meanHeightDifference_.set(
                i, [&] { return (forwardHeightDifference_[i] - backHeightDifference_[i]) / 2; });
        });
        run.step(h + 5,
                 [&] { heightDifferenceSum_ = heightDifferenceSum_ + meanHeightDifference_[i]; });
    });

    const int a = s_.altimetric;
    run.step(a, [&] { vertexHeightDifference_ = start_.n - end_.n; });
    run.step(a + 1, [&] { altimetricClosure_ = vertexHeightDifference_ + heightDifferenceSum_; });
    run.step(a + 2, [&] { heightCorrectionPerMetre_ = -altimetricClosure_ / sideLengthSum_; });

    const int c = s_.compensated;
    run.step(c, [&] { compensatedHeight_.set(1, [&] { return start_.n; }); });
    run.loop(c + 1, i_, 2, n, [&] {
        const double i = i_;
        run.step(c + 2, [&] {
            compensatedHeight_.set(i, [&] {
                return (compensatedHeight_[i - 1] + meanHeightDifference_[i - 1]) +
                       sideLength_[i - 1] * heightCorrectionPerMetre_;
            });
        });
    });
    run.step(s_.altimetricTolerance, [&] {
        altimetricTolerance_ = toSingle(squareRoot(run_, sides()) * kAltimetricToleranceFactor);
    });
}

void Traverse::computeCoordinates() {
    Runtime& run = run_;
    const double n = this->n();
    const auto clearIncrementSums = [&] {
        const int z = s_.incrementSums;
        run.step(z, [&] { incrementSumM_ = 0; });
        run.step(z + 1, [&] { absoluteIncrementSumM_ = 0; });
        run.step(z + 2, [&] { incrementSumP_ = 0; });
        run.step(z + 3, [&] { absoluteIncrementSumP_ = 0; });
    };
    const auto bearingToRadians = [&](double i) {
        sideBearing_.set(i - 1, [&] { return gradsToRadians(sideBearing_[i - 1], pi_); });
    };

    const int o = s_.start;
    if (!reduced_) {
        clearIncrementSums();
        run.step(o, [&] { stationM_.set(1, [&] { return start_.m; }); });
        run.step(o + 1, [&] { stationP_.set(1, [&] { return start_.p; }); });
        run.loop(o + 2, i_, 2, n, [&] {
            const double i = i_;
            run.step(o + 3, [&] { bearingToRadians(i); });
        });
    } else {
        // Every side reduced to the ellipsoid between its two compensated heights.
        const int e = s_.ellipsoid;
        run.loop(e, i_, 1, sides(), [&] {
            const double i = i_;
            run.step(e + 1, [&] {
                ellipsoidDistance_.set(i, [&] {
                    return ellipsoidReduction(sideLength_[i], compensatedHeight_[i + 1],
                                              compensatedHeight_[i], earthRadius_);
                });
            });
        });
        // Provisional coordinates from the ellipsoid distances, for the plane reduction only.
        run.step(o, [&] { stationM_.set(1, [&] { return start_.m; }); });
        run.step(o + 1, [&] { stationP_.set(1, [&] { return start_.p; }); });
        run.loop(o + 2, i_, 2, n, [&] {
            const double i = i_;
            run.step(o + 3, [&] { bearingToRadians(i); });
            run.step(o + 4, [&] {
                stationM_.set(i, [&] {
                    return stationM_[i - 1] +
                           incrementM(sideBearing_[i - 1], ellipsoidDistance_[i - 1]);
                });
            });
            run.step(o + 5, [&] {
                stationP_.set(i, [&] {
                    return stationP_[i - 1] +
                           incrementP(sideBearing_[i - 1], ellipsoidDistance_[i - 1]);
                });
            });
        });
        // Every side reduced to the cartographic plane on the provisional M of its two ends.
        const int p = s_.plane;
        run.step(p, [&] { planeDistanceSum_ = 0; });
        run.loop(p + 1, i_, 1, sides(), [&] {
            const double i = i_;
            run.step(p + 2, [&] {
                planeDistance_.set(i, [&] {
                    return planeReduction(ellipsoidDistance_[i], stationM_[i], stationM_[i + 1]);
                });
            });
            run.step(p + 3, [&] { planeDistanceSum_ = planeDistanceSum_ + planeDistance_[i]; });
        });
        clearIncrementSums();
    }

    // Increments along the compensated bearings: key 2 over the side lengths, key 3 over the
    // plane distances.
    StationTable& length = reduced_ ? planeDistance_ : sideLength_;
    const double traverseLength = reduced_ ? planeDistanceSum_ : sideLengthSum_;
    const int c = s_.increments;
    run.loop(c, i_, 1, sides(), [&] {
        const double i = i_;
        run.step(c + 1, [&] {
            incrementM_.set(i, [&] { return incrementM(sideBearing_[i], length[i]); });
        });
        run.step(c + 2, [&] { incrementSumM_ = incrementSumM_ + incrementM_[i]; });
        run.step(c + 3, [&] {
            absoluteIncrementSumM_ = absoluteIncrementSumM_ + std::abs(incrementM_[i]);
        });
        run.step(c + 4, [&] {
            incrementP_.set(i, [&] { return incrementP(sideBearing_[i], length[i]); });
        });
        run.step(c + 5, [&] { incrementSumP_ = incrementSumP_ + incrementP_[i]; });
        run.step(c + 6, [&] {
            absoluteIncrementSumP_ = absoluteIncrementSumP_ + std::abs(incrementP_[i]);
        });
    });

    const int k = s_.closures;
    run.step(k, [&] { vertexDifferenceM_ = start_.m - end_.m; });
    run.step(k + 1, [&] { vertexDifferenceP_ = start_.p - end_.p; });
    run.step(k + 2, [&] { closureM_ = vertexDifferenceM_ + incrementSumM_; });
    run.step(k + 3, [&] { closureP_ = vertexDifferenceP_ + incrementSumP_; });
    run.step(k + 5, [&] {
        const double squares = power(run_, closureM_, 2) + power(run_, closureP_, 2);
        linearClosure_ = squareRoot(run_, squares);
    });
    run.step(k + 6, [&] { relativeClosure_ = traverseLength / linearClosure_; });
    // The transit rule: minus each closure spread over the increments in proportion to
    // their absolute values.
    run.step(k + 8, [&] { correctionFactorM_ = -closureM_ / absoluteIncrementSumM_; });
    run.step(k + 9, [&] { correctionFactorP_ = -closureP_ / absoluteIncrementSumP_; });
    run.loop(k + 11, i_, 1, sides(), [&] {
        const double i = i_;
        run.step(k + 12, [&] {
            incrementM_.set(
                i, [&] { return incrementM_[i] + std::abs(incrementM_[i]) * correctionFactorM_; });
        });
        run.step(k + 13, [&] {
            incrementP_.set(
                i, [&] { return incrementP_[i] + std::abs(incrementP_[i]) * correctionFactorP_; });
        });
    });
    run.loop(k + 15, i_, 2, n, [&] {
        const double i = i_;
        run.step(k + 16,
                 [&] { stationM_.set(i, [&] { return stationM_[i - 1] + incrementM_[i - 1]; }); });
        run.step(k + 17,
                 [&] { stationP_.set(i, [&] { return stationP_[i - 1] + incrementP_[i - 1]; }); });
    });
}

void Traverse::returnToGrads() {
    Runtime& run = run_;
    const double n = this->n();
    const auto toGrads = [&](StationTable& t, double i) {
        t.set(i, [&] { return radiansToGrads(t[i], pi_); });
    };
    const int g = s_.toGrads;
    run.step(g, [&] { toGrads(forward_.zen, 1); });
    run.loop(g + 1, i_, 2, sides(), [&] {
        const double i = i_;
        run.step(g + 2, [&] { toGrads(back_.zen, i); });
        run.step(g + 3, [&] { toGrads(forward_.zen, i); });
    });
    run.step(g + 5, [&] { toGrads(back_.zen, n); });
    run.loop(g + 7, i_, 1, sides(), [&] {
        const double i = i_;
        run.step(g + 8, [&] { toGrads(sideBearing_, i); });
    });

    // Key 2 divides by the mean side length, key 3 by the mean plane distance.
    const double traverseLength = reduced_ ? planeDistanceSum_ : sideLengthSum_;
    run.step(s_.angularTolerance, [&] {
        angularTolerance_ =
            (squareRoot(run_, n) * kAngularToleranceFactor) / (traverseLength / sides());
    });
}

void Traverse::writeHead() {
    Runtime& run = run_;
    ReportWriter& w = w_;
    writeReportHeader(run, w, file::kReport, s_.header, surveyTitle_);

    constexpr std::string_view kVertex = "#######.###";
    constexpr std::string_view kOrientation = "#####.####";
    const int v = s_.vertices;
    const double n = this->n();
    run.step(v, [&] {
        w.line(file::kReport, "        VERTICE INICIAL", zone(), tab(40), "VERTICE FINAL");
    });
    run.step(v + 1, [&] {
        w.line(
            file::kReport, tab(12), [&] { return stationName_[1]; }, tab(43),
            [&] { return stationName_[n]; });
    });
    run.step(v + 2, [&] { w.part(file::kReport, "        M=", pic(start_.m, kVertex), tab(40)); });
    run.step(v + 3, [&] { w.line(file::kReport, "M=", pic(end_.m, kVertex)); });
    run.step(v + 4, [&] { w.part(file::kReport, "        P=", pic(start_.p, kVertex), tab(40)); });
    run.step(v + 5, [&] { w.line(file::kReport, "P=", pic(end_.p, kVertex)); });
    run.step(v + 6, [&] { w.part(file::kReport, "        N=", pic(start_.n, kVertex), tab(40)); });
    run.step(v + 7, [&] { w.line(file::kReport, "N=", pic(end_.n, kVertex)); });
    run.step(v + 8,
             [&] { w.part(file::kReport, "        R0=", pic(start_.r0, kOrientation), tab(40)); });
    run.step(v + 9, [&] { w.line(file::kReport, "R0=", pic(end_.r0, kOrientation)); });
    run.step(v + 10, [&] { w.blank(file::kReport); });
    run.step(v + 11, [&] { w.blank(file::kReport); });
}

// The row of one sighting, six steps from first: the sighting of station i towards station
// sighted.
void Traverse::writeSightingRow(int first, SightingTable& t, double i, double sighted) {
    Runtime& run = run_;
    ReportWriter& w = w_;
    run.step(first, [&] {
        w.part(
            file::kReport, tab(11), [&] { return stationName_[sighted]; }, tab(22));
    });
    run.step(first + 1, [&] { w.part(file::kReport, pic(t.az[i], "###.####"), tab(35)); });
    run.step(first + 2, [&] { w.part(file::kReport, pic(t.zen[i], "###.####"), tab(46)); });
    run.step(first + 3, [&] { w.part(file::kReport, pic(t.di[i], "####.###"), tab(59)); });
    run.step(first + 4, [&] { w.part(file::kReport, pic(t.ai[i], "#.###"), tab(68)); });
    run.step(first + 5, [&] { w.line(file::kReport, pic(t.av[i], "#.###")); });
}

void Traverse::writeObservations() {
    Runtime& run = run_;
    ReportWriter& w = w_;
    const double n = this->n();
    const auto stationLine = [&](double i) {
        w.line(file::kReport, tab(3), [&] { return stationName_[i]; });
    };

    const int h = s_.observationHead;
    run.step(h, [&] { w.line(file::kReport, kRule); });
    run.step(h + 3, [&] { w.line(file::kReport, kObservationHeads); });
    run.step(h + 4, [&] { w.line(file::kReport, kRule); });
    run.step(h + 5, [&] { w.blank(file::kReport); });
    run.step(h + 6, [&] { stationLine(1); });
    writeSightingRow(h + 7, forward_, 1, 2);

    const int m = s_.observationLoop;
    run.loop(m, i_, 2, sides(), [&] {
        const double i = i_;
        run.step(m + 1, [&] { w.line(file::kReport, kRule); });
        writeSightingRow(m + 2, back_, i, i - 1);
        run.step(m + 8, [&] { stationLine(i); });
        writeSightingRow(m + 9, forward_, i, i + 1);
    });

    const int l = s_.observationLast;
    run.step(l, [&] { w.line(file::kReport, kRule); });
    writeSightingRow(l + 1, back_, n, n - 1);
    run.step(l + 7, [&] { stationLine(n); });
    run.step(l + 11, [&] { w.blank(file::kReport); });
    run.step(l + 12, [&] { w.blank(file::kReport); });
}

// The row of every side: the loop at step loop, each row written by the six steps after it.
void Traverse::writeSideTable(int loop, StationTable& value, std::string_view templ) {
    Runtime& run = run_;
    ReportWriter& w = w_;
    run.loop(loop, i_, 1, sides(), [&] {
        const double i = i_;
        run.step(loop + 1, [&] { w.part(file::kReport, tab(10), "De:", tab(15)); });
        run.step(loop + 2, [&] { w.part(file::kReport, stationName_[i], tab(35)); });
        run.step(loop + 3, [&] { w.part(file::kReport, "Para:", tab(42)); });
        run.step(loop + 4, [&] { w.part(file::kReport, stationName_[i + 1], tab(60)); });
        run.step(loop + 5, [&] { w.part(file::kReport, "=", tab(62)); });
        run.step(loop + 6, [&] { w.line(file::kReport, pic(value[i], templ)); });
    });
}

// The label step of a closure or tolerance line: the label from its column, then the tab to the
// value, which the next step writes.
void Traverse::writeClosureLabel(int label, int labelColumn, std::string_view text,
                                 int valueColumn) {
    run_.step(label, [&] { w_.part(file::kReport, tab(labelColumn), text, tab(valueColumn)); });
}

void Traverse::writeSidesAndBearings() {
    Runtime& run = run_;
    ReportWriter& w = w_;
    constexpr std::string_view kDistance = "####.###";

    const int d = s_.firstSideTable;
    if (!reduced_) {
        run.step(d, [&] { w.line(file::kReport, tab(10), "DISTANCIAS REDUZIDAS AO HORIZONTE"); });
    } else {
        run.step(d, [&] { w.line(file::kReport, tab(10), "DISTANCIAS REDUZIDAS AO ELIPSOIDE"); });
    }
    run.step(d + 1, [&] { w.line(file::kReport, tab(10), "_________________________________"); });
    run.step(d + 2, [&] { w.blank(file::kReport); });
    writeSideTable(d + 3, reduced_ ? ellipsoidDistance_ : sideLength_, kDistance);

    if (reduced_) {
        const int p = s_.planeSideTable;
        run.step(p, [&] { w.blank(file::kReport); });
        run.step(p + 1, [&] { w.blank(file::kReport); });
        run.step(p + 2, [&] {
            w.line(file::kReport, tab(10), "DISTANCIAS REDUZIDAS PLANO CARTOGRAFICO");
        });
        run.step(p + 3, [&] {
            w.line(file::kReport, tab(10), "_______________________________________");
        });
        run.step(p + 4, [&] { w.blank(file::kReport); });
        writeSideTable(p + 5, planeDistance_, kDistance);
    }

    const int l = s_.length;
    const double traverseLength = reduced_ ? planeDistanceSum_ : sideLengthSum_;
    run.step(l, [&] { w.blank(file::kReport); });
    writeClosureLabel(l + 1, 22, "DESENVOLVIMENTO=", 40);
    run.step(l + 2, [&] { w.line(file::kReport, pic(traverseLength, "######.###")); });
    run.step(l + 3, [&] { w.blank(file::kReport); });
    run.step(l + 4, [&] { w.blank(file::kReport); });

    const int b = s_.bearingTable;
    run.step(b, [&] { w.line(file::kReport, tab(10), "RUMOS COMPENSADOS"); });
    run.step(b + 1, [&] { w.line(file::kReport, tab(10), "_________________"); });
    run.step(b + 2, [&] { w.blank(file::kReport); });
    writeSideTable(b + 3, sideBearing_, "###.#####");

    const int a = s_.angular;
    const double n = this->n();
    run.step(a, [&] { w.blank(file::kReport); });
    writeClosureLabel(a + 1, 32, "ERRO DE FECHO ANGULAR=", 55);
    run.step(a + 2, [&] { w.line(file::kReport, pic(sideBearing_[n], "#.####")); });
    writeClosureLabel(a + 3, 32, "TOLERANCIA ANGULAR   =", 55);
    run.step(a + 4, [&] { w.line(file::kReport, pic(angularTolerance_, "#.####")); });
    run.step(s_.angularBlanks, [&] { w.blank(file::kReport); });
    run.step(s_.angularBlanks + 1, [&] { w.blank(file::kReport); });
}

void Traverse::writeHeightsAndClosures() {
    Runtime& run = run_;
    ReportWriter& w = w_;
    constexpr std::string_view kHeight = "####.###";
    constexpr std::string_view kClosure = "##.####";

    const int h = s_.heightTable;
    run.step(h, [&] { w.line(file::kReport, tab(10), "CALCULO DOS DESNIVEIS"); });
    run.step(h + 1, [&] { w.line(file::kReport, tab(10), "_____________________"); });
    run.step(h + 2, [&] { w.blank(file::kReport); });
    run.step(h + 3, [&] {
        w.line(file::kReport, tab(35), "P/FRENTE", tab(47), "P/TRAZ", tab(57), "P/FRENTE(media)");
    });
    run.step(h + 4, [&] { w.blank(file::kReport); });
    const int r = h + 5;
    run.loop(r, i_, 1, sides(), [&] {
        const double i = i_;
        run.step(r + 1, [&] {
            w.part(
                file::kReport, tab(5), [&] { return stationName_[i]; }, tab(17));
        });
        run.step(r + 2, [&] { w.part(file::kReport, "-", tab(20)); });
        run.step(r + 3, [&] { w.part(file::kReport, stationName_[i + 1], tab(35)); });
        run.step(r + 4, [&] {
            w.part(file::kReport, pic(forwardHeightDifference_[i], kHeight), tab(47));
        });
        run.step(r + 5,
                 [&] { w.part(file::kReport, pic(backHeightDifference_[i], kHeight), tab(57)); });
        run.step(r + 6, [&] { w.line(file::kReport, pic(meanHeightDifference_[i], kHeight)); });
    });
    run.step(h + 13, [&] { w.blank(file::kReport); });
    writeClosureLabel(h + 14, 32, "ERRO DE FECHO ALTIMETRICO=", 59);
    run.step(h + 15, [&] { w.line(file::kReport, pic(altimetricClosure_, kClosure)); });
    writeClosureLabel(h + 16, 32, "TOLERANCIA ALTIMETRICA   =", 59);
    run.step(h + 17, [&] { w.line(file::kReport, pic(altimetricTolerance_, kClosure)); });
    run.step(h + 18, [&] { w.blank(file::kReport); });
    run.step(h + 19, [&] { w.blank(file::kReport); });
    writeClosureLabel(h + 20, 32, "ERRO DE FECHO EM  M      =", 59);
    run.step(h + 21, [&] { w.line(file::kReport, pic(closureM_, kClosure)); });
    writeClosureLabel(h + 22, 32, "ERRO DE FECHO EM  P      =", 59);
    run.step(h + 23, [&] { w.line(file::kReport, pic(closureP_, kClosure)); });

    if (reduced_) {
        const int l = s_.linear;
        writeClosureLabel(l, 32, "ERRO DE FECHO LINEAR     =", 59);
        run.step(l + 1, [&] { w.line(file::kReport, pic(linearClosure_, kClosure)); });
        run.step(l + 3, [&] {
            linearTolerance_ =
                toSingle(kLinearToleranceFactor * squareRoot(run_, planeDistanceSum_) +
                         kLinearToleranceBase);
        });
        writeClosureLabel(l + 4, 32, "TOLERANCIA LINEAR   =", 59);
        run.step(l + 5, [&] { w.line(file::kReport, pic(linearTolerance_, kClosure)); });
        writeClosureLabel(s_.relativeLabel, 32, "PRECISAO RELATIVA        =1/", 61);
    } else {
        writeClosureLabel(s_.relativeLabel, 32, "ERRO DE FECHO            =1/", 61);
    }
    run.step(s_.relative, [&] { w.line(file::kReport, pic(relativeClosure_, "#########")); });
    run.step(s_.relativeBlanks, [&] { w.blank(file::kReport); });
    run.step(s_.relativeBlanks + 1, [&] { w.blank(file::kReport); });
}

void Traverse::writeCoordinates() {
    Runtime& run = run_;
    ReportWriter& w = w_;
    constexpr std::string_view kCoordinate = "#######.###";

    const int c = s_.coordinateTable;
    run.step(c, [&] {
        w.line(file::kReport, tab(6), "VERTICE", tab(25), "M", tab(40), "P", tab(55), "Cv");
    });
    run.step(c + 1, [&] {
        w.line(file::kReport, tab(6), "_______", tab(25), "_", tab(40), "_", tab(55), "__");
    });
    run.step(c + 2, [&] { w.blank(file::kReport); });
    const int r = c + 3;
    run.loop(r, i_, 1, n(), [&] {
        const double i = i_;
        run.step(r + 1, [&] {
            w.part(
                file::kReport, tab(5), [&] { return stationName_[i]; }, tab(20));
        });
        run.step(r + 2, [&] { w.part(file::kReport, pic(stationM_[i], kCoordinate), tab(35)); });
        run.step(r + 3, [&] { w.part(file::kReport, pic(stationP_[i], kCoordinate), tab(50)); });
        run.step(r + 4, [&] { w.line(file::kReport, pic(compensatedHeight_[i], kCoordinate)); });
    });

    writeSignatureBlock(run, w, file::kReport, s_.signature, observerName_, calculatorName_,
                        reportDate_);
    run.step(s_.close, [&] { files_.closeAll(); });
}

}  // namespace

void computeTraverse(Session& session, bool reduced) {
    auto traverse =
        std::make_unique<Traverse>(session.run, session.files, session.reportDate, reduced);
    traverse->compute();
}

void runTraverse(Session& session) {
    dialogueScreen(session, kTraverseDialogue);
    computeTraverse(session, false);
}

void runReducedTraverse(Session& session) {
    dialogueScreen(session, kTraverseReducedDialogue);
    computeTraverse(session, true);
}

}  // namespace topo
