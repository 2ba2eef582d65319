#include "common/session/dialogue.h"

namespace topo {

// clang-format off
const DialogueSteps kOrientationDialogue{
    "                           ORIENTACAO DE GIRO              ",
    58, 59, 60, 62, 63, 64, {82, 83, 0}, {85, 86, 0}, false};
const DialogueSteps kTraverseDialogue{
    "                POLIGONAL SEM REDUCAO AO PLANO CARTOGRAFICO",
    166, 167, 168, 179, 180, 181, {182, 183, 0}, {185, 186, 0}, false};
const DialogueSteps kTraverseReducedDialogue{
    "                POLIGONAL COM REDUCAO AO PLANO CARTOGRAFICO",
    507, 508, 509, 515, 516, 517, {518, 519, 0}, {521, 522, 0}, false};
const DialogueSteps kRadiationDialogue{
    "        IRRADIACAO SEM REDUCAO AO PLANO CARTOGRAFICO       ",
    885, 886, 887, 889, 890, 891, {903, 904, 0}, {906, 907, 0}, false};
const DialogueSteps kRadiationReducedDialogue{
    "        IRRADIACAO COM REDUCAO AO PLANO CARTOGRAFICO       ",
    990, 991, 992, 994, 995, 996, {1008, 1009, 1010}, {1012, 1013, 1014}, true};
const DialogueSteps kTacheometryDialogue{
    "                                CLASSICO                   ",
    1122, 1123, 1124, 1126, 1127, 1128, {1150, 1151, 0}, {1153, 1154, 0}, false};
// clang-format on

DialogueNames dialogueScreen(Session& s, const DialogueSteps& dialogue) {
    Runtime& run = s.run;
    Console& console = s.console;
    DialogueNames names;
    run.step(dialogue.clear, [&] { console.clearScreen(); });
    run.step(dialogue.colours, [&] { console.setColours(colour::kBlue, colour::kCyan); });
    run.step(dialogue.clearAgain, [&] { console.clearScreen(); });
    run.step(dialogue.blankBefore, [&] { console.screenWrite("", {.lineEnd = true}); });
    run.step(dialogue.titleStep,
             [&] { console.screenWrite(dialogue.title, {.lineEnd = true, .fitFirst = true}); });
    run.step(dialogue.blankAfter, [&] { console.screenWrite("", {.lineEnd = true}); });
    run.step(dialogue.prompts[0], [&] { names.input = console.keyboardLineInput(kInputPrompt); });
    run.step(dialogue.prompts[1], [&] { names.report = console.keyboardLineInput(kReportPrompt); });
    if (dialogue.coordinateList) {
        run.step(dialogue.prompts[2],
                 [&] { names.coordinates = console.keyboardLineInput(kCoordinatesPrompt); });
    }
    // Each file is opened under exactly the characters typed, in the system's encoding.
    run.step(dialogue.openings[0],
             [&] { s.files.openForInput(systemName(names.input), file::kInput); });
    run.step(dialogue.openings[1],
             [&] { s.files.openForOutput(systemName(names.report), file::kReport); });
    if (dialogue.coordinateList) {
        run.step(dialogue.openings[2], [&] {
            s.files.openForOutput(systemName(names.coordinates), file::kCoordinateList);
        });
    }
    return names;
}

}  // namespace topo
