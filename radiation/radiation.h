// Radiation: the M, P and N of every point sighted from stations of known coordinates, without
// (menu key 4) and with (menu key 5) reduction to the ellipsoid and the cartographic plane; key 5
// also writes the coordinate list. The station record is common/survey's; the dialogue, reading,
// writing and formulas are common services.
#pragma once

#include "common/session/computation.h"

namespace topo {

// Menu keys 4 and 5: the dispatch to each, its dialogue (input file and report; key 5 also the
// coordinate list) and computeRadiation without or with the reduction.
extern const Computation kRadiation;         ///< key 4
extern const Computation kReducedRadiation;  ///< key 5

// The computation after its dialogue, on the session's files already opened (1 input, 2 report,
// 3 coordinate list with the reduction).
void computeRadiation(Session& session, bool reduced);

}  // namespace topo
