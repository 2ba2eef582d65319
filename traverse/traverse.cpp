// The traverse of keys 2 and 3: the reading of the input file and the computation, step by step,
// and the entry from the menu. The report is traverse_report.cpp's.
#include "traverse/traverse.h"

#include <cmath>
#include <memory>

#include "common/session/session.h"
#include "common/survey/survey.h"
#include "traverse/traverse_computation.h"

namespace topo {

namespace {

constexpr float kBothDirections = 2;  ///< side weight of a side measured both ways
constexpr float kOneDirection = 1;    ///< side weight when one horizontal distance is 0
constexpr double kAltimetricToleranceFactor = 0.03;  ///< metres per square root of a side count
constexpr double kAngularToleranceFactor = 1.5;      ///< over the mean side length

}  // namespace

void Traverse::readSighting(SightingTables& t, double i) {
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
    const auto horizontal = [&](StationTable& target, SightingTables& from, double i) {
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
    const auto heightDifference = [&](SightingTables& t, double at, double i) {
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
    run.step(k + 6, [&] { relativeClosure_ = traverseLength() / linearClosure_; });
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
    run.step(s_.angularTolerance, [&] {
        angularTolerance_ =
            (squareRoot(run_, n) * kAngularToleranceFactor) / (traverseLength() / sides());
    });
}

void computeTraverse(Session& session, bool reduced) {
    auto traverse = std::make_unique<Traverse>(session, reduced);
    traverse->compute();
}

// The dispatch and the dialogue are the key's, from its table of steps; pi and the earth radius,
// which stand inside the dialogue's steps, are computeTraverse's first steps.
constinit const Computation kTraverse{kTraverseSteps.dispatch, kTraverseSteps.dialogue,
                                      [](Session& session) { computeTraverse(session, false); }};
constinit const Computation kReducedTraverse{
    kReducedTraverseSteps.dispatch, kReducedTraverseSteps.dialogue,
    [](Session& session) { computeTraverse(session, true); }};

}  // namespace topo
