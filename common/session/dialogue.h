// The dialogue screen with which every computation opens: the title, the prompts for the file
// names, then the opening of files 1, 2 (and 3), each under its own step number. Each
// computation gives its own title and step numbers (common/session/computation.h).
#pragma once

#include <string>
#include <string_view>

#include "common/session/session.h"

namespace topo {

// The title and the step numbers of one computation's dialogue: four runs of consecutive steps,
// each given by its first step.
struct DialogueSteps {
    std::string_view title;  ///< 59 characters, written on row 2
    int clear;            ///< the screen cleared in the menu's colours, blue on cyan, cleared again
    int rows;             ///< rows 1 to 3: a blank row, the title, a blank row
    int prompts;          ///< the names typed: input file, report (and coordinate list)
    int openings;         ///< files 1, 2 (and 3) opened, in the same order
    bool coordinateList;  ///< the third prompt and file 3
};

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
