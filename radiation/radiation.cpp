#include "radiation/radiation.h"

#include <cmath>
#include <memory>

#include "common/files/files.h"
#include "common/files/report_line.h"
#include "common/runtime/table.h"
#include "common/session/session.h"
#include "common/survey/radiation_station.h"
#include "common/survey/survey.h"

namespace topo {

namespace {

// The step numbers of one key. Key 4 has no reduction steps (0 where a step does not exist).
struct RadiationSteps {
    int pi;
    int earthRadius;
    int readHead;  // the survey title and the station count
    int header;    // the report header, five steps
    int stationLoop;
    int readStation;
    int pointLoop;
    int readPoint;
    int toRadians;  // Az, R0, Z: three steps
    int bearing;
    int horizontalDistance;
    int provisional;  // M, P, N: three steps
    int ellipsoid;
    int plane;
    int reduced;        // final M, P, N: three steps
    int toGrads;        // Az, R0, Z: three steps
    int stationBlanks;  // two steps
    int block;          // writeRadiationStationBlock, twelve steps
    int lineLoop;
    int pointLines;  // seventeen steps
    int coordinateLine;
    int observer;
    int calculator;
    int signature;  // the signature block, seven steps
    int close;
};

// clang-format off
constexpr RadiationSteps kWithoutReduction{
    .pi = 910, .earthRadius = 0, .readHead = 911, .header = 912,
    .stationLoop = 918, .readStation = 919, .pointLoop = 921, .readPoint = 922,
    .toRadians = 923, .bearing = 926, .horizontalDistance = 0, .provisional = 927,
    .ellipsoid = 0, .plane = 0, .reduced = 0, .toGrads = 930, .stationBlanks = 935,
    .block = 937, .lineLoop = 951, .pointLines = 952, .coordinateLine = 0, .observer = 972,
    .calculator = 973, .signature = 976, .close = 984};

constexpr RadiationSteps kWithReduction{
    .pi = 1019, .earthRadius = 1020, .readHead = 1021, .header = 1022,
    .stationLoop = 1028, .readStation = 1029, .pointLoop = 1031, .readPoint = 1032,
    .toRadians = 1033, .bearing = 1036, .horizontalDistance = 1038, .provisional = 1039,
    .ellipsoid = 1045, .plane = 1049, .reduced = 1053, .toGrads = 1059, .stationBlanks = 1064,
    .block = 1066, .lineLoop = 1080, .pointLines = 1081, .coordinateLine = 1099,
    .observer = 1104, .calculator = 1105, .signature = 1108, .close = 1116};
// clang-format on

constexpr int kMaxPoints = 300;  ///< points of a station: tables of entries 0 to 300

using PointTable = Table<double, kMaxPoints>;
using NameTable = Table<std::string, kMaxPoints>;

class Radiation {
public:
    Radiation(Session& session, bool reduced) : session_(session), reduced_(reduced) {}

    void compute();

private:
    void computePoint();
    void writePoint();
    // The horizontal length of point j, formed anew wherever a step needs it.
    double d(double j) { return horizontalDistance(di_[j], z_[j]); }
    // The height of point j from the station over the vertical component v:
    // ((N + Ai) - Av) + v + pow(d, 2) * (pow(10, -8) * 6.82), summed in this order.
    double height(double j, double v) {
        return ((station_.n + station_.ai) - av_[j]) + v + curvatureTerm(d(j));
    }

    Session& session_;
    Runtime& run_ = session_.run;
    const bool reduced_;
    const RadiationSteps& s_ = reduced_ ? kWithReduction : kWithoutReduction;
    FieldReader in_{session_.run, session_.files, file::kInput};
    ReportWriter out_{session_.run, session_.files};

    double pi_ = 0;
    double earthRadius_ = 0;
    std::string surveyTitle_;
    Counter stationCount_ = 0;
    Counter stationCounter_ = 0;
    RadiationStation station_;
    Counter j_ = 0;
    std::string observerName_;
    std::string calculatorName_;

