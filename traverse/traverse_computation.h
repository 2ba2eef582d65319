// The traverse computation of keys 2 and 3 shared by its two sources: its tables and values, and
// the steps that read the input file and compute (traverse.cpp) and write the report
// (traverse_report.cpp). Private to traverse/; the menu enters through traverse.h.
#pragma once

#include <string>
#include <string_view>

#include "common/files/field_reader.h"
#include "common/files/files.h"
#include "common/files/report_writer.h"
#include "common/runtime/runtime.h"
#include "common/runtime/table.h"
#include "common/session/session.h"
#include "traverse/traverse.h"
#include "traverse/traverse_steps.h"

namespace topo {

class Traverse {
    static constexpr int kMaxStations = 300;  ///< stations of a traverse: entries 0 to 300

    // The traverse's kinds of table, its own: its two sources share the class, and nothing else
    // names them.
    using StationTable = Table<double, kMaxStations>;
    using NameTable = Table<std::string, kMaxStations>;

    // The sightings of one direction, forward or back, one per station: five parallel tables of
    // the readings.
    struct SightingTables {
        explicit SightingTables(Runtime& run) : az(run), zen(run), di(run), ai(run), av(run) {}
        StationTable az;   ///< L.Az, horizontal circle reading
        StationTable zen;  ///< L.Zen, zenith reading; radians while the computation needs them
        StationTable di;   ///< slope distance
        StationTable ai;   ///< instrument height
        StationTable av;   ///< target height
    };

public:
    Traverse(Session& session, bool reduced) : session_(session), reduced_(reduced) {}

    // The whole computation: reading, computing (traverse.cpp), then the report
    // (traverse_report.cpp).
    void compute() {
        readInput();
        transferBearings();
        computeDistances();
        computeHeights();
        computeCoordinates();
        returnToGrads();
        writeHead();
        writeObservations();
        writeSidesAndBearings();
        writeHeightsAndClosures();
        writeCoordinates();
    }

private:
    // The stations' count as a double, and the count minus 1 (the number of sides).
    double n() const { return stationCount_; }
    double sides() const { return static_cast<double>(stationCount_) - 1; }
    // The traverse length: key 2's sum of the side lengths, key 3's sum of the plane distances.
    double traverseLength() const { return reduced_ ? planeDistanceSum_ : sideLengthSum_; }

    // Reading and computing.
    void readSighting(SightingTables& t, double i);
    void readInput();
    void transferBearings();
    void computeDistances();
    void computeHeights();
    void computeCoordinates();
    void returnToGrads();

    // The report.
    void writeHead();
    void writeSightingRow(int first, SightingTables& t, double i, double sighted);
    void writeObservations();
    void writeSideTable(int loop, StationTable& value, std::string_view templ);
    void writeClosureLabel(int label, int labelColumn, std::string_view text, int valueColumn);
    void writeSidesAndBearings();
    void writeHeightsAndClosures();
    void writeCoordinates();

    Session& session_;
    Runtime& run_ = session_.run;
    const bool reduced_;
    const TraverseSteps& s_ = reduced_ ? kReducedTraverseSteps : kTraverseSteps;
    FieldReader in_{session_.run, session_.files, file::kInput};
    ReportWriter out_{session_.run, session_.files};

    double pi_ = 0;
    double earthRadius_ = 0;
    Counter stationCount_ = 0;
    std::string surveyTitle_;
    KnownVertex start_;
    KnownVertex end_;
    std::string observerName_;
    std::string calculatorName_;
    Counter i_ = 0;

    NameTable stationName_{run_};
    SightingTables forward_{run_};
    SightingTables back_{run_};
    // Entries 1..n - 1: the bearing of each side; entry n: the angular closure error.
    StationTable sideBearing_{run_};
    StationTable forwardHorizontalDistance_{run_};
    StationTable backHorizontalDistance_{run_};
    StationTable sideLength_{run_};
    StationTable forwardHeightDifference_{run_};
    StationTable backHeightDifference_{run_};
    StationTable meanHeightDifference_{run_};
    StationTable compensatedHeight_{run_};
    StationTable stationM_{run_};
    StationTable stationP_{run_};
    StationTable incrementM_{run_};
    StationTable incrementP_{run_};
    StationTable ellipsoidDistance_{run_};
    StationTable planeDistance_{run_};

    double angularCorrection_ = 0;
    float sideWeight_ = 0;
    double sideLengthSum_ = 0;
    double heightDifferenceSum_ = 0;
    double vertexHeightDifference_ = 0;
    double altimetricClosure_ = 0;
    double heightCorrectionPerMetre_ = 0;
    float altimetricTolerance_ = 0;
    double planeDistanceSum_ = 0;
    double incrementSumM_ = 0;
    double absoluteIncrementSumM_ = 0;
    double incrementSumP_ = 0;
    double absoluteIncrementSumP_ = 0;
    double vertexDifferenceM_ = 0;
    double vertexDifferenceP_ = 0;
    double closureM_ = 0;
    double closureP_ = 0;
    double linearClosure_ = 0;
    double relativeClosure_ = 0;
    double correctionFactorM_ = 0;
    double correctionFactorP_ = 0;
    double angularTolerance_ = 0;
    float linearTolerance_ = 0;
};

}  // namespace topo
