// Round orientation (menu key 1): at every station, the bearing to each known target from the
// coordinates, the orientation R0 of each horizontal circle reading, and the station's mean R0.
// The dialogue, the opening of the files, reading, writing and templates are common services.
#pragma once

#include "common/session/computation.h"

namespace topo {

// Menu key 1: the dispatch to it, its dialogue (input file and report) and computeOrientation.
extern const Computation kOrientation;

// The computation after its dialogue, on the session's files already opened (1 input, 2 report):
// reads, computes and writes one station after another, then the signature block, and closes
// the files.
void computeOrientation(Session& session);

}  // namespace topo
