// Reads arbitrary bytes as an input file: number and text fields in turn, every error answered
// with Yes, until the end of the file raises 62. Every read that does not meet the end consumes
// at least one byte, so more reads than bytes means the reader stopped moving.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/files/field_reader.h"
#include "common/files/files.h"
#include "common/runtime/errors.h"
#include "common/runtime/runtime.h"

namespace {

class AnswerYes : public topo::Dialogs {
public:
    bool yesNo(std::string_view, std::string_view) override { return true; }
    void ok(std::string_view, std::string_view) override {}
};

std::string inputPath() {
    std::string pattern = (std::filesystem::temp_directory_path() / "topo-fuzz-XXXXXX").string();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) std::abort();
    close(fd);
    static std::string path;
    path = pattern;
    std::atexit([] { unlink(path.c_str()); });
    return pattern;
}

void checkNumber(double v) {
    if (!std::isfinite(v) || (v == 0 && std::signbit(v))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = inputPath();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    AnswerYes dialogs;
    topo::Runtime run(dialogs);
    topo::Files files(run);
    topo::FieldReader in(run, files);
    run.step(1, [&] { files.openForInput(path, 1); });
    if (!files.isOpen(1)) __builtin_trap();

    bool atEnd = false;
    std::string text;
    for (size_t reads = 0; !atEnd; ++reads) {
        if (reads > size + 1) __builtin_trap();
        run.step(2, [&] {
            switch (reads % 4) {
                case 0:
                    checkNumber(in.readNumber(topo::Precision::Double));
                    break;
                case 2: {
                    float count = 1;
                    in.read(count);
                    checkNumber(count);
                    break;
                }
                default:
                    in.read(text);
                    break;
            }
            atEnd = run.error() == topo::err::kInputPastEnd;
        });
    }
    return 0;
}
