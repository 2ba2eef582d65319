// The step numbers of the traverse, one table for each menu key: key 2 without reduction, key 3
// with reduction to the ellipsoid and the cartographic plane. The computation and the report are
// written once and take every step number from the key's table.
#pragma once

namespace topo {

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
// Key 2, without reduction.
inline constexpr TraverseSteps kTraverseSteps{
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

// Key 3, with reduction to the ellipsoid and the cartographic plane.
inline constexpr TraverseSteps kReducedTraverseSteps{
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

}  // namespace topo