    // Point tables, entry j for point j of the current station; refilled by every station.
    NameTable name_{run_};
    PointTable az_{run_}, z_{run_}, di_{run_}, av_{run_}, bearing_{run_};
    PointTable m_{run_}, p_{run_}, n_{run_};
    PointTable horizontal_{run_}, ellipsoid_{run_}, plane_{run_};
};

void Radiation::compute() {
    Runtime& run = run_;
    run.step(s_.pi, [&] { pi_ = kProgramPi; });
    if (reduced_) run.step(s_.earthRadius, [&] { earthRadius_ = kEarthRadius; });
    run.step(s_.readHead, [&] {
        in_.read(surveyTitle_);
        in_.read(stationCount_);
    });
    writeReportHeader(run, out_, file::kReport, s_.header, surveyTitle_);

    run.loop(s_.stationLoop, stationCounter_, 1, stationCount_, [&] {
        run.step(s_.readStation, [&] { readRadiationStation(in_, station_); });
        run.loop(s_.pointLoop, j_, 1, station_.pointCount, [&] {
            run.step(s_.readPoint, [&] {
                in_.read(name_.slot(j_));
                in_.read(az_.slot(j_));
                in_.read(z_.slot(j_));
                in_.read(di_.slot(j_));
                in_.read(av_.slot(j_));
            });
            computePoint();
        });
        run.step(s_.stationBlanks, [&] { out_.blank(file::kReport); });
        run.step(s_.stationBlanks + 1, [&] { out_.blank(file::kReport); });
        writeRadiationStationBlock(run, out_, s_.block, station_);
        run.loop(s_.lineLoop, j_, 1, station_.pointCount, [&] { writePoint(); });
    });

    run.step(s_.observer, [&] { in_.read(observerName_); });
    run.step(s_.calculator, [&] { in_.read(calculatorName_); });
    writeSignatureBlock(run, out_, file::kReport, s_.signature, observerName_, calculatorName_,
                        session_.reportDate);
    run.step(s_.close, [&] { session_.files.closeAll(); });
}

void Radiation::computePoint() {
    Runtime& run = run_;
    RadiationStation& st = station_;
    const double j = j_;
    const int r = s_.toRadians;
    run.step(r, [&] { az_.set(j, [&] { return gradsToRadians(az_[j], pi_); }); });
    run.step(r + 1, [&] { st.r0 = gradsToRadians(st.r0, pi_); });
    run.step(r + 2, [&] { z_.set(j, [&] { return gradsToRadians(z_[j], pi_); }); });
    run.step(s_.bearing, [&] { bearing_.set(j, [&] { return az_[j] + st.r0; }); });
    if (reduced_) {
        run.step(s_.horizontalDistance, [&] { horizontal_.set(j, [&] { return d(j); }); });
    }
    // The point by the increment rule from the unreduced horizontal length; with the
    // reduction these are the provisional coordinates that the reductions need.
    const int c = s_.provisional;
    run.step(c, [&] { m_.set(j, [&] { return st.m + incrementM(bearing_[j], d(j)); }); });
    run.step(c + 1, [&] { p_.set(j, [&] { return st.p + incrementP(bearing_[j], d(j)); }); });
    // The height over the vertical component Di * cos(Z).
    run.step(c + 2, [&] { n_.set(j, [&] { return height(j, di_[j] * std::cos(z_[j])); }); });
    if (reduced_) {
        run.step(s_.ellipsoid, [&] {
            ellipsoid_.set(
                j, [&] { return ellipsoidReduction(horizontal_[j], st.n, n_[j], earthRadius_); });
        });
        run.step(s_.plane, [&] {
            plane_.set(j, [&] { return planeReduction(ellipsoid_[j], st.m, m_[j]); });
        });
        const int f = s_.reduced;
        run.step(f, [&] { m_.set(j, [&] { return st.m + incrementM(bearing_[j], plane_[j]); }); });
        run.step(f + 1,
                 [&] { p_.set(j, [&] { return st.p + incrementP(bearing_[j], plane_[j]); }); });
        // The final height takes the plane distance over the tangent of the zenith angle as its
        // vertical component, and keeps the unreduced length in its curvature term.
        run.step(f + 2, [&] { n_.set(j, [&] { return height(j, plane_[j] / std::tan(z_[j])); }); });
    }
    const int g = s_.toGrads;
    run.step(g, [&] { az_.set(j, [&] { return radiansToGrads(az_[j], pi_); }); });
    run.step(g + 1, [&] { st.r0 = radiansToGrads(st.r0, pi_); });
    run.step(g + 2, [&] { z_.set(j, [&] { return radiansToGrads(z_[j], pi_); }); });
}

void Radiation::writePoint() {
    Runtime& run = run_;
    ReportWriter& w = out_;
    const double j = j_;
    const int l = s_.pointLines;
    // A table entry is read only when the line reaches it, so an index beyond the table loses
    // the rest of its line but keeps what stands before it.
    const auto name = [&] { return name_[j]; };
    run.step(l, [&] { w.blank(file::kReport); });
    run.step(l + 1, [&] { w.line(file::kReport, tab(5), "**", tab(8), name); });
    run.step(l + 2, [&] { w.part(file::kReport, tab(15), "Az=", tab(19)); });
    run.step(l + 3, [&] { w.part(file::kReport, pic(az_[j], "###.####"), tab(29)); });
    run.step(l + 4, [&] { w.part(file::kReport, "Z=", tab(32)); });
    run.step(l + 5, [&] { w.part(file::kReport, pic(z_[j], "###.####"), tab(42)); });
    run.step(l + 6, [&] { w.part(file::kReport, "Di=", tab(46)); });
    run.step(l + 7, [&] { w.part(file::kReport, pic(di_[j], "####.###"), tab(56)); });
    run.step(l + 8, [&] { w.part(file::kReport, "Av=", tab(60)); });
    run.step(l + 9, [&] { w.line(file::kReport, pic(av_[j], "#.###")); });
    run.step(l + 10, [&] { w.blank(file::kReport); });
    run.step(l + 11, [&] { w.part(file::kReport, tab(30), "M=", tab(33)); });
    run.step(l + 12, [&] { w.line(file::kReport, pic(m_[j], "#######.###")); });
    run.step(l + 13, [&] { w.part(file::kReport, tab(30), "P=", tab(33)); });
    run.step(l + 14, [&] { w.line(file::kReport, pic(p_[j], "#######.###")); });
    run.step(l + 15, [&] { w.part(file::kReport, tab(30), "N=", tab(33)); });
    run.step(l + 16, [&] { w.line(file::kReport, pic(n_[j], "#######.###")); });
    if (reduced_) {
        constexpr std::string_view kList = "#########.###";
        run.step(s_.coordinateLine, [&] {
            w.line(file::kCoordinateList, name, pic(m_[j], kList), pic(p_[j], kList),
                   pic(n_[j], kList));
        });
    }
}

}  // namespace

void computeRadiation(Session& session, bool reduced) {
    auto radiation = std::make_unique<Radiation>(session, reduced);
    radiation->compute();
}

constinit const Computation kRadiation{
    {"4", 50, 883},
    {"        IRRADIACAO SEM REDUCAO AO PLANO CARTOGRAFICO       ", 885, 889, 903, 906, false},
    [](Session& session) { computeRadiation(session, false); }};

constinit const Computation kReducedRadiation{
    {"5", 51, 988},
    {"        IRRADIACAO COM REDUCAO AO PLANO CARTOGRAFICO       ", 990, 994, 1008, 1012, true},
    [](Session& session) { computeRadiation(session, true); }};

}  // namespace topo
