// A run's pieces on dialogs of their own: for a test, dialogs answered from a script
// (ScriptedRun); for a fuzz target, its own. The dialogs are made before the run's pieces and go
// after them, and a reader names each as a member: b.dialogs, b.run, b.keys, b.files, b.session.
#pragma once

#include <string>
#include <utility>

#include "common/session/run_parts.h"
#include "scripted_dialogs.h"

namespace topo::testing {

// A base rather than a member, so that the dialogs are made before RunParts, the base after it.
template <class D>
struct OwnDialogs {
    D dialogs;
};

template <class D>
struct RunOn : OwnDialogs<D>, RunParts {
    explicit RunOn(std::string reportDate = {})
        : RunParts(OwnDialogs<D>::dialogs, std::move(reportDate)) {}
    using OwnDialogs<D>::dialogs;
};

using ScriptedRun = RunOn<ScriptedDialogs>;

}  // namespace topo::testing
