// One run's pieces, owned and wired together: the runtime on the caller's dialogs, the
// type-ahead keys, the console, the numbered files and the session that hands them to the menu and
// to every computation, with every report flushed before any box. Owns no thread and no platform:
// the dialogs, what draws the console or feeds the keys, and the threads are the caller's.
#pragma once

#include <string>
#include <utility>

#include "common/files/files.h"
#include "common/platform/console.h"
#include "common/runtime/runtime.h"
#include "common/session/session.h"

namespace topo {

struct RunParts {
    // reportDate: none for a whole run, whose menu makes it; a computation run on its own is
    // given one.
    explicit RunParts(Dialogs& dialogs, std::string reportDate = {})
        : run(dialogs), session{run, console, files, std::move(reportDate)} {
        run.setBeforeDialog([this] { files.flushAll(); });
    }
    RunParts(const RunParts&) = delete;
    RunParts& operator=(const RunParts&) = delete;

    Runtime run;
    TypeAheadBuffer keys;
    Console console{run, keys};
    Files files{run};
    Session session;
};

}  // namespace topo
