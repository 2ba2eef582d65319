/*
 * Reads a radiation station's fields in file order and writes its report block as twelve numbered
 * steps, b to b + 11: the title, a blank line, then M with R0, P with Ai, and N.
 */
#include "common/survey/radiation_station.h"

#include "common/files/files.h"
#include "common/files/report_line.h"

namespace topo {

// The file order is name, M, P, N, R0, Ai, point count; the report prints them in another order.
void readRadiationStation(FieldReader& in, RadiationStation& station) {
    in.read(station.name);
    in.read(station.m);
    in.read(station.p);
    in.read(station.n);
    in.read(station.r0);
    in.read(station.ai);
    in.read(station.pointCount);
}

void writeRadiationStationBlock(Runtime& run, ReportWriter& w, int first,
                                const RadiationStation& st) {
    const int b = first;
    run.step(b, [&] { w.line(file::kReport, "                 Irradiacao em: ", st.name); });
    run.step(b + 1, [&] { w.blank(file::kReport); });
    // Labels go at column 30, values at 33, the second pair's labels at 55 and values at 59.
    run.step(b + 2, [&] { w.part(file::kReport, tab(30), "M=", tab(33)); });
    run.step(b + 3, [&] { w.part(file::kReport, pic(st.m, "#######.###"), tab(55)); });
    run.step(b + 4, [&] { w.part(file::kReport, "R0=", tab(59)); });
    run.step(b + 5, [&] { w.line(file::kReport, pic(st.r0, "###.####")); });
    run.step(b + 6, [&] { w.part(file::kReport, tab(30), "P=", tab(33)); });
    run.step(b + 7, [&] { w.part(file::kReport, pic(st.p, "#######.###"), tab(55)); });
    run.step(b + 8, [&] { w.part(file::kReport, "Ai=", tab(59)); });
    run.step(b + 9, [&] { w.line(file::kReport, pic(st.ai, "###.###")); });
    run.step(b + 10, [&] { w.part(file::kReport, tab(30), "N=", tab(33)); });
    run.step(b + 11, [&] { w.line(file::kReport, pic(st.n, "#######.###")); });
}

}  // namespace topo
