// How a computation of the menu describes itself, once, beside its own code: the menu key that
// starts it and the dispatch step that tests for it, its dialogue screen and its entry. Names no
// computation: each computation's folder holds its own description, and app/ lists the six in
// menu order for the menu, the dialogue screen and the tests.
#pragma once

#include <string_view>

#include "common/session/dialogue.h"
#include "common/session/session.h"

namespace topo {

// One conditional step of the menu's dispatch: it compares the whole menu key with key and,
// when they are equal, jumps to the first step of its target.
struct MenuDispatch {
    std::string_view key;  ///< one character
    int test;              ///< the conditional step
    int target;            ///< the first step of its target
};

struct Computation {
    MenuDispatch dispatch;
    DialogueSteps dialogue;  ///< the dialogue screen it opens with, after the dispatch lands
    // Its steps after the dialogue, on the files the dialogue opened, up to its last step; the
    // caller goes on to the end of the run.
    void (*compute)(Session&);
};

}  // namespace topo
