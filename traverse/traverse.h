// Traverse: a run of stations between two known vertices, without (menu key 2) and with (menu
// key 3) reduction to the ellipsoid and the cartographic plane: bearing transfer and angular
// closure, side lengths, height differences, transit-rule coordinates, closures beside their
// tolerances, and the report. The dialogue, reading, writing and formulas are common services.
#pragma once

#include <string>

#include "common/files/files.h"
#include "common/runtime/runtime.h"

namespace topo {

struct Session;

// One fixed end of a traverse: plane coordinates, height, and the orientation constant of its
// horizontal circle (grads).
struct KnownVertex {
    double m = 0;
    double p = 0;
    double n = 0;
    double r0 = 0;
};

// Menu keys 2 (reduced = false) and 3 (reduced = true), after the dialogue: files 1 (input) and
// 2 (report) are already opened. Sets the program's pi and earth radius (steps 177-178 or
// 513-514, which stand inside the dialogue and touch nothing of it), reads the whole input file,
// computes, writes the whole report and closes the files; the caller goes on to the end of the
// run. Errors go through the runtime's error dialog; the computation always runs to its end.
void computeTraverse(Runtime& run, Files& files, const std::string& reportDate, bool reduced);

// Menu keys 2 and 3, once the menu has landed on the first step: the dialogue, then the
// computation; the caller goes on to the end of the run.
void runTraverse(Session& session, bool reduced);

}  // namespace topo
