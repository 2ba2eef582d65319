// The station of a radiation, which the tacheometry shares: its record in the input file and
// the block of report lines that heads its points. What is sighted from the station, and how,
// belongs to each computation.
#pragma once

#include <string>

#include "common/files/field_reader.h"
#include "common/files/report_writer.h"
#include "common/runtime/runtime.h"

namespace topo {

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

// The station's heading and its M, P, N, R0 and Ai in the report, as the twelve steps
// first..first + 11.
void writeRadiationStationBlock(Runtime& run, ReportWriter& out, int first,
                                const RadiationStation& station);

}  // namespace topo
