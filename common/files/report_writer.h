// The report writer: the items of report lines (text, tabs, zones, template fields, line ends)
// written to output files 2 and 3 at their current columns, and the report header and the
// signature block that open and close every report. Buffering and columns belong to files;
// number layout to picture.
#pragma once

#include <algorithm>
#include <concepts>
#include <string_view>

#include "common/files/files.h"
#include "common/files/picture.h"
#include "common/files/report_line.h"
#include "common/runtime/runtime.h"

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

    // Each item's bytes go out in one piece; false after raising the write's error.
    bool put(OutputFile& out, std::string_view text) { return succeeded(out.write(text)); }
    bool put(OutputFile& out, Tab item) {
        const int n = std::max(item.column, 1);
        const int c = out.column();
        if (n >= c) return succeeded(out.writeBlanks(static_cast<size_t>(n - c)));
        return newLineTo(out, n);
    }
    bool put(OutputFile& out, Zone) {
        // One blank, then up to the next zone start: 1 to 14 blanks.
        const int r = out.column() % kZoneWidth;
        return succeeded(out.writeBlanks(static_cast<size_t>(1 + (r != 0 ? kZoneWidth - r : 0))));
    }
    bool put(OutputFile& out, const Pic& item);
    bool put(OutputFile& out, LineEnd) { return succeeded(out.writeLineEnd()); }
    template <std::invocable Lazy>
    bool put(OutputFile& out, const Lazy& item) {
        const auto value = item();
        if (run_.failed()) return false;
        return put(out, value);
    }
    // A tab to a column already passed: CR LF and the blanks up to column n.
    bool newLineTo(OutputFile& out, int n);
    // True for 0; otherwise raises the error number and gives false.
    bool succeeded(int error) {
        if (error == 0) return true;
        run_.raise(error);
        return false;
    }

    Runtime& run_;
    Files& files_;
    PictureField field_;  ///< the field being written, kept to reuse its room
};

// The report header: the five opening lines of a report, steps s to s + 4, one line each; the title
// starts at column 43.
void writeReportHeader(Runtime& run, ReportWriter& w, int file, int s,
                       std::string_view surveyTitle);

// The signature block: the seven closing lines of a report, steps t to t + 6, one line each; the
// last is 44 blanks, "TAVO:" and the date.
void writeSignatureBlock(Runtime& run, ReportWriter& w, int file, int t, std::string_view observer,
                         std::string_view calculator, std::string_view reportDate);

}  // namespace topo
