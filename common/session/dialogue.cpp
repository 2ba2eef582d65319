/*
 * Runs one computation's dialogue screen as numbered steps taken from its DialogueSteps: clearing
 * in the menu's colours, the three title rows, the name prompts and the openings, each run of
 * steps counting up from its own first number. All names are collected before any file is opened,
 * and the typed names are returned.
 */
#include "common/session/dialogue.h"

namespace topo {

DialogueNames dialogueScreen(Session& s, const DialogueSteps& dialogue) {
    Runtime& run = s.run;
    Console& console = s.console;
    DialogueNames names;
    const int c = dialogue.clear;
    run.step(c, [&] { console.clearScreen(); });
    run.step(c + 1, [&] { console.setColours(colour::kBlue, colour::kCyan); });
    run.step(c + 2, [&] { console.clearScreen(); });
    const int r = dialogue.rows;
    run.step(r, [&] { console.screenWrite("", {.lineEnd = true}); });
    run.step(r + 1,
             [&] { console.screenWrite(dialogue.title, {.lineEnd = true, .fitFirst = true}); });
    run.step(r + 2, [&] { console.screenWrite("", {.lineEnd = true}); });
    const int p = dialogue.prompts;
    run.step(p, [&] { names.input = console.keyboardLineInput(kInputPrompt); });
    run.step(p + 1, [&] { names.report = console.keyboardLineInput(kReportPrompt); });
    // Without a coordinate list, steps p + 2 and o + 2 are not run at all, so for example p = 40
    // gives only steps 40 and 41.
    if (dialogue.coordinateList) {
        run.step(p + 2, [&] { names.coordinates = console.keyboardLineInput(kCoordinatesPrompt); });
    }
    // Each file is opened under exactly the characters typed, in the system's encoding.
    const int o = dialogue.openings;
    run.step(o, [&] { s.files.openForInput(systemName(names.input), file::kInput); });
    run.step(o + 1, [&] { s.files.openForOutput(systemName(names.report), file::kReport); });
    if (dialogue.coordinateList) {
        run.step(o + 2, [&] {
            s.files.openForOutput(systemName(names.coordinates), file::kCoordinateList);
        });
    }
    return names;
}

}  // namespace topo
