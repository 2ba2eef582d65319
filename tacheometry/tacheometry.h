// Classic tacheometry (menu key 6): the M, P and N of every point sighted from stations of known
// coordinates, from the upper and lower stadia readings on a staff or, by option, from measured
// slope distances. The station record and its report block are shared with the radiation
// (common/survey/radiation_station.h); the dialogue, the screen, reading, writing, templates and
// survey formulas are common services.
#pragma once

#include "common/session/computation.h"

namespace topo {

// Menu key 6: the dispatch to it, its dialogue (input file and report) and computeTacheometry;
// the end of the run closes the files.
extern const Computation kTacheometry;

// The computation after its dialogue, on the session's files already opened (1 input, 2 report).
// Three option codes open the input file; each is matched only as the whole field, in either case:
//   vertical angles  "V"/"v" elevation above the horizon, "N"/"n" nadir, anything else zenith
//   circle position  "I"/"i" inverse, anything else direct
//   point records    "D"/"d" slope distance and target height (distance mode), anything else
//                    upper and lower stadia readings (stadia mode)
// Writes the report header, then for each station its block and a point table, one row per
// point as soon as the point is read and computed, then the signature block. In distance mode
// the screen is cleared once for every station; nothing else reaches the screen. The files are
// left open for the end of the run to close.
void computeTacheometry(Session& session);

}  // namespace topo
