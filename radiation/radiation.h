// Radiation: the M, P and N of every point sighted from stations of known coordinates, without
// (menu key 4) and with (menu key 5) reduction to the ellipsoid and the cartographic plane; key 5
// also writes the coordinate list. Also the station record and its report block, which the
// tacheometry reuses. The dialogue, reading, writing and formulas are common services.
#pragma once

#include <string>

#include "common/files/field_reader.h"
#include "common/files/report_writer.h"
#include "common/runtime/runtime.h"

namespace topo {

struct Session;

// A station: its name, plane coordinates, height, orientation constant (grads), instrument
// height and the number of point records that follow it in the input file.
struct RadiationStation {
    std::string name;
    double m = 0;
    double p = 0;
    double n = 0;
    double r0 = 0;
    double ai = 0;
    Counter pointCount = 0;
};

// Reads the station record's seven fields in file order (one step reads them all).
void readRadiationStation(FieldReader& in, RadiationStation& station);

// RadiationStationBlock: the station's heading and its M, P, N, R0 and Ai, as the twelve
// steps first..first + 11.
void writeRadiationStationBlock(Runtime& run, ReportWriter& out, int first,
                                const RadiationStation& station);

// Menu keys 4 (reduced = false) and 5 (reduced = true), once the menu has landed on the first
// step: the dialogue, then the computation to the closing of the files; the caller goes on to
// the end of the run.
void runRadiation(Session& session, bool reduced);

// The computation after its dialogue, on files already opened (1 input, 2 report, 3 list).
void computeRadiation(Runtime& run, Files& files, const std::string& reportDate, bool reduced);

}  // namespace topo
