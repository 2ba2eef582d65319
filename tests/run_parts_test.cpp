// A run as RunParts wires it: what a report holds on the disk while a box is up.
#include "common/session/run_parts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/files/report_writer.h"
#include "support/scripted_run.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::readAll;
using testing::RunOn;
using testing::TempDir;

// Dialogs that read the report and the list from the disk as each box shows.
struct FilesAtEachBox : Dialogs {
    std::string report;
    std::string list;
    std::vector<std::string> seen;  ///< the report, then the list, for each box

    bool yesNo(std::string_view, std::string_view) override {
        look();
        return true;
    }
    void ok(std::string_view, std::string_view) override { look(); }
    void look() {
        seen.push_back(readAll(report));
        seen.push_back(readAll(list));
    }
};

// Every report is flushed before any box, the error dialog and the critical error's box alike,
// so that while a box is up the report on the disk holds every line written before it.
TEST(RunPartsTest, EveryOutputIsOnTheDiskBeforeABox) {
    const struct {
        const char* box;
        void (*raise)(Runtime&);
    } cases[] = {
        {"the error dialog", [](Runtime& run) { run.raise(62); }},
        {"the critical error's box", [](Runtime& run) { run.outOfMemory(); }},
    };
    for (const auto& c : cases) {
        TempDir dir;
        RunOn<FilesAtEachBox> parts;
        parts.dialogs.report = dir / "rel.txt";
        parts.dialogs.list = dir / "xyz.txt";
        parts.files.openForOutput(parts.dialogs.report, file::kReport);
        parts.files.openForOutput(parts.dialogs.list, file::kCoordinateList);
        ReportWriter w{parts.run, parts.files};
        try {
            parts.run.step(1, [&] {
                w.line(file::kReport, "ESTACAO 1");
                w.line(file::kCoordinateList, "1,2,3");
                c.raise(parts.run);
            });
        } catch (const RunStopped&) {
            // The critical error ends the run after its box.
        }
        EXPECT_EQ(parts.dialogs.seen, (std::vector<std::string>{"ESTACAO 1\r\n", "1,2,3\r\n"}))
            << c.box;
    }
}

}  // namespace
}  // namespace topo
