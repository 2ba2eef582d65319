// Radiation: the M, P and N of every point sighted from stations of known coordinates, without
// (menu key 4) and with (menu key 5) reduction to the ellipsoid and the cartographic plane; key 5
// also writes the coordinate list. The station record is common/survey's; the dialogue, reading,
// writing and formulas are common services.
#pragma once

namespace topo {

struct Session;

// Menu keys 4 and 5, once the menu has landed on the computation's first step: the dialogue,
// then the computation up to the closing of the files; the caller goes on to the end of the run.
void runRadiation(Session& session);         ///< key 4
void runReducedRadiation(Session& session);  ///< key 5

// The computation after its dialogue, on the session's files already opened (1 input, 2 report,
// 3 coordinate list with the reduction).
void computeRadiation(Session& session, bool reduced);

}  // namespace topo
