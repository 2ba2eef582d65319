// The users' material run through the real program: every field job in examples/ gives its
// checked report, the first-run tour of the README works with names relative to the program's
// folder, and PROG.TXT stands beside the program with examples that run clean.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/computation_run.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

namespace fs = std::filesystem;
using testing::ChildExit;
using testing::readAll;
using testing::runChild;
using testing::TempDir;

const fs::path kProgram = TOPO_PROGRAM;
const fs::path kSource = TOPO_SOURCE;

// A report split before its last line, the date line of the signature block, which must read
// 44 blanks, "TAVO:" and a date; the date is the day of the run, so only its shape is checked.
struct DatedReport {
    std::string body, date;
};

DatedReport splitDate(const std::string& report) {
    static const std::regex kDateLine(" {44}TAVO:([0-9]{2}-[0-9]{2}-[0-9]{4})\r\n");
    const size_t last = report.rfind("\r\n", report.size() < 2 ? 0 : report.size() - 3);
    const size_t start = last == std::string::npos ? 0 : last + 2;
    std::smatch m;
    const std::string line = report.substr(start);
    if (!std::regex_match(line, m, kDateLine)) return {report, ""};
    return {report.substr(0, start), m[1]};
}

// Runs key on the given names (file names, then the end of run's key) and checks the run ends
// cleanly: exit code 0 and no error box on standard error.
void runClean(char key, const std::vector<std::string>& names, const std::string& what) {
    std::string keys(1, key);
    for (const std::string& name : names) keys += name + "\n";
    const ChildExit r = runChild(kProgram, keys + "\n");
    EXPECT_TRUE(r.exited) << what;
    EXPECT_EQ(r.code, 0) << what;
    EXPECT_EQ(r.err, "") << what;  // an error dialog would have written its box here
}

void expectReport(const std::string& report, const std::string& checked, const std::string& what) {
    const DatedReport got = splitDate(report), want = splitDate(checked);
    EXPECT_NE(got.date, "") << what << ": no date line at the end";
    EXPECT_NE(want.date, "") << what << ": the checked file has no date line";
    EXPECT_EQ(got.body, want.body) << what;
}

const struct Example {
    char key;
    const char* name;  // examples/<name>.txt, <name>-relatorio.txt (and -coordenadas.txt)
} kExamples[] = {
    {'1', "1-orientacao"},
    {'2', "2-poligonal"},
    {'3', "3-poligonal-reduzida"},
    {'4', "4-irradiacao"},
    {'5', "5-irradiacao-reduzida"},
    {'6', "6-taqueometria-estadia"},  // its first option code is V: elevation angles
    {'6', "6-taqueometria-distancias"},
};

// Runs the example's key on the input file and checks the report (and the coordinate list)
// against the example's.
void expectExampleReport(const Example& c, const std::string& input, const std::string& what) {
    const std::string example = (kSource / "examples" / c.name).string();
    TempDir dir;
    std::vector<std::string> names = {input, dir / "relatorio.txt"};
    if (c.key == '5') names.push_back(dir / "coordenadas.txt");
    runClean(c.key, names, what);
    expectReport(readAll(dir / "relatorio.txt"), readAll(example + "-relatorio.txt"), what);
    if (c.key == '5') {
        EXPECT_EQ(readAll(dir / "coordenadas.txt"), readAll(example + "-coordenadas.txt")) << what;
    }
}

TEST(ExamplesTest, EveryFieldJobGivesItsCheckedReport) {
    for (const Example& c : kExamples) {
        expectExampleReport(c, (kSource / "examples" / c.name).string() + ".txt", c.name);
    }
}

// Saved as "UTF-8 with BOM": the three bytes EF BB BF in front change nothing, on every key.
TEST(ExamplesTest, AByteOrderMarkInFrontGivesTheSameReports) {
    for (const Example& c : kExamples) {
        TempDir dir;
        const std::string input =
            dir.write("com-bom.txt",
                      "\xEF\xBB\xBF" + readAll((kSource / "examples" / c.name).string() + ".txt"));
        expectExampleReport(c, input, std::string(c.name) + " with a byte order mark");
    }
}

