// Traverse: a run of stations between two known vertices, without (menu key 2) and with (menu
// key 3) reduction to the ellipsoid and the cartographic plane: bearing transfer and angular
// closure, side lengths, height differences, transit-rule coordinates, closures beside their
// tolerances, and the report. The dialogue, reading, writing and formulas are common services.
#pragma once

#include "common/session/computation.h"

namespace topo {

// One fixed end of a traverse: plane coordinates, height, and the orientation constant of its
// horizontal circle (grads).
struct KnownVertex {
    double m = 0;
    double p = 0;
    double n = 0;
    double r0 = 0;
};

// Menu keys 2 and 3: the dispatch to each, its dialogue (input file and report) and
// computeTraverse without or with the reduction.
extern const Computation kTraverse;         ///< key 2
extern const Computation kReducedTraverse;  ///< key 3

// The computation after its dialogue, on the session's files already opened (1 input, 2 report).
// Sets the program's pi and earth radius (steps 177-178 or 513-514, which stand inside the
// dialogue and touch nothing of it), reads the whole input file, computes, writes the whole
// report and closes the files. An error raised in a step is shown by the runtime's error dialog
// when the step ends: after Yes the computation goes on with the next step, after No the run
// stops there.
void computeTraverse(Session& session, bool reduced);

}  // namespace topo
