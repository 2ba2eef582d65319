// The six computations of the menu, in menu order (keys 1 to 6), each as it describes itself
// beside its own code. The menu's dispatch tests the keys in this order and runs the dialogue and
// the entry of the one that matches; the tests read the same list. Key 0, straight to the end of
// the run, is the menu's own.
#pragma once

#include "common/session/computation.h"
#include "orientation/orientation.h"  // key 1
#include "radiation/radiation.h"      // keys 4 and 5
#include "tacheometry/tacheometry.h"  // key 6
#include "traverse/traverse.h"        // keys 2 and 3

namespace topo {

inline constexpr const Computation* kComputations[] = {
    &kOrientation, &kTraverse, &kReducedTraverse, &kRadiation, &kReducedRadiation, &kTacheometry,
};

}  // namespace topo