// AddressSanitizer's shadow memory takes far more address space than any limit below allows.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Memory that runs short never aborts a run. In an address space of a few megabytes each run
// gives its checked report, or ends with status 1 and the critical error on standard error,
// there naming its report when it had begun it; never a signal (an abort is status 134).
TEST(ExamplesTest, InLittleMemoryARunGivesItsReportOrTheCriticalError) {
    if (kAddressSanitizer) {
        GTEST_SKIP() << "built with AddressSanitizer, whose shadow memory fits no address-space "
                        "limit: the limits are tried in the builds without it";
    }
    constexpr size_t kMegabyte = 1024 * 1024;
    struct Limit {
        size_t bytes;
        bool mayNotLoad;  ///< so little that the system may not even load the program
    };
    std::vector<Limit> limits;
    for (const size_t megabytes : {8, 12, 16, 20, 22})
        limits.push_back({megabytes * kMegabyte, false});
    // Below 8 MB, in steps of 128 KB: where memory runs short at start-up or during the run.
    for (size_t bytes = 6 * kMegabyte; bytes < 8 * kMegabyte; bytes += kMegabyte / 8) {
        limits.push_back({bytes, true});
    }
    const std::string critical = "Critical Error #1\nOut of memory\n";
    for (const Limit& limit : limits) {
        for (const Example& c : kExamples) {
            if (c.key != '1' && c.key != '4' && std::string(c.name) != "6-taqueometria-estadia") {
                continue;
            }
            const std::string what =
                std::string(c.name) + " in " + std::to_string(limit.bytes / 1024) + " KB";
            const std::string example = (kSource / "examples" / c.name).string();
            TempDir dir;
            const std::string report = dir / "relatorio.txt";
            const ChildExit r = runChild(kProgram, c.key + example + ".txt\n" + report + "\n\n",
                                         {.addressSpace = limit.bytes});
            ASSERT_TRUE(r.exited) << what << ": ended by a signal, or did not end\n" << r.err;
            // 127 is no status of the program's own: the system could not load it.
            if (limit.mayNotLoad && r.code == 127) continue;
            const std::string checked = readAll(example + "-relatorio.txt");
            if (r.code == 0) {
                EXPECT_EQ(r.err, "") << what;
                expectReport(readAll(report), checked, what);
                continue;
            }
            EXPECT_EQ(r.code, 1) << what << "\n" << r.err;
            const std::string begun = critical + "topografia: " + report +
                                      ": Cannot allocate memory; the report is incomplete\n";
            const std::string emptied = critical + "topografia: " + report +
                                        ": Cannot allocate memory; the report was not written\n";
            if (!std::filesystem::exists(report)) {
                EXPECT_EQ(r.err, critical) << what;
            } else if (splitDate(readAll(report)).body != splitDate(checked).body) {
                EXPECT_TRUE(r.err == begun || r.err == emptied) << what << "\n" << r.err;
            } else {
                EXPECT_TRUE(r.err == critical || r.err == begun) << what << "\n" << r.err;
            }
        }
    }
}

// The README's tour: key 4, the example named from the program's folder, a report name without
// a folder, which lands in the program's folder.
TEST(ExamplesTest, FirstRunTourWithNamesRelativeToTheProgramsFolder) {
    const fs::path folder = kProgram.parent_path();
    const fs::path input = fs::relative(kSource / "examples" / "4-irradiacao.txt", folder);
    ASSERT_TRUE(input.is_relative());
    const std::string report = "examples-test-relatorio.txt";
    fs::remove(folder / report);
    runClean('4', {input.string(), report}, "tour");
    expectReport(readAll((folder / report).string()),
                 readAll((kSource / "examples" / "4-irradiacao-relatorio.txt").string()), "tour");
    fs::remove(folder / report);
}

// PROG.TXT: the file the menu's last line names, read in a terminal.
std::vector<std::string> progTxtLines() {
    std::vector<std::string> lines;
    std::istringstream in(readAll((kSource / "PROG.TXT").string()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(ProgTxtTest, StandsBesideTheProgramAndFitsTheTerminal) {
    const std::string source = readAll((kSource / "PROG.TXT").string());
    ASSERT_FALSE(source.empty());
    EXPECT_EQ(readAll((kProgram.parent_path() / "PROG.TXT").string()), source);
    int row = 0;
    for (const std::string& line : progTxtLines()) {
        ++row;
        EXPECT_LE(line.size(), 80u) << "line " << row;
        for (const char ch : line) {
            EXPECT_TRUE(ch >= 32 && ch < 127) << "line " << row << ": byte " << int(ch);
        }
    }
}

// Every example of PROG.TXT, as printed there (indented), run with each key it is given for:
// no error box, and the observer and calculator read from its last two lines, so that the
// counts and the fields in between line up with what the computation reads.
TEST(ProgTxtTest, EveryExampleRunsCleanAndEndsWithItsNames) {
    const std::vector<std::string> lines = progTxtLines();
    int examples = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].rfind("Exemplo (", 0) != 0) continue;
        ++examples;
        // the keys: the digits before the first comma or closing parenthesis
        std::string keys;
        for (const char ch : lines[k].substr(0, lines[k].find_first_of(",)"))) {
            if (ch >= '1' && ch <= '6') keys += ch;
        }
        std::string body;
        std::vector<std::string> block;
        for (size_t j = k + 2; j < lines.size() && lines[j].rfind("    ", 0) == 0; ++j) {
            block.push_back(lines[j].substr(4));
            body += lines[j] + "\n";
        }
        ASSERT_FALSE(keys.empty()) << lines[k];
        ASSERT_GE(block.size(), 3u) << lines[k];
        for (const char key : keys) {
            const std::string what = lines[k] + " key " + key;
            TempDir dir;
            std::vector<std::string> names = {dir.write("in.txt", body), dir / "rel.txt"};
            if (key == '5') names.push_back(dir / "xyz.txt");
            runClean(key, names, what);
            const std::string report = readAll(dir / "rel.txt");
            const std::string date = splitDate(report).date;
            ASSERT_NE(date, "") << what;
            const std::string signature =
                testing::signatureBlock(block[block.size() - 2], block.back(), date);
            ASSERT_GE(report.size(), signature.size()) << what;
            EXPECT_EQ(report.substr(report.size() - signature.size()), signature) << what;
            if (key == '5') {
                EXPECT_NE(readAll(dir / "xyz.txt"), "") << what;
            }
        }
    }
    EXPECT_EQ(examples, 5);  // keys 1, 2 and 3, 4 and 5, and key 6 in each of its modes
}

}  // namespace
}  // namespace topo
