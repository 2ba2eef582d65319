// What the whole-run fuzz targets share: a computation run on arbitrary bytes as its input file,
// every error answered Yes up to a budget (counts far beyond the input keep raising errors, one
// dialog after another), then No; and the check that a run ending by itself wrote its whole
// signature block last.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "common/runtime/runtime.h"
#include "tests/support/scripted_run.h"

namespace topo::fuzz {

inline constexpr int kDialogBudget = 2000;  ///< Yes answers before the run is ended with No
inline constexpr const char* kDate = "14-12-2026";

class AnswerYesForAWhile : public Dialogs {
public:
    bool yesNo(std::string_view, std::string_view) override { return ++shown_ <= kDialogBudget; }
    void ok(std::string_view, std::string_view) override {}

private:
    int shown_ = 0;
};

inline std::string tempPath() {
    std::string pattern = (std::filesystem::temp_directory_path() / "topo-fuzz-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    return pattern;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of one fuzz process, made once and reused by every input.
struct Paths {
    std::string input = tempPath();
    std::string report = tempPath();
    std::string list = tempPath();
    ~Paths() {
        unlink(input.c_str());
        unlink(report.c_str());
        unlink(list.c_str());
    }
};

// A run's surroundings: its parts, with a console nobody sees, on dialogs answered Yes for a
// while.
using Bench = testing::RunOn<AnswerYesForAWhile>;

struct WholeRun {
    bool stopped = false;  ///< ended by No once the dialog budget ran out
    std::string report;
    std::string list;
};

// Writes the bytes as the input file, opens it as file 1, the report as file 2 and, with
// coordinateList, the list as file 3, then runs compute; after a run that ends by itself,
// afterRun looks at the bench before the files are closed.
inline WholeRun runOnBytes(const uint8_t* data, size_t size, bool coordinateList,
                           const std::function<void(Bench&)>& compute,
                           const std::function<void(Bench&)>& afterRun = {}) {
    static const Paths paths;
    {
        std::ofstream out(paths.input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    WholeRun result;
    {
        Bench b(kDate);
        b.files.openForInput(paths.input, 1);
        b.files.openForOutput(paths.report, 2);
        if (coordinateList) b.files.openForOutput(paths.list, 3);
        if (!b.files.isOpen(1) || !b.files.isOpen(2)) __builtin_trap();
        try {
            compute(b);
            if (afterRun) afterRun(b);
        } catch (const RunStopped&) {
            result.stopped = true;
        }
        b.files.closeAll();
    }
    if (!result.stopped) {
        result.report = readFile(paths.report);
        if (coordinateList) result.list = readFile(paths.list);
    }
    return result;
}

// Traps unless the report ends with the signature block's last line.
inline void expectSignedReport(const std::string& report) {
    const std::string last = std::string(44, ' ') + "TAVO:" + kDate + "\r\n";
    if (report.size() < last.size() ||
        report.compare(report.size() - last.size(), last.size(), last) != 0)
        __builtin_trap();
}

}  // namespace topo::fuzz
