/*
 * Checks how ReportWriter places items on outputs opened through Files, inside steps run by
 * Runtime with scripted dialogs. A tab moves to a column and first breaks the line with CR LF when
 * that column is already passed. A zone moves to the next start of a 14-column zone. A text
 * advances the column by one for each well-formed UTF-8 character or stray byte, and its bytes go
 * out unchanged. Output stays buffered until flushed, errors are read back from the dialogs as
 * "number@step", and a failing item drops the rest of its step.
 */
#include "common/files/report_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "common/runtime/errors.h"
#include "common/runtime/table.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

using testing::readAll;
using testing::ScriptedDialogs;
using testing::TempDir;

// A run of n spaces, matching what a tab or zone writes; n must not be negative, since it is cast
// to size_t.
std::string blanks(int n) {
    return std::string(static_cast<size_t>(n), ' ');
}

// One case for expectLineCases: a label shown when a check fails, the writes made inside one step,
// the whole report expected afterwards, and the column left on output 2.
struct LineCase {
    const char* what;
    std::function<void(ReportWriter&)> write;
    std::string bytes;
    int column;  // afterwards
};

// Members are built in declaration order: dialogs before the Runtime that reports to it, the
// Runtime before Files, both before the writer. dir comes before reportName, which is a path
// inside it.
struct ReportWriterTest : ::testing::Test {
    ScriptedDialogs dialogs;
    Runtime run{dialogs};
    Files files{run};
    ReportWriter w{run, files};
    TempDir dir;
    std::string reportName = dir / "rel.txt";

    // Every test starts with the report open as output 2, the number the cases write to.
    void SetUp() override { files.openForOutput(reportName, 2); }

    // The report's bytes so far.
    std::string report() {
        // The flush is needed because written lines stay in the buffer, so reading the file alone
        // could return nothing.
        files.flushAll();
        return readAll(reportName);
    }
    // The column where the next item on output n would start, counted from 1.
    int column(int n) { return files.output(n)->column(); }

    // Writes each case in a step on a report of its own; checks its bytes and the column after.
    void expectLineCases(std::span<const LineCase> cases) {
        for (const LineCase& c : cases) {
            // Closing and reopening gives each case an empty report, since the expected bytes are
            // compared with the whole file.
            files.closeAll();
            files.openForOutput(reportName, 2);
            // Running the writes inside a step lets an error be caught and shown with a step
            // number; none is expected here.
            run.step(1, [&] { c.write(w); });
            EXPECT_EQ(report(), c.bytes) << c.what;
            EXPECT_EQ(column(2), c.column) << c.what;
        }
        // No box shown means none of the cases raised an error.
        EXPECT_TRUE(dialogs.shown.empty());
    }
};

