// What a run hands to the menu and to every computation: the step runtime, the console, the
// numbered files and the report date. Owns nothing: RunParts (run_parts.h) owns each part.
#pragma once

#include <string>

#include "common/files/files.h"
#include "common/platform/console.h"
#include "common/runtime/runtime.h"

namespace topo {

struct Session {
    Runtime& run;
    Console& console;
    Files& files;
    std::string reportDate;  ///< day-month-year, made once at start by the menu
};

}  // namespace topo
