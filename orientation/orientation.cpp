#include "orientation/orientation.h"

#include <cmath>

#include "common/files/field_reader.h"
#include "common/files/report_line.h"
#include "common/files/report_writer.h"
#include "common/runtime/table.h"
#include "common/session/session.h"
#include "common/survey/survey.h"

namespace topo {

namespace {

// Bearings and the mean are truncated (towards minus infinity) to five decimals by this scale.
constexpr double kFiveDecimals = 100000;

constexpr std::string_view kReadingTemplate = "###.####";       ///< Lv
constexpr std::string_view kOrientationTemplate = "###.#####";  ///< R0 and its mean

// A mean of values taken across the zero, brought back once into 0 <= R0 medio < 400.
double intoCircle(double mean) {
    if (mean < 0) return mean + kFullCircle;
    if (mean >= kFullCircle) return mean - kFullCircle;
    return mean;
}

constexpr int kMaxSightings = 20;  ///< sightings of a station: tables of entries 0 to 20

using SightingTable = Table<double, kMaxSightings>;
using TargetNameTable = Table<std::string, kMaxSightings>;

class Orientation {
public:
    explicit Orientation(Session& session) : session_(session) {}

    void compute();

private:
    void computeSighting();
    double nextToFirst(double j);
    void writeStation();

    // The coordinate differences from the station to the latest target read, formed afresh
    // wherever a step needs them.
    double dM() const { return targetM_ - stationM_; }
    double dP() const { return targetP_ - stationP_; }

    Session& session_;
    Runtime& run_ = session_.run;
    FieldReader in_{session_.run, session_.files, file::kInput};
    ReportWriter out_{session_.run, session_.files};

    std::string surveyTitle_;
    Counter stationCount_ = 0;
    Counter i_ = 0;
    std::string stationName_;
    double stationM_ = 0;
    double stationP_ = 0;
    Counter sightingCount_ = 0;
    Counter j_ = 0;
    // Only the latest target's coordinates are held; a sighting whose fields are not read
    // keeps those of the one before.
    double targetM_ = 0;
    double targetP_ = 0;
    // First the sum of the station's R0 values, then their mean.
    double r0Medio_ = 0;
    // Whether a value of the current station was brought across the zero of the circle to
    // lie next to its first R0, so that the mean has to be brought back into the circle.
    bool acrossZero_ = false;
    std::string observerName_;
    std::string calculatorName_;

