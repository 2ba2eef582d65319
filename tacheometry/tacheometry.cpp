#include "tacheometry/tacheometry.h"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "common/files/field_reader.h"
#include "common/files/files.h"
#include "common/files/report_line.h"
#include "common/files/report_writer.h"
#include "common/runtime/table.h"
#include "common/session/session.h"
#include "common/survey/radiation_station.h"
#include "common/survey/survey.h"

namespace topo {

namespace {

constexpr std::string_view kCoordinateTemplate = "#######.###";  ///< M and P of a point
constexpr std::string_view kHeightTemplate = "####.###";         ///< N of a point

// The step numbers of the point loop of one mode.
struct PointSteps {
    int loop;
    int read;
    int zenith;  // vertical angle to zenith angle in radians: five steps
    int horizontalDistance;
    int height;
    int azimuth;  // Az to radians
    int m;
    int p;
    int row;  // the point's row of the table: four steps
};

// clang-format off
constexpr PointSteps kStadiaSteps{
    .loop = 1193, .read = 1194, .zenith = 1196, .horizontalDistance = 1201, .height = 1202,
    .azimuth = 1204, .m = 1207, .p = 1208, .row = 1209};
constexpr PointSteps kDistanceSteps{
    .loop = 1219, .read = 1220, .zenith = 1222, .horizontalDistance = 1227, .height = 1228,
    .azimuth = 1230, .m = 1232, .p = 1233, .row = 1234};
// clang-format on

// An option code holds when the whole field is the one letter, in upper or in lower case.
bool isCode(const std::string& field, char upper, char lower) {
    return field == std::string(1, upper) || field == std::string(1, lower);
}

constexpr int kMaxPoints = 300;  ///< points of a station: tables of entries 0 to 300
// The staff readings and the horizontal distances have room for more rows than a station can
// have points: the point name, read first, limits a station to 300 points.
constexpr int kMaxRows = 700;

using NameTable = Table<std::string, kMaxPoints>;
using PointTable = Table<double, kMaxPoints>;
using RowTable = Table<double, kMaxRows>;

class Tacheometry {
public:
    explicit Tacheometry(Session& session) : session_(session) {}

    void compute();

private:
    void station();
    void stadiaPoint();
    void distancePoint();
    void toZenith(const PointSteps& s, double j);
    void locate(const PointSteps& s, double j);
    void writeRow(const PointSteps& s, double j);

    Session& session_;
    Runtime& run_ = session_.run;
    FieldReader in_{session_.run, session_.files, file::kInput};
    ReportWriter out_{session_.run, session_.files};

    std::string verticalAngleCode_;
    std::string circleCode_;
    std::string distanceCode_;
    std::string surveyTitle_;
    Counter stationCount_ = 0;
    Counter stationCounter_ = 0;
    RadiationStation station_;  ///< R0 in grads until step 1190 of the station, then radians
    Counter stadiaPoint_ = 0;
    Counter distancePoint_ = 0;
    double pi_ = 0;
    std::string observerName_;
    std::string calculatorName_;

