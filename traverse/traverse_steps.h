// The step numbers of the traverse, for each menu key: key 2 without reduction, key 3 with
// reduction to the ellipsoid and the cartographic plane. The computation and the report are
// written once and take every step number from the key's table, and so do the menu's dispatch
// and the dialogue screen.
#pragma once

#include "common/session/computation.h"

namespace topo {

// The step numbers of one key. A group of steps is named by its first step; the code adds to it
// the offset of every later step of the group, so that each line of the code carries its own
// step number. 0 where a key has no such step.
struct TraverseSteps {
    MenuDispatch dispatch;    ///< the menu key, the dispatch step that tests it and its target
    DialogueSteps dialogue;   ///< the dialogue screen, with pi and the earth radius inside it
    int pi;                   ///< pi, then the earth radius
    int readHead;             ///< the count and the title, the two vertices, station 1
    int readLoop;             ///< the middle stations: the name and back sighting, the forward
    int readLast;             ///< the last station, then the observer and the calculator
    int firstBearing;         ///< the bearing of the first side
    int firstWraps[2];        ///< its tests above 400: key 2 makes one, key 3 two
    int bearingLoop;          ///< the later sides: the bearing, two tests above 400, one below 0
    int closure;              ///< the angular closure error
    int foldAbove400[2];      ///< its tests above 400: key 2 makes one, key 3 two
    int foldAbove200;         ///< its test above 200
    int foldNegative;         ///< its test below 0 and beyond the fold limit
    double foldLimit;         ///< a negative closure error beyond it gets a full circle
    int correction;           ///< the angular correction per side
    int correctionLoop;       ///< the corrected bearings
    int zenith;               ///< the zenith readings to radians and the horizontal distances
    int sides;                ///< the side lengths and their sum
    int heights;              ///< the height differences and their sum
    int altimetric;           ///< the vertex difference, the closure, the correction per metre
    int compensated;          ///< the compensated heights
    int altimetricTolerance;  ///< the altimetric tolerance
    int ellipsoid;            ///< the sides reduced to the ellipsoid
    int start;                ///< station 1's M and P, the bearings to radians (key 3: and M, P)
    int plane;                ///< the sides reduced to the plane and their sum
    int incrementSums;        ///< the four sums of increments set to 0
    int increments;           ///< the increments in M and P and their sums
    int closures;             ///< the closures in M and P, linear, relative; the transit rule
    int toGrads;              ///< the zenith readings and the bearings back to grads
    int angularTolerance;     ///< the angular tolerance

    int header;           ///< the report header, five steps
    int vertices;         ///< the vertex block, twelve steps
    int observationHead;  ///< the observations' heads, station 1 and its forward row
    int observationLoop;  ///< the middle stations: back row, name, forward row
    int observationLast;  ///< the last station: back row, name, blanks
    int firstSideTable;   ///< the horizontal (key 3: ellipsoid) distances of the sides
    int planeSideTable;   ///< the plane distances of the sides
    int length;           ///< the traverse length
    int bearingTable;     ///< the compensated bearings
    int angular;          ///< the angular closure and its tolerance
    int angularBlanks;    ///< the two blank lines after them
    int heightTable;      ///< the height differences, the altimetric closure and tolerance, the
                          ///< closures in M and P
    int linear;           ///< the linear closure and its tolerance, worked out on the way
    int relativeLabel;    ///< the relative closure's label
    int relative;         ///< its value
    int relativeBlanks;   ///< the two blank lines after it
    int coordinateTable;  ///< the coordinates of the stations
    int signature;        ///< the signature block, seven steps
    int close;            ///< the files closed
};

// The step numbers of key 2 or, with reduced, key 3; every line gives key 2's number first.
constexpr TraverseSteps traverseSteps(bool reduced) {
    const auto key = [reduced](auto withoutReduction, auto withReduction) {
        return reduced ? withReduction : withoutReduction;
    };
    // clang-format off
    return {
        .dispatch =            {key("2", "3"), key(48, 49), key(149, 490)},
        .dialogue =            {key("                POLIGONAL SEM REDUCAO AO PLANO CARTOGRAFICO",
                                    "                POLIGONAL COM REDUCAO AO PLANO CARTOGRAFICO"),
                                key(166, 507), key(179, 515), key(182, 518), key(185, 521), false},
        .pi =                  key(177, 513),
        .readHead =            key(189, 526),
        .readLoop =            key(193, 530),
        .readLast =            key(197, 534),
        .firstBearing =        key(203, 539),
        .firstWraps =         {key(204, 540), key(0, 541)},
        .bearingLoop =         key(205, 542),
        .closure =             key(211, 548),
        .foldAbove400 =       {key(212, 549), key(0, 550)},
        .foldAbove200 =        key(212, 551),
        .foldNegative =        key(213, 552),
        .foldLimit =           key(380.0, 390.0),
        .correction =          key(215, 553),
        .correctionLoop =      key(218, 556),
        .zenith =              key(224, 562),
        .sides =               key(237, 575),
        .heights =             key(247, 585),
        .altimetric =          key(257, 595),
        .compensated =         key(263, 601),
        .altimetricTolerance = key(268, 606),
        .ellipsoid =           key(0,   610),
        .start =               key(276, 616),
        .plane =               key(0,   628),
        .incrementSums =       key(272, 636),
        .increments =          key(281, 640),
        .closures =            key(291, 650),
        .toGrads =             key(313, 672),
        .angularTolerance =    key(326, 685),

        .header =              key(330, 693),
        .vertices =            key(337, 700),
        .observationHead =     key(351, 714),
        .observationLoop =     key(365, 728),
        .observationLast =     key(383, 746),
        .firstSideTable =      key(396, 759),
        .planeSideTable =      key(0,   773),
        .length =              key(407, 786),
        .bearingTable =        key(415, 794),
        .angular =             key(426, 805),
        .angularBlanks =       key(431, 814),
        .heightTable =         key(436, 819),
        .linear =              key(0,   844),
        .relativeLabel =       key(460, 851),
        .relative =            key(461, 852),
        .relativeBlanks =      key(462, 854),
        .coordinateTable =     key(467, 859),
        .signature =           key(479, 871),
        .close =               key(487, 879),
    };
    // clang-format on
}

inline constexpr TraverseSteps kTraverseSteps = traverseSteps(false);        ///< key 2
inline constexpr TraverseSteps kReducedTraverseSteps = traverseSteps(true);  ///< key 3

}  // namespace topo
