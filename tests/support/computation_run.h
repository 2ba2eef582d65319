// Runs a computation after its dialogue on an input file of given bytes, with its files opened
// directly, and gives back what it wrote, the error dialogs it showed and whether it left its
// files open; helpers for reading reports and fixtures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/files/files.h"
#include "common/session/session.h"
#include "scripted_run.h"
#include "temp_dir.h"

namespace topo::testing {

struct ComputationRun {
    std::string report;               ///< file 2
    std::string coordinates;          ///< file 3, when it was opened
    std::vector<std::string> errors;  ///< "number@step", in the order the dialogs showed them
    bool filesLeftOpen = false;       ///< the input and the report were open after the last step
};

// Opens the input as file 1, a report as file 2 and, with coordinateList, a list as file 3,
// then runs compute on a session with that report date; every dialog is answered Yes.
inline ComputationRun runOnInput(const std::string& input,
                                 const std::function<void(Session&)>& compute,
                                 const std::string& reportDate, bool coordinateList = false) {
    TempDir dir;
    ScriptedRun t(reportDate);
    t.files.openForInput(dir.write("in.txt", input), file::kInput);
    t.files.openForOutput(dir / "rel.txt", file::kReport);
    if (coordinateList) t.files.openForOutput(dir / "xyz.txt", file::kCoordinateList);
    compute(t.session);
    const bool filesLeftOpen = t.files.isOpen(file::kInput) && t.files.isOpen(file::kReport);
    t.files.closeAll();
    return {readAll(dir / "rel.txt"), coordinateList ? readAll(dir / "xyz.txt") : "",
            t.dialogs.errors(), filesLeftOpen};
}

// The bytes of a fixture, by its path under tests/fixtures.
inline std::string fixture(const std::string& path) {
    return readAll(std::string(TOPO_FIXTURES) + "/" + path);
}

// The lines of a report, without their CR LF; a last line without one is kept.
inline std::vector<std::string> reportLines(const std::string& report) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = report.find("\r\n", start)) != std::string::npos; start = end + 2) {
        out.push_back(report.substr(start, end - start));
    }
    if (start < report.size()) out.push_back(report.substr(start));
    return out;
}

// The five opening lines of every report, as written out by hand.
inline std::string reportHeader(const std::string& title) {
    return "                         Topografia \r\n"
           "\r\n"
           "            Levantamento de:              " +
           title + "\r\n\r\n\r\n";
}

// The seven closing lines of every report, as written out by hand.
inline std::string signatureBlock(const std::string& observer, const std::string& calculator,
                                  const std::string& date) {
    return "\r\n\r\n         Observado por:" + observer +
           "\r\n\r\n         Calculado por:" + calculator + "\r\n\r\n" + std::string(44, ' ') +
           "TAVO:" + date + "\r\n";
}

}  // namespace topo::testing