TEST_F(ReportWriterTest, ColumnTabsPrintZonesAndTexts) {
    // Starting at column 5, these 25 characters leave the column at 30, past tab 25. The tab
    // therefore breaks the line and pads 24 blanks, and X leaves column 26.
    const std::string name25 = "ESTACAO-NUMERO-VINTE-CINC";  // from column 5 to column 29
    // Zones start at columns 1, 15, 29, 43 and so on. A zone at 29 goes on to 43, one at 28 goes
    // to 29, one at 16 to 29, and one at 1 to 15.
    const LineCase cases[] = {
        {"tab to the current column writes nothing",
         [](ReportWriter& w) { w.part(2, "abc", tab(4), "x"); }, "abcx", 5},
        {"a column already passed starts a new line",
         [&](ReportWriter& w) { w.part(2, tab(5), name25, tab(25), "X"); },
         blanks(4) + name25 + "\r\n" + blanks(24) + "X", 26},
        {"tab 10 after a line end",
         [](ReportWriter& w) {
             // A line ends with CR LF and sets column 1, so the tab that follows pads one blank
             // fewer than its column.
             w.line(2, "a");
             w.part(2, tab(10));
         },
         "a\r\n" + blanks(9), 10},
        {"tab 45 after a line end",
         [](ReportWriter& w) {
             w.line(2, "a");
             w.part(2, tab(45));
         },
         "a\r\n" + blanks(44), 45},
        {"tab 0 counts as tab 1", [](ReportWriter& w) { w.part(2, "ab", tab(0), "c"); }, "ab\r\nc",
         2},
        {"a negative tab counts as tab 1", [](ReportWriter& w) { w.part(2, tab(-3), "c"); }, "c",
         2},
        {"zone at a zone start still moves a whole zone",
         [](ReportWriter& w) { w.part(2, tab(29), zone()); }, blanks(28) + blanks(14), 43},
        {"zone one short of a zone start", [](ReportWriter& w) { w.part(2, tab(28), zone()); },
         blanks(27) + blanks(1), 29},
        {"zone from column 16", [](ReportWriter& w) { w.part(2, tab(16), zone()); },
         blanks(15) + blanks(13), 29},
        {"zone at the start of a line", [](ReportWriter& w) { w.part(2, zone(), "T"); },
         blanks(14) + "T", 16},
        {"a CR inside a text sets the column to 1",
         [](ReportWriter& w) { w.part(2, "abc\rde", tab(5), "X"); }, "abc\rde  X", 6},
        {"a LF inside a text leaves the column",
         [](ReportWriter& w) { w.part(2, "abc\nde", tab(8), "X"); }, "abc\nde  X", 9},
        {"an empty text writes nothing and keeps the column",
         [](ReportWriter& w) { w.part(2, "ab", "", std::string(), tab(3), "c"); }, "abc", 4},
        {"text values of every kind, byte for byte",
         [](ReportWriter& w) {
             // The lone 0x87 and the tab character each count one column like any other byte, so
             // these five bytes leave column 6.
             w.part(2, std::string("M\x87"), std::string_view("\t1"),
                    static_cast<const char*>("P"));
         },
         "M\x87\t1P", 6},
        {"a line ends in CR LF", [](ReportWriter& w) { w.line(2, "a", tab(4), "b"); }, "a  b\r\n",
         1},
        {"a blank line is CR LF alone", [](ReportWriter& w) { w.blank(2); }, "\r\n", 1},
        {"a line may be built by several parts",
         [](ReportWriter& w) {
             // From column 1, tab 15 writes 14 blanks, "Az=" leaves column 18, and tab 19 adds one
             // blank.
             w.part(2, tab(15), "Az=", tab(19));
             // The eight-character field " 12.5000" fills columns 19 to 26, so tab 29 adds two
             // blanks before the last part ends the line.
             w.part(2, pic(12.5, "###.####"), tab(29));
             w.line(2, "Z");
         },
         blanks(14) + "Az=" + " " + " 12.5000" + blanks(2) + "Z\r\n", 1},
    };
    expectLineCases(cases);
}

