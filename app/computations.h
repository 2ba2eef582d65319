// One entry per computation of the menu. The dispatch has already landed on the computation's
// first step; each runs its dialogue screen and its steps and returns after its last step, and
// the caller goes on to step 1257 and the end of run.
#pragma once

#include "common/session/session.h"
#include "orientation/orientation.h"  // key 1: runOrientation
#include "radiation/radiation.h"      // keys 4 and 5: runRadiation
#include "tacheometry/tacheometry.h"  // key 6: runTacheometry
#include "traverse/traverse.h"        // keys 2 and 3: runTraverse