    // Entry j for sighting j of the current station; every station overwrites its own entries.
    TargetNameTable targetName_{run_};
    SightingTable bearing_{run_}, lv_{run_}, r0_{run_};
};

void Orientation::compute() {
    Runtime& run = run_;
    run.step(88, [&] {
        in_.read(surveyTitle_);
        in_.read(stationCount_);
    });
    writeReportHeader(run, out_, file::kReport, 89, surveyTitle_);

    run.loop(95, i_, 1, stationCount_, [&] {
        run.step(96, [&] {
            r0Medio_ = 0;
            acrossZero_ = false;
        });
        run.step(97, [&] {
            in_.read(stationName_);
            in_.read(stationM_);
            in_.read(stationP_);
            in_.read(sightingCount_);
        });
        run.loop(99, j_, 1, sightingCount_, [&] { computeSighting(); });
        run.step(112, [&] {
            r0Medio_ = r0Medio_ / static_cast<double>(sightingCount_);
            if (acrossZero_) r0Medio_ = intoCircle(r0Medio_);
        });
        run.step(113, [&] { r0Medio_ = std::floor(r0Medio_ * kFiveDecimals) / kFiveDecimals; });
        writeStation();
    });

    run.step(133, [&] { in_.read(observerName_); });
    run.step(134, [&] { in_.read(calculatorName_); });
    writeSignatureBlock(run, out_, file::kReport, 137, observerName_, calculatorName_,
                        session_.reportDate);
    run.step(145, [&] { session_.files.closeAll(); });
}

void Orientation::computeSighting() {
    Runtime& run = run_;
    const double j = j_;
    // The name's index is checked before any field of the sighting is read, the reading's
    // after the target's coordinates: a sighting beyond the table leaves all its fields unread.
    run.step(100, [&] {
        in_.read(targetName_.slot(j));
        in_.read(targetM_);
        in_.read(targetP_);
        in_.read(lv_.slot(j));
    });
    // The quotient is infinite for dP = 0 (a quarter turn of either sign) and not a number
    // when the target stands on the station.
    run.step(101, [&] { bearing_.set(j, [&] { return std::atan(dM() / dP()); }); });
    run.step(102, [&] { bearing_.set(j, [&] { return orientationRadiansToGrads(bearing_[j]); }); });
    // The quadrant: the arctangent gives -100..100 grads. The tests of steps 103 and 104 are
    // strict, so a target due north (dM = 0, dP > 0) or due east (dP = 0, dM > 0) meets none of
    // them and keeps its arctangent, 0 or a quarter turn; the north-east quadrant is stored
    // again unchanged.
    run.when(
        103, [&] { return dM() > 0 && dP() > 0; },
        [&] { bearing_.set(j, [&] { return bearing_[j]; }); });
    // A target with dP < 0 lies in the south half: half a circle on.
    run.when(
        104, [&] { return dP() < 0; },
        [&] { bearing_.set(j, [&] { return bearing_[j] + kHalfCircle; }); });
    // A target due west (dP = 0, dM < 0) has the arctangent -100 and takes the full circle
    // with the north-west quadrant, so that it gets the bearing 300 and not -100.
    run.when(
        105, [&] { return dM() < 0 && dP() >= 0; },
        [&] { bearing_.set(j, [&] { return bearing_[j] + kFullCircle; }); });
    run.step(106, [&] {
        bearing_.set(j, [&] { return std::floor(bearing_[j] * kFiveDecimals) / kFiveDecimals; });
    });
    run.step(107, [&] { r0_.set(j, [&] { return bearing_[j] - lv_[j]; }); });
    // The full circle is added once, and nothing is ever taken off.
    run.when(
        108, [&] { return r0_[j] < 0; }, [&] { r0_.set(j, [&] { return r0_[j] + kFullCircle; }); });
    run.step(109, [&] { r0Medio_ = r0Medio_ + nextToFirst(j); });
}

// R0 (j) as it enters the station's sum. A round whose orientations lie on both sides of the
// zero of the circle (399.99 and 0.01) would average to half a circle off; every value is
// therefore taken on the side of the zero where the station's first R0 lies, within half a
// circle of it. The first sighting, a value that is not a number and an entry whose index
// fails are summed as they stand.
double Orientation::nextToFirst(double j) {
    const double r0 = r0_[j];
    if (j_ == 1 || run_.failed()) return r0;
    const double first = r0_[1];
    if (r0 - first > kHalfCircle) {
        acrossZero_ = true;
        return r0 - kFullCircle;
    }
    if (r0 - first < -kHalfCircle) {
        acrossZero_ = true;
        return r0 + kFullCircle;
    }
    return r0;
}

void Orientation::writeStation() {
    Runtime& run = run_;
    ReportWriter& w = out_;
    run.step(115, [&] { w.line(file::kReport, "         Orientacao de Giro em: ", stationName_); });
    run.loop(117, j_, 1, sightingCount_, [&] {
        const double j = j_;
        // The name is read only when the line reaches it, so a sighting beyond the table keeps
        // the blanks before it.
        const auto name = [&] { return targetName_[j]; };
        run.step(118, [&] { w.blank(file::kReport); });
        run.step(119, [&] { w.part(file::kReport, tab(5), name); });
        run.step(120, [&] { w.part(file::kReport, tab(25), "Lv=", tab(29)); });
        run.step(121, [&] { w.part(file::kReport, pic(lv_[j], kReadingTemplate), tab(41)); });
        run.step(122, [&] { w.part(file::kReport, "R0=", tab(45)); });
        run.step(123, [&] { w.line(file::kReport, pic(r0_[j], kOrientationTemplate)); });
    });
    run.step(125, [&] { w.blank(file::kReport); });
    run.step(126, [&] { w.blank(file::kReport); });
    run.step(127, [&] { w.part(file::kReport, tab(41), "R0 medio=", tab(51)); });
    run.step(128, [&] { w.line(file::kReport, pic(r0Medio_, kOrientationTemplate)); });
    run.step(129, [&] { w.blank(file::kReport); });
    run.step(130, [&] { w.blank(file::kReport); });
}

}  // namespace

void computeOrientation(Session& session) {
    // Its tables are small; it lives on the stack for the computation.
    Orientation(session).compute();
}

constinit const Computation kOrientation{
    {"1", 47, 56},
    {"                           ORIENTACAO DE GIRO              ", 58, 62, 82, 85, false},
    computeOrientation};

}  // namespace topo