TEST_F(ReportWriterTest, AWellFormedUtf8CharacterOfATextTakesOneColumn) {
    // Each byte of a malformed sequence counts one column: the overlong C0 80 leaves column 3, and
    // E2 82 before C3 A7 counts two plus one, leaving 4. A CR resets the column to 1 even inside a
    // character, so C3 CR 87 leaves column 2.
    const struct {
        const char* what;
        std::string text;
        int column;  // afterwards, from column 1
    } cases[] = {
        {"ASCII", "PEDREIRA", 9},
        {"two bytes: POÇO", "PO\xC3\x87O", 5},
        {"two bytes, lowest and highest", "\xC2\x80\xDF\xBF", 3},
        {"three bytes: the euro", "\xE2\x82\xAC", 2},
        {"three bytes, lowest after E0", "\xE0\xA0\x80", 2},
        {"three bytes, last before the surrogates", "\xED\x9F\xBF", 2},
        {"four bytes", "\xF0\x9F\x98\x80", 2},
        {"four bytes, U+10FFFF", "\xF4\x8F\xBF\xBF", 2},
        {"overlong C0 80", "\xC0\x80", 3},
        {"overlong C1 BF", "\xC1\xBF", 3},
        {"overlong of three bytes", "\xE0\x9F\xBF", 4},
        {"overlong of four bytes", "\xF0\x8F\xBF\xBF", 5},
        {"a surrogate ED A0 80", "\xED\xA0\x80", 4},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 5},
        {"F5 starts nothing", "\xF5\x80\x80\x80", 5},
        {"FF starts nothing", "A\xFF", 3},
        {"a lone continuation byte", "A\x87", 3},
        {"a lead byte before ASCII", "\xC3O", 3},
        {"Latin-1 CONCEIÇÃO: every byte a column", "CONCEI\xC7\xC3O", 10},
        {"code page 437 ç and ã", "CONCEI\x87\xC6O", 10},
        {"a broken character, then a whole one", "\xE2\x82\xC3\xA7", 4},
        {"a character cut by the end of the text", "A\xE2\x82", 4},
        {"four bytes cut by the end of the text", "\xF0\x9F\x98", 4},
        {"a CR sets 1, characters after it count one", "\xC3\x87\xC3\x87\rA\xC3\x87", 3},
        {"a CR inside a character breaks it", "\xC3\r\x87", 2},
        {"a LF leaves the column", "\xC3\x87\n\xC3\x87", 3},
    };
    // Each text goes on an empty report from column 1, so the column after it is one more than the
    // text's count of columns.
    for (const auto& c : cases) {
        files.closeAll();
        files.openForOutput(reportName, 2);
        run.step(1, [&] { w.part(2, c.text); });
        EXPECT_EQ(column(2), c.column) << c.what;
        EXPECT_EQ(report(), c.text) << c.what << ": the bytes go out as they are";
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ReportWriterTest, TabsAndZonesCountUtf8CharactersAsOneColumn) {
    // Builds n copies of the two-byte Ç: 2n bytes, n columns.
    const auto cedillas = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "\xC3\x87";
        return text;
    };
    const std::string bigText = cedillas(40000);  // larger than the buffer: it goes out at once
    // "CONCEI" plus Ç, Ã and "O1" is 10 columns, so from column 5 it ends exactly at 15 and tab 15
    // writes nothing; one more character passes that column and breaks the line. Thirteen Ç leave
    // column 14, where a zone writes one blank. Two halves in separate texts count one column
    // each, so decoding does not carry from one item to the next. 40000 Ç leave column 40001, two
    // blanks before tab 40003.
    const LineCase cases[] = {
        {"tab after POÇO", [](ReportWriter& w) { w.part(2, "PO\xC3\x87O", tab(10), "X"); },
         "PO\xC3\x87O" + blanks(5) + "X", 11},
        {"a name of 10 characters in 12 bytes stays before tab 15",
         [](ReportWriter& w) { w.part(2, tab(5), "CONCEI\xC3\x87\xC3\x83O1", tab(15), "M"); },
         blanks(4) + "CONCEI\xC3\x87\xC3\x83O1M", 16},
        {"a name of 11 characters passes tab 15",
         [](ReportWriter& w) { w.part(2, tab(5), "CONCEI\xC3\x87\xC3\x83O12", tab(15)); },
         blanks(4) + "CONCEI\xC3\x87\xC3\x83O12\r\n" + blanks(14), 15},
        {"zone after 13 characters in 26 bytes",
         [&](ReportWriter& w) { w.part(2, cedillas(13), zone(), "T"); }, cedillas(13) + " T", 16},
        {"the halves of a character in two texts count one each",
         [](ReportWriter& w) { w.part(2, "\xC3", "\x87", tab(5), "X"); }, "\xC3\x87  X", 6},
        {"a text larger than the buffer",
         [&](ReportWriter& w) { w.part(2, bigText, tab(40003), "X"); }, bigText + "  X", 40004},
    };
    expectLineCases(cases);
}

TEST_F(ReportWriterTest, OneTemplateForSeveralValuesOfALine) {
    const std::string listName = dir / "xyz.txt";
    // A second output, number 3, is opened; the closeAll below closes it along with the report.
    files.openForOutput(listName, 3);
    run.step(1, [&] {
        w.line(3, "P1", pic(1.5, "#########.###"), pic(-2.25, "#########.###"),
               pic(3, "#########.###"));
    });
    files.closeAll();
    // Each 13-character template right-aligns its value with three decimals: 1.5 gives 8 blanks
    // then "1.500", and -2.25 gives 7 blanks then "-2.250".
    const std::string fields = blanks(8) + "1.500" + blanks(7) + "-2.250" + blanks(8) + "3.000";
    const std::string list = readAll(listName);
    EXPECT_EQ(list, "P1" + fields + "\r\n") << "closing adds nothing";
    EXPECT_EQ(list.size(), 2u + 39u + 2u) << "three fields of 13 characters";
}

