// Dialogs answered from a script, recording what each box showed, and a runtime on them that
// tells the error a step raised.
#pragma once

#include <deque>
#include <new>
#include <string>
#include <vector>

#include "common/runtime/runtime.h"

namespace topo::testing {

struct ShownBox {
    std::string caption;
    std::string text;
};

class ScriptedDialogs : public Dialogs {
public:
    // Answers for the Yes/No boxes in order; Yes once the script runs out.
    std::deque<bool> answers;
    std::vector<ShownBox> shown;
    // The box with OK finds no memory to be put up: ok() throws std::bad_alloc.
    bool okWithoutMemory = false;

    bool yesNo(std::string_view caption, std::string_view text) override {
        shown.push_back({std::string(caption), std::string(text)});
        if (answers.empty()) return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void ok(std::string_view caption, std::string_view text) override {
        if (okWithoutMemory) throw std::bad_alloc();
        shown.push_back({std::string(caption), std::string(text)});
    }

    // The error numbers and step numbers of the error dialogs, as "53@85".
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const ShownBox& b : shown) {
            const auto hash = b.caption.find('#');
            const auto line = b.text.find("Line: ");
            const auto end = b.text.find(' ', line + 6);
            if (hash == std::string::npos || line == std::string::npos) continue;
            out.push_back(b.caption.substr(hash + 1) + "@" +
                          b.text.substr(line + 6, end - line - 6));
        }
        return out;
    }
};

// A runtime on scripted dialogs, for a test of a service that raises errors in its steps.
struct ScriptedRuntime {
    ScriptedDialogs dialogs;
    Runtime run{dialogs};

    // The error that one step raised, 0 when none.
    template <class Action>
    int errorOf(Action&& action) {
        const size_t before = dialogs.shown.size();
        run.step(1, action);
        if (dialogs.shown.size() == before) return 0;
        const std::string& caption = dialogs.shown.back().caption;
        return std::stoi(caption.substr(caption.find('#') + 1));
    }
};

}  // namespace topo::testing
