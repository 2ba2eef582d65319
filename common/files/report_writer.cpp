/*
 * Writes the item kinds that take more than a line: a tab back to a passed column and a picture
 * field. It also writes the report header and the signature block, as numbered steps of one line
 * each.
 */
#include "common/files/report_writer.h"

#include <string>

#include "common/runtime/errors.h"

namespace topo {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The texts and columns of the opening and closing blocks of every report.
constexpr std::string_view kTitleLine = "                         Topografia ";
constexpr std::string_view kSurveyLabel = "            Levantamento de:";
constexpr std::string_view kObserverLabel = "Observado por:";
constexpr std::string_view kCalculatorLabel = "Calculado por:";
constexpr std::string_view kDateLabel = "TAVO:";
constexpr int kNameLabelColumn = 10;  ///< "Observado por:" and "Calculado por:"
constexpr int kDateLabelColumn = 45;  ///< "TAVO:"

}  // namespace

// n is at least 1 here, since put(Tab) clamps it, so n - 1 blanks after the line end leave the
// cursor at column n. For example, tab(10) from column 30 gives CR LF and 9 blanks.
bool ReportWriter::newLineTo(OutputFile& out, int n) {
    // The line end and the blanks go out as one write, so a failure raises a single error.
    std::string bytes(kLineEnd);
    bytes.append(static_cast<size_t>(n - 1), ' ');
    return succeeded(out.write(bytes));
}

bool ReportWriter::put(OutputFile& out, const Pic& item) {
    if (!field_.make(item.layout, item.value)) {
        run_.raise(err::kIllegalFunctionCall);
        return false;
    }
    return succeeded(out.writePlain(field_.text()));
}

void writeReportHeader(Runtime& run, ReportWriter& w, int file, int s,
                       std::string_view surveyTitle) {
    run.step(s, [&] { w.line(file, kTitleLine); });
    run.step(s + 1, [&] { w.blank(file); });
    // The label ends at column 28, so the zone starts at column 29. Since 29 % 14 is 1, it writes
    // 1 + 13 blanks and the title starts at column 43.
    run.step(s + 2, [&] { w.line(file, kSurveyLabel, zone(), surveyTitle); });
    run.step(s + 3, [&] { w.blank(file); });
    run.step(s + 4, [&] { w.blank(file); });
}

void writeSignatureBlock(Runtime& run, ReportWriter& w, int file, int t, std::string_view observer,
                         std::string_view calculator, std::string_view reportDate) {
    run.step(t, [&] { w.blank(file); });
    run.step(t + 1, [&] { w.blank(file); });
    run.step(t + 2, [&] { w.line(file, tab(kNameLabelColumn), kObserverLabel, observer); });
    run.step(t + 3, [&] { w.blank(file); });
    run.step(t + 4, [&] { w.line(file, tab(kNameLabelColumn), kCalculatorLabel, calculator); });
    run.step(t + 5, [&] { w.blank(file); });
    // This line starts at column 1, so tab(45) writes 44 blanks before "TAVO:".
    run.step(t + 6, [&] { w.line(file, tab(kDateLabelColumn), kDateLabel, reportDate); });
}

}  // namespace topo
