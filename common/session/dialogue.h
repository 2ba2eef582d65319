// The dialogue screen with which every computation opens: the title, the prompts for the file
// names, then the opening of files 1, 2 (and 3), each under its own step number. The steps of
// the computations themselves live with each computation.
#pragma once

#include <string>
#include <string_view>

#include "common/session/session.h"

namespace topo {

// The step numbers and title of one computation's dialogue.
struct DialogueSteps {
    std::string_view title;  ///< 59 characters, written on row 2
    int clear;               ///< clears the screen in the colours the menu left
    int colours;             ///< blue on cyan
    int clearAgain;          ///< the whole screen cyan
    int blankBefore;         ///< row 1 stays blank
    int titleStep;
    int blankAfter;       ///< row 3 stays blank
    int prompts[3];       ///< input file, report, coordinate list (0: no such prompt)
    int openings[3];      ///< files 1, 2 and 3 in the same order
    bool coordinateList;  ///< the third prompt and file 3
};

extern const DialogueSteps kOrientationDialogue;
extern const DialogueSteps kTraverseDialogue;
extern const DialogueSteps kTraverseReducedDialogue;
extern const DialogueSteps kRadiationDialogue;
extern const DialogueSteps kRadiationReducedDialogue;
extern const DialogueSteps kTacheometryDialogue;

// The names as typed, character for character (a quoted name without its quotes).
struct DialogueNames {
    std::u32string input, report, coordinates;
};

// The dialogue screen: runs the numbered steps of the dialogue; no file is opened before every name
// is typed. Opening errors are raised in their steps and shown by the error dialog there.
DialogueNames dialogueScreen(Session& s, const DialogueSteps& dialogue);

// The prompts, each followed by "? " on the screen.
inline constexpr std::string_view kInputPrompt = "     FICHEIRO DE ENTRADA";
inline constexpr std::string_view kReportPrompt = "     FICHEIRO DE SAIDA  ";
inline constexpr std::string_view kCoordinatesPrompt = "     FICHEIRO DE SAIDA (p/xyztxt)  ";

}  // namespace topo