    // Point tables, entry j for point j of the current station; refilled by every station.
    NameTable name_{run_};
    PointTable az_{run_};  ///< grads as read, then radians
    PointTable z_{run_};   ///< the vertical angle as read, then a zenith angle, then radians
    PointTable di_{run_}, av_{run_};
    RowTable upper_{run_}, lower_{run_};
    RowTable horizontal_{run_};
    PointTable m_{run_}, p_{run_}, n_{run_};
};

void Tacheometry::compute() {
    Runtime& run = run_;
    run.step(1155, [&] { pi_ = kProgramPi; });
    run.step(1157, [&] {
        in_.read(verticalAngleCode_);
        in_.read(circleCode_);
        in_.read(distanceCode_);
    });
    run.step(1158, [&] {
        in_.read(surveyTitle_);
        in_.read(stationCount_);
    });
    writeReportHeader(run, out_, file::kReport, 1159, surveyTitle_);
    run.loop(1165, stationCounter_, 1, stationCount_, [&] { station(); });
    run.step(1243, [&] { in_.read(observerName_); });
    run.step(1244, [&] { in_.read(calculatorName_); });
    writeSignatureBlock(run, out_, file::kReport, 1247, observerName_, calculatorName_,
                        session_.reportDate);
}

void Tacheometry::station() {
    Runtime& run = run_;
    ReportWriter& w = out_;
    run.step(1166, [&] { readRadiationStation(in_, station_); });
    run.step(1170, [&] { w.blank(file::kReport); });
    writeRadiationStationBlock(run, w, 1171, station_);
    run.step(1184, [&] { w.blank(file::kReport); });
    run.step(1185, [&] { w.part(file::kReport, tab(7), "PONTO", tab(22)); });
    run.step(1186, [&] { w.part(file::kReport, "M", tab(36)); });
    run.step(1187, [&] { w.part(file::kReport, "P", tab(46)); });
    run.step(1188, [&] { w.line(file::kReport, "N"); });
    run.step(1190, [&] { station_.r0 = gradsToRadians(station_.r0, pi_); });
    if (run.test(1192, [&] { return isCode(distanceCode_, 'D', 'd'); })) {
        run.land(1218);
        run.step(1218, [&] { session_.console.clearScreen(); });
        run.loop(kDistanceSteps.loop, distancePoint_, 1, station_.pointCount,
                 [&] { distancePoint(); });
    } else {
        run.loop(kStadiaSteps.loop, stadiaPoint_, 1, station_.pointCount, [&] { stadiaPoint(); });
        run.land(1242);
    }
    // Both modes join here for the next station.
    run.step(1242, [] {});
}

void Tacheometry::stadiaPoint() {
    Runtime& run = run_;
    const RadiationStation& st = station_;
    const PointSteps& s = kStadiaSteps;
    const double j = stadiaPoint_;
    run.step(s.read, [&] {
        in_.read(name_.slot(j));
        in_.read(az_.slot(j));
        in_.read(z_.slot(j));
        in_.read(upper_.slot(j));
        in_.read(lower_.slot(j));
    });
    toZenith(s, j);
    run.step(s.horizontalDistance, [&] {
        horizontal_.set(j, [&] { return stadiaHorizontalDistance(upper_[j], lower_[j], z_[j]); });
    });
    // N(j) = cos(Z) * (sin(Z) * ((U - L) * 100)) + N + Ai - (U + L) / 2, from left to right: the
    // vertical component, the station and instrument heights, less the middle-hair reading.
    run.step(s.height, [&] {
        n_.set(j, [&] {
            const double u = upper_[j];
            const double l = lower_[j];
            return std::cos(z_[j]) * (std::sin(z_[j]) * ((u - l) * kStadiaConstant)) + st.n +
                   st.ai - (u + l) / 2;
        });
    });
    locate(s, j);
    writeRow(s, j);
}

void Tacheometry::distancePoint() {
    Runtime& run = run_;
    const RadiationStation& st = station_;
    const PointSteps& s = kDistanceSteps;
    const double j = distancePoint_;
    run.step(s.read, [&] {
        in_.read(name_.slot(j));
        in_.read(az_.slot(j));
        in_.read(z_.slot(j));
        in_.read(di_.slot(j));
        in_.read(av_.slot(j));
    });
    toZenith(s, j);
    run.step(s.horizontalDistance,
             [&] { horizontal_.set(j, [&] { return horizontalDistance(di_[j], z_[j]); }); });
    // N(j) = ((Di * cos(Z) + N) + Ai) - Av, without a curvature and refraction term.
    run.step(s.height, [&] {
        n_.set(j, [&] { return ((di_[j] * std::cos(z_[j]) + st.n) + st.ai) - av_[j]; });
    });
    locate(s, j);
    writeRow(s, j);
}

// The vertical angle of point j as the option codes give it, turned into a zenith angle in
// radians in place.
void Tacheometry::toZenith(const PointSteps& s, double j) {
    Runtime& run = run_;
    const int a = s.zenith;
    // An elevation above the horizon is taken from the right angle.
    run.when(
        a, [&] { return isCode(verticalAngleCode_, 'V', 'v'); },
        [&] { z_.set(j, [&] { return kRightAngle - z_[j]; }); });
    // A negative angle gets the full circle added, once.
    run.when(
        a + 1, [&] { return z_[j] < 0; }, [&] { z_.set(j, [&] { return z_[j] + kFullCircle; }); });
    // A nadir angle is taken from the half circle.
    run.when(
        a + 2, [&] { return isCode(verticalAngleCode_, 'N', 'n'); },
        [&] { z_.set(j, [&] { return kHalfCircle - z_[j]; }); });
    // A reading in the inverse circle position is taken from the full circle.
    run.when(
        a + 3, [&] { return isCode(circleCode_, 'I', 'i'); },
        [&] { z_.set(j, [&] { return kFullCircle - z_[j]; }); });
    run.step(a + 4, [&] { z_.set(j, [&] { return gradsToRadians(z_[j], pi_); }); });
}

// Point j along its bearing Az + R0 (radians, used unchanged beyond a full turn or below zero).
void Tacheometry::locate(const PointSteps& s, double j) {
    Runtime& run = run_;
    const RadiationStation& st = station_;
    run.step(s.azimuth, [&] { az_.set(j, [&] { return gradsToRadians(az_[j], pi_); }); });
    run.step(s.m,
             [&] { m_.set(j, [&] { return st.m + incrementM(az_[j] + st.r0, horizontal_[j]); }); });
    run.step(s.p,
             [&] { p_.set(j, [&] { return st.p + incrementP(az_[j] + st.r0, horizontal_[j]); }); });
}

void Tacheometry::writeRow(const PointSteps& s, double j) {
    Runtime& run = run_;
    ReportWriter& w = out_;
    const int r = s.row;
    // The name is read only when the line reaches it, so an index beyond the table keeps the
    // tab before it.
    const auto name = [&] { return name_[j]; };
    run.step(r, [&] { w.part(file::kReport, tab(5), name, tab(15)); });
    run.step(r + 1, [&] { w.part(file::kReport, pic(m_[j], kCoordinateTemplate), tab(29)); });
    run.step(r + 2, [&] { w.part(file::kReport, pic(p_[j], kCoordinateTemplate), tab(42)); });
    run.step(r + 3, [&] { w.line(file::kReport, pic(n_[j], kHeightTemplate)); });
}

}  // namespace

void computeTacheometry(Session& session) {
    // Its tables are large; they live on the heap for the run.
    auto tacheometry = std::make_unique<Tacheometry>(session);
    tacheometry->compute();
}

constinit const Computation kTacheometry{
    {"6", 52, 1120},
    {"                                CLASSICO                   ", 1122, 1126, 1150, 1153, false},
    computeTacheometry};

}  // namespace topo
