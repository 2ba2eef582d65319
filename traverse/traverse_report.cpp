// The traverse report of keys 2 and 3: the head and the vertices, the observations, the side
// tables with the traverse length, the bearings, the heights, the closures beside their
// tolerances and the coordinates, step by step.
#include <string_view>

#include "common/files/report_line.h"
#include "common/survey/survey.h"
#include "traverse/traverse_computation.h"

namespace topo {

namespace {

// The linear tolerance, used only by key 3, is this factor times the square root of the sum of the
// plane distances, plus the base. For a sum of 1600 m: 0.005 × 40 + 0.05 = 0.25 m.
constexpr double kLinearToleranceFactor = 0.005;  ///< metres per square root of a metre
constexpr double kLinearToleranceBase = 0.05;     ///< metres

// One picture for every coordinate in the report, shared by the vertex block and the coordinate
// table, so the two stay alike.
constexpr std::string_view kCoordinate = "#######.###";  ///< M, P and N of vertices and stations

// The report's literals whose length matters.
constexpr std::string_view kRule =
    "____________________________________________________________________________";  // 76
// The tabs in writeSightingRow (11, 22, 35, 46, 59, 68) place each value under one of these heads.
// Changing the text or its spacing moves the heads away from their columns.
constexpr std::string_view kObservationHeads =
    "  Estacao   V.Vis.     L.Az        L.Zen        Di         Ai       Av";

}  // namespace

// The report header takes the key's header steps. Then the vertex block runs twelve steps from
// s_.vertices: the names of station 1 and station n, then M, P, N and R0 in pairs, and two blank
// lines.
void Traverse::writeHead() {
    Runtime& run = run_;
    ReportWriter& w = out_;
    writeReportHeader(run, w, file::kReport, s_.header, surveyTitle_);

    constexpr std::string_view kOrientation = "#####.####";
    const int v = s_.vertices;
    const double n = this->n();
    run.step(v, [&] {
        w.line(file::kReport, "        VERTICE INICIAL", zone(), tab(40), "VERTICE FINAL");
    });
    run.step(v + 1, [&] {
        w.line(
            file::kReport, tab(12), [&] { return stationName_[1]; }, tab(43),
            [&] { return stationName_[n]; });
    });
    // Each pair of steps shares one report line. The start vertex's value is written with part and
    // a tab to column 40, and the next step ends the line with the end vertex's value.
    run.step(v + 2,
             [&] { w.part(file::kReport, "        M=", pic(start_.m, kCoordinate), tab(40)); });
    run.step(v + 3, [&] { w.line(file::kReport, "M=", pic(end_.m, kCoordinate)); });
    run.step(v + 4,
             [&] { w.part(file::kReport, "        P=", pic(start_.p, kCoordinate), tab(40)); });
    run.step(v + 5, [&] { w.line(file::kReport, "P=", pic(end_.p, kCoordinate)); });
    run.step(v + 6,
             [&] { w.part(file::kReport, "        N=", pic(start_.n, kCoordinate), tab(40)); });
    run.step(v + 7, [&] { w.line(file::kReport, "N=", pic(end_.n, kCoordinate)); });
    run.step(v + 8,
             [&] { w.part(file::kReport, "        R0=", pic(start_.r0, kOrientation), tab(40)); });
    run.step(v + 9, [&] { w.line(file::kReport, "R0=", pic(end_.r0, kOrientation)); });
    run.step(v + 10, [&] { w.blank(file::kReport); });
    run.step(v + 11, [&] { w.blank(file::kReport); });
}

// The row of one sighting, six steps from first: the sighting of station i towards station
// sighted.
void Traverse::writeSightingRow(int first, SightingTables& t, double i, double sighted) {
    // Six steps, first to first + 5: the sighted station's name, then the five readings of entry i
    // of table t. The caller picks forward_ with i + 1 or back_ with i - 1.
    Runtime& run = run_;
    ReportWriter& w = out_;
    run.step(first, [&] {
        w.part(
            file::kReport, tab(11), [&] { return stationName_[sighted]; }, tab(22));
    });
    run.step(first + 1, [&] { w.part(file::kReport, pic(t.az[i], "###.####"), tab(35)); });
    run.step(first + 2, [&] { w.part(file::kReport, pic(t.zen[i], "###.####"), tab(46)); });
    run.step(first + 3, [&] { w.part(file::kReport, pic(t.di[i], "####.###"), tab(59)); });
    run.step(first + 4, [&] { w.part(file::kReport, pic(t.ai[i], "#.###"), tab(68)); });
    run.step(first + 5, [&] { w.line(file::kReport, pic(t.av[i], "#.###")); });
}

// Station 1 has only a forward row, towards 2, and station n only a back row, towards n - 1. The
// middle stations have both, so the table is written in three groups, each taking its step numbers
// from its own field of s_.
void Traverse::writeObservations() {
    Runtime& run = run_;
    ReportWriter& w = out_;
    const double n = this->n();
    const auto stationLine = [&](double i) {
        w.line(file::kReport, tab(3), [&] { return stationName_[i]; });
    };

    const int h = s_.observationHead;
    run.step(h, [&] { w.line(file::kReport, kRule); });
    run.step(h + 3, [&] { w.line(file::kReport, kObservationHeads); });
    run.step(h + 4, [&] { w.line(file::kReport, kRule); });
    run.step(h + 5, [&] { w.blank(file::kReport); });
    run.step(h + 6, [&] { stationLine(1); });
    writeSightingRow(h + 7, forward_, 1, 2);

    const int m = s_.observationLoop;
    // The loop runs over the middle stations, 2 to n - 1. For n = 4 it runs i = 2 and 3, and each
    // pass writes steps m + 1 to m + 14: a rule, the back row to i - 1, the name, and the forward
    // row to i + 1. The counter i_ is a member shared by every loop in the report, so each pass
    // copies it into i for its steps.
    run.loop(m, i_, 2, sides(), [&] {
        const double i = i_;
        run.step(m + 1, [&] { w.line(file::kReport, kRule); });
        writeSightingRow(m + 2, back_, i, i - 1);
        run.step(m + 8, [&] { stationLine(i); });
        writeSightingRow(m + 9, forward_, i, i + 1);
    });

    const int l = s_.observationLast;
    run.step(l, [&] { w.line(file::kReport, kRule); });
    writeSightingRow(l + 1, back_, n, n - 1);
    run.step(l + 7, [&] { stationLine(n); });
    run.step(l + 11, [&] { w.blank(file::kReport); });
    run.step(l + 12, [&] { w.blank(file::kReport); });
}

// The row of every side: the loop at step loop, each row written by the six steps after it.
void Traverse::writeSideTable(int loop, StationTable& value, std::string_view templ) {
    Runtime& run = run_;
    ReportWriter& w = out_;
    run.loop(loop, i_, 1, sides(), [&] {
        const double i = i_;
        run.step(loop + 1, [&] { w.part(file::kReport, tab(10), "De:", tab(15)); });
        run.step(loop + 2, [&] { w.part(file::kReport, stationName_[i], tab(35)); });
        run.step(loop + 3, [&] { w.part(file::kReport, "Para:", tab(42)); });
        run.step(loop + 4, [&] { w.part(file::kReport, stationName_[i + 1], tab(60)); });
        run.step(loop + 5, [&] { w.part(file::kReport, "=", tab(62)); });
        run.step(loop + 6, [&] { w.line(file::kReport, pic(value[i], templ)); });
    });
}

// The label step of a closure or tolerance line: the label from its column, then the tab to the
// value, which the next step writes.
void Traverse::writeClosureLabel(int label, int labelColumn, std::string_view text,
                                 int valueColumn) {
    // Only the label and the tab are written here, with part, so the value step that follows
    // finishes the same line.
    run_.step(label, [&] { out_.part(file::kReport, tab(labelColumn), text, tab(valueColumn)); });
}

void Traverse::writeSidesAndBearings() {
    Runtime& run = run_;
    ReportWriter& w = out_;
    constexpr std::string_view kDistance = "####.###";

    const int d = s_.firstSideTable;
    // Key 2 lists the horizontal side lengths and key 3 the ellipsoid distances. Both use the same
    // heading steps from d and the side table at d + 3.
    if (!reduced_) {
        run.step(d, [&] { w.line(file::kReport, tab(10), "DISTANCIAS REDUZIDAS AO HORIZONTE"); });
    } else {
        run.step(d, [&] { w.line(file::kReport, tab(10), "DISTANCIAS REDUZIDAS AO ELIPSOIDE"); });
    }
    run.step(d + 1, [&] { w.line(file::kReport, tab(10), "_________________________________"); });
    run.step(d + 2, [&] { w.blank(file::kReport); });
    writeSideTable(d + 3, reduced_ ? ellipsoidDistance_ : sideLength_, kDistance);

    // Key 2 has no plane table (its planeSideTable is 0), so these steps run only when reduced_ is
    // set.
    if (reduced_) {
        const int p = s_.planeSideTable;
        run.step(p, [&] { w.blank(file::kReport); });
        run.step(p + 1, [&] { w.blank(file::kReport); });
        run.step(p + 2, [&] {
            w.line(file::kReport, tab(10), "DISTANCIAS REDUZIDAS PLANO CARTOGRAFICO");
        });
        run.step(p + 3, [&] {
            w.line(file::kReport, tab(10), "_______________________________________");
        });
        run.step(p + 4, [&] { w.blank(file::kReport); });
        writeSideTable(p + 5, planeDistance_, kDistance);
    }

    const int l = s_.length;
    run.step(l, [&] { w.blank(file::kReport); });
    writeClosureLabel(l + 1, 22, "DESENVOLVIMENTO=", 40);
    // The length is key 2's sum of the side lengths or key 3's sum of the plane distances.
    run.step(l + 2, [&] { w.line(file::kReport, pic(traverseLength(), "######.###")); });
    run.step(l + 3, [&] { w.blank(file::kReport); });
    run.step(l + 4, [&] { w.blank(file::kReport); });

    const int b = s_.bearingTable;
    run.step(b, [&] { w.line(file::kReport, tab(10), "RUMOS COMPENSADOS"); });
    run.step(b + 1, [&] { w.line(file::kReport, tab(10), "_________________"); });
    run.step(b + 2, [&] { w.blank(file::kReport); });
    writeSideTable(b + 3, sideBearing_, "###.#####");

    const int a = s_.angular;
    const double n = this->n();
    run.step(a, [&] { w.blank(file::kReport); });
    writeClosureLabel(a + 1, 32, "ERRO DE FECHO ANGULAR=", 55);
    // Entry n of sideBearing_ sits past the last side and holds the angular closure error, so it
    // is written here and not in the bearing table above.
    run.step(a + 2, [&] { w.line(file::kReport, pic(sideBearing_[n], "#.####")); });
    writeClosureLabel(a + 3, 32, "TOLERANCIA ANGULAR   =", 55);
    run.step(a + 4, [&] { w.line(file::kReport, pic(angularTolerance_, "#.####")); });
    run.step(s_.angularBlanks, [&] { w.blank(file::kReport); });
    run.step(s_.angularBlanks + 1, [&] { w.blank(file::kReport); });
}

void Traverse::writeHeightsAndClosures() {
    Runtime& run = run_;
    ReportWriter& w = out_;
    constexpr std::string_view kHeight = "####.###";
    constexpr std::string_view kClosure = "##.####";

    const int h = s_.heightTable;
    run.step(h, [&] { w.line(file::kReport, tab(10), "CALCULO DOS DESNIVEIS"); });
    run.step(h + 1, [&] { w.line(file::kReport, tab(10), "_____________________"); });
    run.step(h + 2, [&] { w.blank(file::kReport); });
    run.step(h + 3, [&] {
        w.line(file::kReport, tab(35), "P/FRENTE", tab(47), "P/TRAZ", tab(57), "P/FRENTE(media)");
    });
    run.step(h + 4, [&] { w.blank(file::kReport); });
    const int r = h + 5;
    // The loop runs over the sides, 1 to n - 1, with steps r + 1 to r + 6. Each row gives the
    // forward, back and mean height differences of the side from i to i + 1.
    run.loop(r, i_, 1, sides(), [&] {
        const double i = i_;
        run.step(r + 1, [&] {
            w.part(
                file::kReport, tab(5), [&] { return stationName_[i]; }, tab(17));
        });
        run.step(r + 2, [&] { w.part(file::kReport, "-", tab(20)); });
        run.step(r + 3, [&] { w.part(file::kReport, stationName_[i + 1], tab(35)); });
        run.step(r + 4, [&] {
            w.part(file::kReport, pic(forwardHeightDifference_[i], kHeight), tab(47));
        });
        run.step(r + 5,
                 [&] { w.part(file::kReport, pic(backHeightDifference_[i], kHeight), tab(57)); });
        run.step(r + 6, [&] { w.line(file::kReport, pic(meanHeightDifference_[i], kHeight)); });
    });
    // The closure lines after the loop count from h, not from r, so their numbers do not depend on
    // the loop's steps.
    run.step(h + 13, [&] { w.blank(file::kReport); });
    writeClosureLabel(h + 14, 32, "ERRO DE FECHO ALTIMETRICO=", 59);
    run.step(h + 15, [&] { w.line(file::kReport, pic(altimetricClosure_, kClosure)); });
    writeClosureLabel(h + 16, 32, "TOLERANCIA ALTIMETRICA   =", 59);
    run.step(h + 17, [&] { w.line(file::kReport, pic(altimetricTolerance_, kClosure)); });
    run.step(h + 18, [&] { w.blank(file::kReport); });
    run.step(h + 19, [&] { w.blank(file::kReport); });
    writeClosureLabel(h + 20, 32, "ERRO DE FECHO EM  M      =", 59);
    run.step(h + 21, [&] { w.line(file::kReport, pic(closureM_, kClosure)); });
    writeClosureLabel(h + 22, 32, "ERRO DE FECHO EM  P      =", 59);
    run.step(h + 23, [&] { w.line(file::kReport, pic(closureP_, kClosure)); });

    if (reduced_) {
        const int l = s_.linear;
        writeClosureLabel(l, 32, "ERRO DE FECHO LINEAR     =", 59);
        run.step(l + 1, [&] { w.line(file::kReport, pic(linearClosure_, kClosure)); });
        // The linear tolerance is first worked out here, inside a report step before its label,
        // and narrowed to single precision. For a sum of 2500 m: 0.005 × 50 + 0.05 = 0.30 m. Key 2
        // never sets it and writes no linear lines.
        run.step(l + 3, [&] {
            linearTolerance_ =
                toSingle(kLinearToleranceFactor * squareRoot(run_, planeDistanceSum_) +
                         kLinearToleranceBase);
        });
        writeClosureLabel(l + 4, 32, "TOLERANCIA LINEAR   =", 59);
        run.step(l + 5, [&] { w.line(file::kReport, pic(linearTolerance_, kClosure)); });
        // Both keys print the relative closure after "1/". Key 3 labels it relative precision and
        // key 2 closure error, and they share the steps s_.relative and s_.relativeBlanks.
        writeClosureLabel(s_.relativeLabel, 32, "PRECISAO RELATIVA        =1/", 61);
    } else {
        writeClosureLabel(s_.relativeLabel, 32, "ERRO DE FECHO            =1/", 61);
    }
    // The picture has no decimals, so the line reads as 1/ followed by a whole denominator.
    run.step(s_.relative, [&] { w.line(file::kReport, pic(relativeClosure_, "#########")); });
    run.step(s_.relativeBlanks, [&] { w.blank(file::kReport); });
    run.step(s_.relativeBlanks + 1, [&] { w.blank(file::kReport); });
}

void Traverse::writeCoordinates() {
    Runtime& run = run_;
    ReportWriter& w = out_;

    const int c = s_.coordinateTable;
    run.step(c, [&] {
        w.line(file::kReport, tab(6), "VERTICE", tab(25), "M", tab(40), "P", tab(55), "Cv");
    });
    run.step(c + 1, [&] {
        w.line(file::kReport, tab(6), "_______", tab(25), "_", tab(40), "_", tab(55), "__");
    });
    run.step(c + 2, [&] { w.blank(file::kReport); });
    const int r = c + 3;
    // Unlike the side tables, this loop covers every station, 1 to n, both known ends included.
    // Each row gives M, P and the compensated height.
    run.loop(r, i_, 1, n(), [&] {
        const double i = i_;
        run.step(r + 1, [&] {
            w.part(
                file::kReport, tab(5), [&] { return stationName_[i]; }, tab(20));
        });
        run.step(r + 2, [&] { w.part(file::kReport, pic(stationM_[i], kCoordinate), tab(35)); });
        run.step(r + 3, [&] { w.part(file::kReport, pic(stationP_[i], kCoordinate), tab(50)); });
        run.step(r + 4, [&] { w.line(file::kReport, pic(compensatedHeight_[i], kCoordinate)); });
    });

    // The signature block is seven steps from s_.signature. It carries the observer, the
    // calculator and the session's report date.
    writeSignatureBlock(run, w, file::kReport, s_.signature, observerName_, calculatorName_,
                        session_.reportDate);
    // Closing the files is the computation's last step, so every write of the report must come
    // before it.
    run.step(s_.close, [&] { session_.files.closeAll(); });
}

}  // namespace topo