TEST_F(ReportWriterTest, LinesAreBufferedUntilFlushed) {
    run.step(1, [&] { w.line(2, "Topografia"); });
    // Nothing reaches the file before flushAll, although the step has already ended.
    EXPECT_EQ(readAll(reportName), "") << "no system call per item";
    files.flushAll();
    EXPECT_EQ(readAll(reportName), "Topografia\r\n");
}

TEST_F(ReportWriterTest, AValueThatIsNoNumberLosesTheRestOfItsStep) {
    const double cases[] = {std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (const double v : cases) {
        files.closeAll();
        files.openForOutput(reportName, 2);
        dialogs.shown.clear();
        run.step(955, [&] {
            // Tab 3 writes 2 blanks and "Di=" brings the column to 6. The value that is no number
            // then raises 5, and nothing after it in the step is written, in this line or the
            // next.
            w.part(2, tab(3), "Di=", pic(v, "####.###"), tab(20), "lost");
            w.line(2, "also lost");
        });
        // The column keeps the 6 reached before the failing value.
        EXPECT_EQ(column(2), 6) << v;
        run.step(956, [&] { w.line(2, tab(10), "next"); });
        // From column 6, tab 10 pads 4 blanks, so the next step continues on the same line after
        // the lost items.
        EXPECT_EQ(report(), "  Di=" + blanks(4) + "next\r\n") << v;
        // Only error 5 of step 955 is shown, once for each value.
        EXPECT_EQ(dialogs.errors(), std::vector<std::string>{"5@955"}) << v;
    }
}

TEST_F(ReportWriterTest, AFailingLineLeavesItsLineOpenForTheNextLineEnd) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    run.step(1, [&] { w.line(2, "A", pic(1, "#.###")); });
    // "B" is written before the NaN fails, and the line's CR LF is lost with the rest of the step,
    // so step 3's "C" lands on the same line.
    run.step(2, [&] { w.line(2, "B", pic(nan, "#.###")); });
    run.step(3, [&] { w.line(2, "C"); });
    EXPECT_EQ(report(), "A1.000\r\nBC\r\n") << "the report has one line end fewer";
}

TEST_F(ReportWriterTest, ACalledItemIsReadOnlyWhenTheLineReachesIt) {
    Table<std::string, 300> names(run);
    names.set(0, [] { return std::string("entry zero"); });
    run.step(953, [&] {
        // The lambda is called only when the writer reaches it, after tab 5, "**" and tab 8 have
        // gone out. Its read of entry 301 raises 9, and although a failed table read yields entry
        // 0, the writer writes nothing for it and drops "lost".
        w.line(
            2, tab(5), "**", tab(8), [&] { return names[301]; }, "lost");
    });
    run.step(954, [&] { w.line(2, "next"); });
    // Step 954 resumes at column 8, so "next" follows the blank that tab 8 wrote.
    EXPECT_EQ(report(), "    ** next\r\n") << "the failed entry writes nothing, not entry 0";
    EXPECT_EQ(dialogs.errors(), std::vector<std::string>{"9@953"});
}

TEST_F(ReportWriterTest, FileErrorsWriteNothingOfTheStep) {
    files.openForInput(dir.write("obs.txt", "1,2"), 1);
    run.step(7, [&] {
        // Output 3 is not open, which raises 52, and the report line later in the same step is not
        // written either.
        w.line(3, "closed");
        w.line(2, "lost");
    });
    // File 1 is open for input, so writing a line to it raises 54, and the input file keeps its
    // content.
    run.step(8, [&] { w.line(1, "input"); });
    run.step(9, [&] { w.part(2, "kept"); });
    EXPECT_EQ(dialogs.errors(), (std::vector<std::string>{"52@7", "54@8"}));
    EXPECT_EQ(report(), "kept");
    EXPECT_EQ(readAll(dir / "obs.txt"), "1,2");
}

