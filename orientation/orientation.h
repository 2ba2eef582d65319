// Round orientation (menu key 1): at every station, the bearing to each known target from the
// coordinates, the orientation R0 of each horizontal circle reading, and the station's mean R0.
// The dialogue, the opening of the files, reading, writing and templates are common services.
#pragma once

namespace topo {

struct Session;

// Menu key 1, once the menu has landed on the computation's first step: the dialogue, then the
// computation up to the closing of the files; the caller goes on to the end of the run.
void runOrientation(Session& session);

// The computation after its dialogue, on the session's files already opened (1 input, 2 report):
// reads, computes and writes one station after another, then the signature block, and closes
// the files.
void computeOrientation(Session& session);

}  // namespace topo
