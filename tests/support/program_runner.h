// Runs the whole program in-process (menu, dispatch, computation, end of run) on a scripted
// console: keys in, dialogs answered from a script, the screen and the boxes out.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/console.h"
#include "scripted_dialogs.h"

namespace topo::testing {

// The local date the runs see: 7 March 2021, so the report date is "07-03-2021".
inline constexpr std::string_view kTestDateText = "03-07-2021";
inline constexpr std::string_view kTestReportDate = "07-03-2021";

// A key without a character inside a key script: byte 0, then the scan code.
inline std::string extendedKey(unsigned char scan) {
    return std::string{'\0', char(scan)};
}

struct ProgramRun {
    ScreenState screen;               ///< the screen as the run left it
    std::vector<ShownBox> boxes;      ///< every box shown, in order
    std::vector<std::string> errors;  ///< the error dialogs as "53@85"
    std::string reportDate;

    // Row r (from 1): its 80 codes, or with the trailing blanks dropped.
    std::string row(int r) const { return screen.text(r); }
    std::string trimmed(int r) const;
    // Whether the run reached the end of run's "Press any key to continue".
    bool endOfRun() const;
};

// Runs the program with the keys of keys (read as standard input is: UTF-8, a line end one
// Enter; byte 0 plus a scan code is a key without a character). The keys are fed without loss,
// waiting for room in the type-ahead buffer; when they run out and the program waits for a key, the
// run ends as when its terminal closes. answers: the Yes/No boxes in order (Yes once they run out).
// dateText: the local date text the run reads (nothing: the platform gives no date).
ProgramRun runProgram(std::string_view keys, std::deque<bool> answers = {},
                      std::optional<std::string> dateText = std::string(kTestDateText));

}  // namespace topo::testing
