// The six computations of the menu, each entered the same way: run*(Session&) once the dispatch
// has landed on the computation's first step. Each runs its dialogue screen and its steps and
// returns after its last step; the caller goes on to step 1257 and the end of run.
#pragma once

#include "common/session/session.h"
#include "orientation/orientation.h"  // key 1: runOrientation
#include "radiation/radiation.h"      // keys 4 and 5: runRadiation, runReducedRadiation
#include "tacheometry/tacheometry.h"  // key 6: runTacheometry
#include "traverse/traverse.h"        // keys 2 and 3: runTraverse, runReducedTraverse