TEST_F(ReportWriterTest, AWriteTheSystemFailsKeepsTheColumn) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    files.openForOutput("/dev/full", 3);
    const std::string big(100000, 'x');  // larger than the buffer: it goes out at once
    // The 100000-byte text is larger than the buffer, so it is written at once, and /dev/full
    // makes that write fail with 75. The column stays at the 5 that tab 5 reached, as if the
    // failing text and what follows were never placed.
    run.step(12, [&] { w.line(3, tab(5), big, "lost"); });
    EXPECT_EQ(dialogs.errors(), std::vector<std::string>{"75@12"});
    EXPECT_EQ(column(3), 5);
}

TEST_F(ReportWriterTest, ReportHeaderForPedreira) {
    writeReportHeader(run, w, 2, 101, "PEDREIRA");
    const std::string bytes = report();
    // Line one is 25 blanks plus "Topografia " with its trailing space, 36 columns. The third is
    // 12 blanks plus the 16-character label, reaching column 29, where a zone adds 14 blanks to
    // reach 43 before the title.
    EXPECT_EQ(bytes, blanks(25) + "Topografia \r\n\r\n" + blanks(12) +
                         "Levantamento de:" + blanks(14) + "PEDREIRA\r\n\r\n\r\n");
    // The lines' sizes, each with its CR LF.
    std::vector<size_t> sizes;
    // Splits the bytes at each CR LF: end holds the position of the CR found, and the next search
    // starts after its LF.
    for (size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        sizes.push_back(end + 2 - start);
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{36 + 2, 2, 28 + 14 + 8 + 2, 2, 2}));
    // The first two lines take 38 and 2 bytes, so the third starts at byte 40, and column 43 is
    // byte 40 + 42 = 82.
    const size_t thirdLine = 38 + 2;
    EXPECT_EQ(bytes.find("PEDREIRA"), thirdLine + 42) << "the title starts at column 43";
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ReportWriterTest, ReportHeaderWithAnEmptyTitleEndsInTheZoneBlanks) {
    // With an empty title, the third line ends right after the 14 blanks of the zone.
    writeReportHeader(run, w, 2, 1, "");
    EXPECT_EQ(report(), blanks(25) + "Topografia \r\n\r\n" + blanks(12) +
                            "Levantamento de:" + blanks(14) + "\r\n\r\n\r\n");
}

TEST_F(ReportWriterTest, SignatureBlockClosesTheReport) {
    run.step(1, [&] { w.line(2, "ultima linha"); });
    // After the last line written, the block adds two blank lines. It then puts the observer and
    // the calculator at column 10 and the date at column 45, with a blank line between each.
    writeSignatureBlock(run, w, 2, 1040, "JOSE", "MARIA", "05-03-1998");
    const std::string block = std::string("\r\n") +                    // t
                              "\r\n" +                                 // t + 1
                              blanks(9) + "Observado por:JOSE\r\n" +   // t + 2
                              "\r\n" +                                 // t + 3
                              blanks(9) + "Calculado por:MARIA\r\n" +  // t + 4
                              "\r\n" +                                 // t + 5
                              blanks(44) + "TAVO:05-03-1998\r\n";      // t + 6
    EXPECT_EQ(report(), "ultima linha\r\n" + block);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(ReportWriterTest, EachLineOfTheBlocksIsAStepOfItsOwn) {
    writeReportHeader(run, w, 3, 20, "PEDREIRA");
    writeSignatureBlock(run, w, 3, 900, "JOSE", "MARIA", "05-03-1998");
    // Output 3 is never opened here, so every line fails with 52. The header takes five steps from
    // 20 and the block seven from 900, and each line still raises its own error, because a failure
    // ends only its own line's step.
    EXPECT_EQ(dialogs.errors(), (std::vector<std::string>{"52@20", "52@21", "52@22", "52@23",
                                                          "52@24", "52@900", "52@901", "52@902",
                                                          "52@903", "52@904", "52@905", "52@906"}));
}

}  // namespace
}  // namespace topo
