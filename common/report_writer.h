// The report writer: the items of report lines (text, ColumnTab, PrintZone, template fields,
// line ends) written to output files 2 and 3 at their current columns, and the ReportHeader and
// SignatureBlock that open and close every report. Buffering and columns belong to files;
// number layout to picture.
#pragma once

#include <concepts>
#include <string_view>

#include "common/files.h"
#include "common/picture.h"
#include "common/report_line.h"
#include "common/runtime.h"

namespace topo {

inline constexpr int kZoneWidth = 14;  ///< zones begin at columns 1, 15, 29, 43, ... (1 + 14k)

class ReportWriter {
public:
    ReportWriter(Runtime& run, Files& files) : run_(run), files_(files) {}

    // Writes the items to output file n, in order, with nothing between them. Does nothing
    // while an error is raised in the step. A failing item raises its error (52 or 54 for the
    // file, 70 or 75 for the write, 5 for a value that is no finite number); what the step wrote
    // before it stays, and nothing more of the step is written, its line end included.
    // Items: tab(n), zone(), pic(value, template), and text (const char*, std::string_view,
    // std::string), whose CR sets the column to 1 and whose LF leaves it; and a callable giving
    // one of these, called only when the line reaches it, so that a table entry whose index
    // fails loses the rest of the line but keeps what stands before it.
    template <class... Items>
    void part(int file, const Items&... items) {
        if (run_.failed()) return;
        OutputFile* out = files_.output(file);
        if (out == nullptr) return;
        (put(*out, items) && ...);
    }

    // The items, then the line end CR LF.
    template <class... Items>
    void line(int file, const Items&... items) {
        part(file, items..., LineEnd{});
    }

    // A blank line: the line end alone.
    void blank(int file) { line(file); }

private:
    struct LineEnd {};

    bool put(OutputFile& out, std::string_view text) { return emit(out, text); }
    bool put(OutputFile& out, Tab item);
    bool put(OutputFile& out, Zone item);
    bool put(OutputFile& out, const Pic& item);
    bool put(OutputFile& out, LineEnd item);
    template <std::invocable Lazy>
    bool put(OutputFile& out, const Lazy& item) {
        const auto value = item();
        if (run_.failed()) return false;
        return put(out, value);
    }
    // Writes one item's bytes in one piece; false after raising the write's error.
    bool emit(OutputFile& out, std::string_view bytes);

    Runtime& run_;
    Files& files_;
    PictureField field_;  ///< the field being written, kept to reuse its room
};

// ReportHeader: the five opening lines of a report, steps s to s + 4, one line each; the title
// starts at column 43.
void writeReportHeader(Runtime& run, ReportWriter& w, int file, int s,
                       std::string_view surveyTitle);

// SignatureBlock: the seven closing lines of a report, steps t to t + 6, one line each; the
// last is 44 blanks, "TAVO:" and the date.
void writeSignatureBlock(Runtime& run, ReportWriter& w, int file, int t, std::string_view observer,
                         std::string_view calculator, std::string_view reportDate);

}  // namespace topo
