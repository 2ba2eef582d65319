// Runs the classic tacheometry on arbitrary bytes as its input file, every error answered Yes up
// to a budget (counts far beyond the input keep raising errors, one dialog after another), then
// No. A run that ends by itself must have written the whole signature block last and left both
// files open for the end of the run.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/console.h"
#include "common/files.h"
#include "common/runtime.h"
#include "common/session.h"
#include "tacheometry/tacheometry.h"

namespace {

constexpr int kDialogBudget = 2000;  ///< Yes answers before the run is ended with No
constexpr const char* kDate = "14-12-2026";

class AnswerYesForAWhile : public topo::Dialogs {
  public:
    bool yesNo(std::string_view, std::string_view) override { return ++shown_ <= kDialogBudget; }
    void ok(std::string_view, std::string_view) override {}

  private:
    int shown_ = 0;
};

std::string tempPath() {
    std::string pattern = (std::filesystem::temp_directory_path() / "topo-fuzz-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    return pattern;
}

struct Paths {
    std::string input = tempPath();
    std::string report = tempPath();
    ~Paths() {
        unlink(input.c_str());
        unlink(report.c_str());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Paths paths;
    {
        std::ofstream out(paths.input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    bool stopped = false;
    {
        AnswerYesForAWhile dialogs;
        topo::Runtime run(dialogs);
        topo::TypeAheadBuffer keys;
        topo::Console console(run, keys);
        topo::Files files(run);
        topo::Session session{run, console, files, kDate};
        run.step(1153, [&] { files.openForInput(paths.input, 1); });
        run.step(1154, [&] { files.openForOutput(paths.report, 2); });
        if (!files.isOpen(1) || !files.isOpen(2)) __builtin_trap();
        try {
            topo::computeTacheometry(session);
        } catch (const topo::RunStopped&) {
            stopped = true;
        }
        if (!stopped && !(files.isOpen(1) && files.isOpen(2))) __builtin_trap();
        files.closeAll();
    }
    if (stopped) return 0;

    std::ifstream in(paths.report, std::ios::binary);
    const std::string report{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string last = std::string(44, ' ') + "TAVO:" + kDate + "\r\n";
    if (report.size() < last.size() ||
        report.compare(report.size() - last.size(), last.size(), last) != 0)
        __builtin_trap();
    return 0;
}
