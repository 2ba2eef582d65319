// PROG.TXT's formulas held against the reports. Every constant is read from PROG.TXT's own
// text, in the statement that gives it; the formula it belongs to is evaluated on the inputs of
// an example of examples/ or of a small case, and must give the number that the program prints,
// to its last printed digit. A wrong constant or a changed formula in PROG.TXT fails a row.
// The figures of PROG.TXT's worked examples, and the causes it names for errors, are read from
// its text the same way and given to the program, which must print or raise what PROG.TXT says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/computation_run.h"
#include "support/temp_dir.h"

namespace topo {
namespace {

namespace fs = std::filesystem;
using testing::readAll;
using testing::reportLines;
using testing::TempDir;

const fs::path kProgram = TOPO_PROGRAM;
const fs::path kSource = TOPO_SOURCE;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double rad(double grads) {
    return grads * std::numbers::pi / 200;
}

// PROG.TXT as one line: every run of blanks and line ends becomes one blank, so that a
// statement is found however its lines are wrapped or its table columns are padded.
const std::string& progTxt() {
    static const std::string flat = [] {
        const std::string text = readAll((kSource / "PROG.TXT").string());
        std::string out;
        for (const char ch : text) {
            const bool blank = ch == ' ' || ch == '\n' || ch == '\r';
            if (!blank) {
                out += ch;
            } else if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        }
        return out;
    }();
    return flat;
}

// The numbers of the statement of PROG.TXT that pattern matches, one for each group; NaN for
// each, and a failure, when PROG.TXT no longer makes that statement.
std::vector<double> stated(const std::string& pattern) {
    const std::regex re(pattern);
    std::smatch m;
    if (!std::regex_search(progTxt(), m, re)) {
        ADD_FAILURE() << "PROG.TXT does not state: " << pattern;
        return std::vector<double>(re.mark_count(), kNaN);
    }
    std::vector<double> numbers;
    for (size_t g = 1; g < m.size(); ++g) numbers.push_back(std::stod(m[g].str()));
    return numbers;
}

double statedConstant(const std::string& pattern) {
    return stated(pattern).at(0);
}

// The same, each group as PROG.TXT writes it; empty texts when PROG.TXT does not state it.
std::vector<std::string> statedText(const std::string& pattern) {
    const std::regex re(pattern);
    std::smatch m;
    if (!std::regex_search(progTxt(), m, re)) {
        ADD_FAILURE() << "PROG.TXT does not state: " << pattern;
        return std::vector<std::string>(re.mark_count());
    }
    return std::vector<std::string>(m.begin() + 1, m.end());
}

// The formulas as PROG.TXT states them; a number in a pattern is taken from PROG.TXT.
const std::string kNumber = "([0-9.]+(?:E[-+]?[0-9]+)?)";
const std::string kCurvature = "c x d x d, com c = " + kNumber + " por metro";
const std::string kEarthRadius = R"(De = D x R / \(Nm \+ R\), com R = )" + kNumber + " m";
const std::string kPlane =
    R"(Dp = De x \(1 \+ K x \(M1 x M1 \+ M1 x M2 \+ M2 x M2\)\), com K = )" + kNumber;
const std::string kAngularTolerance =
    "TOLERANCIA ANGULAR = " + kNumber + R"( x raiz\(NE\) / \(D / \(NE - 1\)\) em grados)";
const std::string kAltimetricTolerance =
    "TOLERANCIA ALTIMETRICA = " + kNumber + R"( x raiz\(NE - 1\) em metros)";
const std::string kLinearTolerance =
    "TOLERANCIA LINEAR = " + kNumber + R"( x raiz\(D\) \+ )" + kNumber + " em metros";
// Statements without a constant of their own, whose shape the rows below evaluate.
const std::string kSideLength =
    "a media das distancias horizontais Di x sen Z das suas duas visadas";
const std::string kForwardHeight = R"(para a frente = Ai \+ d / tg Z - Av \+ c x d x d)";
const std::string kBackHeight = "para tras = o mesmo com a visada para tras da estacao seguinte";
const std::string kRadiationHeight = R"(N = N da estacao \+ Ai - Av \+ Di x cos Z \+ c x d x d)";
const std::string kReducedM = R"(M = M da estacao \+ Dp x sen\(R0 \+ Az\))";
const std::string kReducedHeight = R"(N = N da estacao \+ Ai - Av \+ Dp / tg Z \+ c x d x d)";
const std::string kKey3Heights = "Nm a media das cotas compensadas";
const std::string kKey5Heights =
    "Nm a media da cota da estacao e da cota do ponto calculada como na tecla 4";

// The input of a traverse: the count and each station's sightings, by station number.
struct Sighting {
    double az = 0, zen = 0, di = 0, ai = 0, av = 0;
};
struct TraverseInput {
    int stations = 0;
    std::vector<Sighting> forward, back;  // entries 1..stations
};

TraverseInput readTraverse(const std::string& text) {
    std::vector<std::string> f;
    std::string field;
    for (const char ch : text) {
        if (ch == ',' || ch == '\n') {
            f.push_back(field);
            field.clear();
        } else if (ch != '\r') {
            field += ch;
        }
    }
    f.push_back(field);
    TraverseInput t;
    t.stations = std::stoi(f.at(0));
    t.forward.resize(t.stations + 1);
    t.back.resize(t.stations + 1);
    const auto sighting = [&](size_t at) {
        return Sighting{std::stod(f.at(at)), std::stod(f.at(at + 1)), std::stod(f.at(at + 2)),
                        std::stod(f.at(at + 3)), std::stod(f.at(at + 4))};
    };
    size_t at = 10;  // the count, the title and the two vertices come first
    t.forward[1] = sighting(at + 1);
    at += 6;
    for (int s = 2; s < t.stations; ++s) {
        t.back[s] = sighting(at + 1);
        t.forward[s] = sighting(at + 6);
        at += 11;
    }
    t.back[t.stations] = sighting(at + 1);
    return t;
}

// The sighting of a radiated point: its name, zenith angle, slope distance and target height.
struct PointSighting {
    const char* name;
    double z, di, av;
};

// A radiation file of one station, E1 at M, P 2000, height n, R0 0 and instrument height ai,
// and its points, each read at Az 100: towards +M, so that a point's M less the station's is
// its horizontal length.
std::string radiationFile(double m, double n, double ai, const std::vector<PointSighting>& points) {
    std::ostringstream f;
    f << "CASO PEQUENO,1\nE1," << m << ",2000," << n << ",0," << ai << "," << points.size() << "\n";
    for (const PointSighting& p : points) {
        f << p.name << ",100," << p.z << "," << p.di << "," << p.av << "\n";
    }
    f << "A\nB\n";
    return f.str();
}

// The horizontal length of side i: the mean of its two sightings' horizontal distances.
double sideLength(const TraverseInput& t, int i) {
    const Sighting& f = t.forward[i];
    const Sighting& b = t.back[i + 1];
    return (f.di * std::sin(rad(f.zen)) + b.di * std::sin(rad(b.zen))) / 2;
}

// The words of a line of a report, split at its blanks.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The field that follows label in the report, the first time it stands there after from.
std::string fieldAfter(const std::string& report, const std::string& label,
                       const std::string& from = "") {
    const size_t start = report.find(from);
    const size_t at = start == std::string::npos ? start : report.find(label, start);
    if (at == std::string::npos) return "(" + label + " not in the report)";
    const std::vector<std::string> rest =
        words(report.substr(at + label.size(), report.find('\r', at) - at - label.size()));
    return rest.empty() ? "(nothing after " + label + ")" : rest.front();
}

// The rows of a table: the lines after the line holding head, from the first one that holds
// marker up to the first one that does not.
std::vector<std::string> tableRows(const std::string& report, const std::string& head,
                                   const std::string& marker) {
    const std::vector<std::string> lines = reportLines(report);
    std::vector<std::string> rows;
    size_t k = 0;
    while (k < lines.size() && lines[k].find(head) == std::string::npos) ++k;
    ++k;
    while (k < lines.size() && lines[k].find(marker) == std::string::npos) ++k;
    for (; k < lines.size() && lines[k].find(marker) != std::string::npos; ++k) {
        rows.push_back(lines[k]);
    }
    return rows;
}

// The value of each side in a side table: the field after the row's "=".
std::vector<std::string> sideColumn(const std::string& report, const std::string& head) {
    std::vector<std::string> values;
    for (const std::string& row : tableRows(report, head, "De:")) {
        values.push_back(words(row.substr(row.rfind('=') + 1)).at(0));
    }
    return values;
}

// The last n fields of every row of a table.
std::vector<std::vector<std::string>> lastFields(const std::vector<std::string>& rows, size_t n) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& row : rows) {
        const std::vector<std::string> w = words(row);
        out.emplace_back(w.end() - static_cast<std::ptrdiff_t>(std::min(n, w.size())), w.end());
    }
    return out;
}

// The coordinate table of a traverse report: M, P and Cv of each station, from station 1; its
// rows are the lines that follow its head, its underline and a blank line.
std::vector<std::vector<std::string>> stationRows(const std::string& report, int stations) {
    const std::vector<std::string> lines = reportLines(report);
    const std::vector<std::string> heads = {"VERTICE", "M", "P", "Cv"};
    size_t head = 0;
    while (head < lines.size() && words(lines[head]) != heads) ++head;
    const auto first = std::min(lines.begin() + static_cast<std::ptrdiff_t>(head + 3), lines.end());
    const auto last = std::min(first + stations, lines.end());
    return lastFields(std::vector<std::string>(first, last), 3);
}

// The value of a printed field; NaN for a field that is no number.
double number(const std::string& field) {
    try {
        return std::stod(field);
    } catch (const std::logic_error&) {
        return kNaN;
    }
}

// What a run of one key left: its report and what it wrote to standard error (its boxes).
struct KeyRun {
    std::string report;
    std::string boxes;
};

// Runs key on the input, with the report (and key 5's list) in a fresh folder. Enter answers
// the first box, if one shows, with Yes; the input then ends, which answers No to the next.
KeyRun runKeyWithBoxes(char key, const std::string& input) {
    TempDir dir;
    std::string keys(1, key);
    keys += dir.write("in.txt", input) + "\n" + (dir / "rel.txt") + "\n";
    if (key == '5') keys += (dir / "xyz.txt") + "\n";
    const testing::ChildExit r = testing::runChild(kProgram, keys + "\n");
    EXPECT_TRUE(r.exited);
    return {readAll(dir / "rel.txt"), r.err};
}

// The report of a run that shows no box.
std::string runKey(char key, const std::string& input) {
    const KeyRun r = runKeyWithBoxes(key, input);
    EXPECT_EQ(r.boxes, "") << "key " << key << ": an error box";
    return r.report;
}

std::string example(const std::string& name) {
    return readAll((kSource / "examples" / name).string());
}

// The example of section 3 of PROG.TXT (keys 2 and 3), as it stands there.
std::string traverseExample() {
    std::istringstream in(readAll((kSource / "PROG.TXT").string()));
    std::string traverse;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "Exemplo (teclas 2 e 3):") {
            inside = true;
        } else if (inside && line.rfind("    ", 0) == 0) {
            traverse += line.substr(4) + "\n";
        } else if (inside && !traverse.empty()) {
            break;
        }
    }
    return traverse;
}

// The lines of an input file with field f (from 0) of line l (from 0) replaced by value.
std::string withField(const std::string& input, size_t l, size_t f, const std::string& value) {
    std::istringstream in(input);
    std::string out;
    size_t row = 0;
    for (std::string line; std::getline(in, line); ++row) {
        if (row == l) {
            size_t start = 0;
            for (size_t k = 0; k < f; ++k) start = line.find(',', start) + 1;
            const size_t end = std::min(line.find(',', start), line.size());
            line = line.substr(0, start) + value + line.substr(end);
        }
        out += line + "\n";
    }
    return out;
}

// The field of line l (from 0), field f (from 0) of an input file.
std::string fieldOf(const std::string& input, size_t l, size_t f) {
    std::istringstream in(input);
    std::string line;
    for (size_t row = 0; row <= l; ++row) std::getline(in, line);
    size_t start = 0;
    for (size_t k = 0; k < f; ++k) start = line.find(',', start) + 1;
    return line.substr(start, line.find(',', start) - start);
}

// One value the program prints beside the same value worked out from PROG.TXT's formula.
struct Row {
    std::string what;
    double formula;
    std::string printed;
};

// The formula's value agrees with the printed one when it rounds to it: within half a unit of
// the last printed digit.
void expectAgrees(const Row& row) {
    ASSERT_EQ(row.printed.find('%'), std::string::npos) << row.what;
    const size_t point = row.printed.find('.');
    const int decimals =
        point == std::string::npos ? 0 : static_cast<int>(row.printed.size() - point - 1);
    const double half = 0.5 * std::pow(10.0, -decimals);
    EXPECT_NEAR(row.formula, number(row.printed), half * (1 + 1e-9))
        << row.what << ": PROG.TXT's formula gives " << row.formula << ", the report "
        << row.printed;
}

TEST(ProgTxtFormulasTest, EachFormulaGivesTheNumberTheProgramPrints) {
    const double c = statedConstant(kCurvature);
    const double earthRadius = statedConstant(kEarthRadius);
    const double k = statedConstant(kPlane);
    const double angular = statedConstant(kAngularTolerance);
    const double altimetric = statedConstant(kAltimetricTolerance);
    const std::vector<double> linear = stated(kLinearTolerance);
    for (const std::string& shape : {kSideLength, kForwardHeight, kBackHeight, kRadiationHeight,
                                     kReducedM, kReducedHeight, kKey3Heights, kKey5Heights}) {
        stated(shape);
    }

    const auto heightDifference = [&](const Sighting& s, double d) {
        return s.ai + d / std::tan(rad(s.zen)) - s.av + c * d * d;
    };
    const auto ellipsoid = [&](double d, double h1, double h2) {
        return d * earthRadius / ((h1 + h2) / 2 + earthRadius);
    };
    const auto plane = [&](double e, double m1, double m2) {
        return e * (1 + k * (m1 * m1 + m1 * m2 + m2 * m2));
    };

    std::vector<Row> rows;

    // The angular and altimetric tolerances of a traverse, from its count and its length; the
    // length, for the linear tolerance.
    const auto tolerances = [&](const std::string& key, const TraverseInput& in,
                                const std::string& report) {
        const double ne = in.stations;
        const double length = number(fieldAfter(report, "DESENVOLVIMENTO="));
        rows.push_back({key + " angular tolerance", angular * std::sqrt(ne) / (length / (ne - 1)),
                        fieldAfter(report, "TOLERANCIA ANGULAR   =")});
        rows.push_back({key + " altimetric tolerance", altimetric * std::sqrt(ne - 1),
                        fieldAfter(report, "TOLERANCIA ALTIMETRICA   =")});
        return length;
    };

    // Key 2: the example's tolerances, and the height differences of every side in both
    // directions, whose curvature term takes the side's length.
    {
        const TraverseInput in = readTraverse(example("2-poligonal.txt"));
        const std::string report = example("2-poligonal-relatorio.txt");
        tolerances("key 2", in, report);
        const auto heights = lastFields(tableRows(report, "P/FRENTE(media)", " -  "), 3);
        ASSERT_EQ(heights.size(), static_cast<size_t>(in.stations - 1));
        for (int i = 1; i < in.stations; ++i) {
            const double d = sideLength(in, i);
            const std::string side = "key 2 side " + std::to_string(i);
            rows.push_back({side + " forward height difference", heightDifference(in.forward[i], d),
                            heights[i - 1].at(0)});
            rows.push_back({side + " back height difference", heightDifference(in.back[i + 1], d),
                            heights[i - 1].at(1)});
        }
    }

    // Key 3: the example's tolerances, and every side reduced to the ellipsoid between its
    // compensated heights and to the plane between the M of its stations.
    {
        const TraverseInput in = readTraverse(example("3-poligonal-reduzida.txt"));
        const std::string report = example("3-poligonal-reduzida-relatorio.txt");
        const double length = tolerances("key 3", in, report);
        rows.push_back({"key 3 linear tolerance", linear.at(0) * std::sqrt(length) + linear.at(1),
                        fieldAfter(report, "TOLERANCIA LINEAR   =")});
        const auto stations = stationRows(report, in.stations);
        const auto ellipsoidColumn = sideColumn(report, "DISTANCIAS REDUZIDAS AO ELIPSOIDE");
        const auto planeColumn = sideColumn(report, "DISTANCIAS REDUZIDAS PLANO CARTOGRAFICO");
        ASSERT_EQ(stations.size(), static_cast<size_t>(in.stations));
        ASSERT_EQ(ellipsoidColumn.size(), static_cast<size_t>(in.stations - 1));
        ASSERT_EQ(planeColumn.size(), ellipsoidColumn.size());
        for (int i = 1; i < in.stations; ++i) {
            const auto& from = stations[i - 1];
            const auto& to = stations[i];
            const double e = ellipsoid(sideLength(in, i), number(from.at(2)), number(to.at(2)));
            const std::string side = "key 3 side " + std::to_string(i);
            rows.push_back({side + " on the ellipsoid", e, ellipsoidColumn[i - 1]});
            rows.push_back({side + " on the plane", plane(e, number(from.at(0)), number(to.at(0))),
                            planeColumn[i - 1]});
        }
    }

    // Key 4: heights over sights of 800 m and more, with the curvature and refraction term.
    {
        const double n = 110, ai = 1.55;
        const std::vector<PointSighting> points = {{"P1", 100, 800, 1.55}, {"P2", 99.8, 850, 1.3}};
        const std::string report = runKey('4', radiationFile(1000, n, ai, points));
        for (const auto& p : points) {
            const double d = p.di * std::sin(rad(p.z));
            rows.push_back({std::string("key 4 height of ") + p.name,
                            n + ai - p.av + p.di * std::cos(rad(p.z)) + c * d * d,
                            fieldAfter(report, "N=", std::string("** ") + p.name)});
        }
    }

    // Key 5, far from the central meridian and high up, where the earth radius and the plane
    // coefficient both reach the printed digits: the plane distance is the point's M less the
    // station's, and the final height takes it over the tangent of Z.
    {
        const double m = 300000, n = 3000, ai = 1.5;
        const std::vector<PointSighting> points = {{"P1", 100, 9000, 1.5}, {"P2", 95, 1000, 1.5}};
        const std::string report = runKey('5', radiationFile(m, n, ai, points));
        for (const auto& p : points) {
            const double z = rad(p.z);
            const double d = p.di * std::sin(z);
            const double provisionalN = n + ai - p.av + p.di * std::cos(z) + c * d * d;
            const double e = ellipsoid(d, n, provisionalN);
            const double dp = plane(e, m, m + d);
            const std::string from = std::string("** ") + p.name;
            rows.push_back(
                {"key 5 M of " + std::string(p.name), m + dp, fieldAfter(report, "M=", from)});
            rows.push_back({"key 5 height of " + std::string(p.name),
                            n + ai - p.av + dp / std::tan(z) + c * d * d,
                            fieldAfter(report, "N=", from)});
        }
    }

    for (const Row& row : rows) expectAgrees(row);
    EXPECT_EQ(rows.size(), 2 + 8 + 3 + 12 + 2 + 4u);
}

// The figures PROG.TXT gives for a traverse whose M keeps a false easting of 200000 m are those
// the program prints for it.
TEST(ProgTxtFormulasTest, FalseEastingFiguresAreThoseTheProgramPrints) {
    const auto shifted = [](const std::string& input) {
        std::istringstream in(input);
        std::string out;
        int row = 0;
        for (std::string line; std::getline(in, line); ++row) {
            if (row == 1 || row == 2) {  // the two vertices: M first
                const size_t comma = line.find(',');
                std::ostringstream m;
                m.precision(3);
                m << std::fixed << std::stod(line.substr(0, comma)) + 200000;
                line = m.str() + line.substr(comma);
            }
            out += line + "\n";
        }
        return out;
    };
    const auto linearClosure = [](const std::string& report) {
        return fieldAfter(report, "ERRO DE FECHO LINEAR     =");
    };

    const std::string traverse = traverseExample();
    ASSERT_FALSE(traverse.empty());
    const std::string plain = runKey('3', traverse);
    const std::string moved = runKey('3', shifted(traverse));
    const std::vector<double> sides = stated(
        "os lados no plano ([0-9.]+) e ([0-9.]+) em vez de ([0-9.]+) e ([0-9.]+), cerca de 0.1 m");
    const std::vector<double> closures = stated(
        "erro de fecho linear de ([0-9.]+) m, maior que a sua tolerancia de ([0-9.]+) m, "
        "em vez de ([0-9.]+) m");
    const auto movedSides = sideColumn(moved, "DISTANCIAS REDUZIDAS PLANO CARTOGRAFICO");
    const auto plainSides = sideColumn(plain, "DISTANCIAS REDUZIDAS PLANO CARTOGRAFICO");
    ASSERT_EQ(movedSides.size(), 2u);
    ASSERT_EQ(plainSides.size(), 2u);
    EXPECT_EQ(sides.at(0), number(movedSides[0]));
    EXPECT_EQ(sides.at(1), number(movedSides[1]));
    EXPECT_EQ(sides.at(2), number(plainSides[0]));
    EXPECT_EQ(sides.at(3), number(plainSides[1]));
    EXPECT_EQ(closures.at(0), number(linearClosure(moved)));
    EXPECT_EQ(closures.at(1), number(fieldAfter(moved, "TOLERANCIA LINEAR   =")));
    EXPECT_EQ(closures.at(2), number(linearClosure(plain)));
    EXPECT_GT(closures.at(0), closures.at(1));

    // The key-3 example of examples/, farther from the meridian.
    const std::string input = example("3-poligonal-reduzida.txt");
    const std::string far = runKey('3', shifted(input));
    const std::vector<double> farFigures = stated(
        "daria lados ([0-9.]+) a ([0-9.]+) m mais longos e um erro de fecho linear de "
        "([0-9.]+) m");
    const auto farSides = sideColumn(far, "DISTANCIAS REDUZIDAS PLANO CARTOGRAFICO");
    const auto nearSides = sideColumn(example("3-poligonal-reduzida-relatorio.txt"),
                                      "DISTANCIAS REDUZIDAS PLANO CARTOGRAFICO");
    ASSERT_EQ(farSides.size(), nearSides.size());
    double least = 1e9, most = 0;
    for (size_t i = 0; i < farSides.size(); ++i) {
        const double longer = number(farSides[i]) - number(nearSides[i]);
        least = std::min(least, longer);
        most = std::max(most, longer);
    }
    EXPECT_NEAR(least, farFigures.at(0), 0.005);
    EXPECT_NEAR(most, farFigures.at(1), 0.005);
    EXPECT_NEAR(number(linearClosure(far)), farFigures.at(2), 0.05);
}

// A printed number without the "%" that marks a field too narrow for it.
double printed(const std::string& field) {
    return number(field.substr(field.find('%') == 0 ? 1 : 0));
}

// A traverse of two sides of 100 m along the meridian of its first vertex, due north (bearing
// 0) or due south (200), closing exactly in angle.
std::string meridianTraverse(int bearing) {
    const std::string r0 = std::to_string(bearing);
    const std::string end = bearing == 0 ? "2200" : "1800";
    return "3,MERIDIANO\n1000,2000,100," + r0 + "\n1000," + end + ",100," + r0 +
           "\nE1,0,100,100,1.5,1.5\nE2,200,100,100,1.5,1.5\n0,100,100,1.5,1.5\n"
           "E3,200,100,100,1.5,1.5\nA\nB\n";
}

// The round orientation's mean as PROG.TXT states the rule: each R0 taken on the side of the
// zero of the first, the mean brought back into the circle when one was moved, and the worked
// example that follows the rule, given to key 1 and printed as PROG.TXT says.
TEST(ProgTxtOrientationTest, MeanOfR0AcrossTheZeroIsTheWorkedExample) {
    const std::vector<double> rule = stated(
        "a cada R0 seguinte que passe o primeiro em mais de ([0-9]+) tira-se ([0-9]+), e a cada "
        "um que fique abaixo dele mais de ([0-9]+) soma-se ([0-9]+)");
    const std::vector<std::string> r0 =
        statedText("numa estacao com os R0 ([0-9.]+), ([0-9.]+) e ([0-9.]+), por esta ordem,");
    const std::vector<double> worked = stated(
        "o segundo e o terceiro entram na media como (-?[0-9.]+) e (-?[0-9.]+); a media, "
        "(-?[0-9.]+), passa a ([0-9.]+), e o R0 medio impresso e ([0-9.]+); a media simples "
        "dos tres seria ([0-9.]+)");
    ASSERT_EQ(rule.size(), 4u);
    ASSERT_EQ(r0.size(), 3u);
    ASSERT_EQ(worked.size(), 6u);
    const auto truncated = [](double x) { return std::floor(x * 100000) / 100000; };

    // The rule on the example's numbers gives the example's steps.
    const double first = number(r0[0]);
    double sum = first;
    bool moved = false;
    std::vector<double> taken;
    for (size_t k = 1; k < r0.size(); ++k) {
        double v = number(r0[k]);
        if (v - first > rule[0]) {
            v -= rule[1];
            moved = true;
        } else if (v - first < -rule[2]) {
            v += rule[3];
            moved = true;
        }
        taken.push_back(v);
        sum += v;
    }
    const double mean = sum / 3;
    const double inCircle = moved && mean < 0 ? mean + rule[3] : mean;
    EXPECT_NEAR(taken.at(0), worked[0], 5e-6);
    EXPECT_NEAR(taken.at(1), worked[1], 5e-6);
    EXPECT_NEAR(mean, worked[2], 5e-9);
    EXPECT_NEAR(inCircle, worked[3], 5e-9);
    EXPECT_EQ(truncated(inCircle), worked[4]);
    const double plain = (number(r0[0]) + number(r0[1]) + number(r0[2])) / 3;
    EXPECT_EQ(truncated(plain), worked[5]);

    // Key 1: every target due north of the station has the bearing 0, so that Lv = -R0 gives
    // the sighting exactly the R0 of the example.
    const std::vector<std::string> targets = {"A1 ", "A2 ", "A3 "};
    std::string input = "GIRO,1\nE1,1000,2000,3\n";
    for (size_t k = 0; k < r0.size(); ++k) {
        input += targets[k].substr(0, 2) + ",1000,2100,-" + r0[k] + "\n";
    }
    const std::string report = runKey('1', input + "X\nY\n");
    for (size_t k = 0; k < r0.size(); ++k) {
        EXPECT_EQ(fieldAfter(report, "R0=", targets[k]), r0[k]);
    }
    EXPECT_EQ(number(fieldAfter(report, "R0 medio=")), worked[4]);
}

// The two values of pi PROG.TXT gives, and the last digits they decide.
TEST(ProgTxtFormulasTest, ProgramsPiDecidesTheLastDigitsPROGTXTNames) {
    const double pi = statedConstant("mas ([0-9.]+) nas teclas 2 a 6");
    const double orientationPi = statedConstant("e ([0-9.]+) na tecla 1, na sua passagem do rumo");
    const std::vector<double> northEast = stated(
        R"(\(dM = dP\) tem o rumo ([0-9.]+), e nao ([0-9]+), e lido com Lv = 0 da o R0 ([0-9.]+))");
    const std::vector<std::string> relative = statedText(
        R"(o exemplo da seccao 3 da, depois de "=1/", ([0-9]+), e com o valor verdadeiro de pi )"
        "daria ([0-9]+)");
    // Keys 2 to 6: due south the sine of 200 grads is sin(pi), the whole closure in M of the
    // traverse due south, and the number after "=1/" the length over it: 1 / sin(pi).
    const std::string south = runKey('2', meridianTraverse(200));
    const double expected = 1 / std::sin(pi);
    EXPECT_NEAR(printed(fieldAfter(south, "=1/")), expected, expected * 1e-6);
    const auto truncated = [](double x) { return std::floor(x * 100000) / 100000; };
    EXPECT_EQ(truncated(std::atan(1.0) * 200 / orientationPi), northEast.at(0));
    EXPECT_EQ(truncated(std::atan(1.0) * 200 / std::numbers::pi), northEast.at(1));

    const std::string report = runKey('1', "GIRO,1\nE1,1000,2000,1\nNE,1100,2100,0\nX\nY\n");
    EXPECT_EQ(number(fieldAfter(report, "R0=")), northEast.at(2));
    EXPECT_EQ(fieldAfter(runKey('3', traverseExample()), "=1/"), relative.at(0));
}

// A zenith reading of face II: PROG.TXT's example with E1's forward L.Zen turned over gives
// the short side it names, and no box, in both traverse keys.
TEST(ProgTxtTraverseTest, FaceTwoZenithGivesTheSideStated) {
    const std::vector<std::string> face = statedText(
        R"(a visada para a frente de E1 com a L.Zen ([0-9.]+) \(400 - ([0-9.]+)\) em vez de )"
        "([0-9.]+) da o lado E1-E2 de ([0-9.]+) m, e nenhuma caixa de erro");
    ASSERT_EQ(face.size(), 4u);
    const std::string traverse = traverseExample();
    EXPECT_EQ(fieldOf(traverse, 3, 2), face[2]);
    EXPECT_EQ(face[1], face[2]);
    EXPECT_NEAR(number(face[0]), 400 - number(face[1]), 1e-9);
    const std::string turned = withField(traverse, 3, 2, face[0]);
    const std::string side = face[3];
    EXPECT_EQ(sideColumn(runKey('2', turned), "DISTANCIAS REDUZIDAS AO HORIZONTE").at(0), side);
    EXPECT_EQ(sideColumn(runKey('3', turned), "DISTANCIAS REDUZIDAS PLANO CARTOGRAFICO").at(0),
              side);
}

// R0 outside 0..400 in PROG.TXT's example: each figure PROG.TXT gives is the one printed.
TEST(ProgTxtTraverseTest, OrientationsOutsideTheCircleGiveTheFiguresStated) {
    const std::string traverse = traverseExample();
    // The example with the R0 of line l (1 the initial vertex, 2 the final one) replaced by the
    // one PROG.TXT states as "R0 (example's R0 + or - turns)", groups 0 to 2 of its statement.
    const auto withStatedR0 = [&](size_t l, const std::vector<std::string>& stated, int sign) {
        EXPECT_EQ(number(stated[1]), number(fieldOf(traverse, l, 3)));
        EXPECT_EQ(number(stated[0]), number(stated[1]) + sign * number(stated[2]));
        return withField(traverse, l, 3, stated[0]);
    };
    const auto firstBearing = [](const std::string& report) {
        return printed(sideColumn(report, "RUMOS COMPENSADOS").at(0));
    };
    const auto angularClosure = [](const std::string& report) {
        return printed(fieldAfter(report, "ERRO DE FECHO ANGULAR="));
    };

    const std::vector<std::string> above = statedText(
        R"(com o R0 inicial ([0-9.]+) \(([0-9.]+) \+ ([0-9]+)\), a tecla 2 imprime em RUMOS )"
        "COMPENSADOS o rumo de E1 para E2 ([0-9.]+), e a tecla 3 ([0-9.]+), como com ([0-9.]+);");
    ASSERT_EQ(above.size(), 6u);
    const std::string raised = withStatedR0(1, above, +1);
    EXPECT_EQ(firstBearing(runKey('2', raised)), number(above[3]));
    EXPECT_EQ(firstBearing(runKey('3', raised)), number(above[4]));
    EXPECT_EQ(firstBearing(runKey('3', traverse)), number(above[4]));

    const std::vector<std::string> below = statedText(
        R"(com o R0 inicial (-[0-9.]+) \(([0-9.]+) - ([0-9]+)\), as duas teclas imprimem esse )"
        "rumo (-[0-9.]+),");
    const std::vector<std::string> lastDigit = statedText(
        R"(com o R0 inicial (-[0-9.]+) a tecla 3 da ([0-9]+) depois de "=1/", e nao ([0-9]+)\))");
    ASSERT_EQ(below.size(), 4u);
    ASSERT_EQ(lastDigit.size(), 3u);
    EXPECT_EQ(lastDigit[0], below[0]);
    const std::string lowered = withStatedR0(1, below, -1);
    EXPECT_EQ(firstBearing(runKey('2', lowered)), number(below[3]));
    const std::string key3 = runKey('3', lowered);
    EXPECT_EQ(firstBearing(key3), number(below[3]));
    EXPECT_EQ(fieldAfter(key3, "=1/"), lastDigit[1]);
    EXPECT_EQ(fieldAfter(runKey('3', traverse), "=1/"), lastDigit[2]);

    const std::vector<std::string> closing = statedText(
        R"(com o R0 final ([0-9.]+) \(([0-9.]+) \+ ([0-9]+)\), o erro de fecho angular fica )"
        "(-[0-9.]+) em vez de ([0-9.]+),");
    ASSERT_EQ(closing.size(), 5u);
    const std::string turned = withStatedR0(2, closing, +1);
    for (const char key : {'2', '3'}) {
        EXPECT_EQ(angularClosure(runKey(key, turned)), number(closing[3])) << "key " << key;
        EXPECT_EQ(angularClosure(runKey(key, traverse)), number(closing[4])) << "key " << key;
    }

    // A turn of the program's pi falls short of a full turn by the figure PROG.TXT gives.
    const double pi = statedConstant(R"(uma volta sao 2 x ([0-9.]+) radianos)");
    const double perKilometre = statedConstant("muda os seus acrescimos em cerca de ([0-9.]+) m");
    EXPECT_NEAR((2 * std::numbers::pi - 2 * pi) * 1000, perKilometre, perKilometre / 2);
}

// Section 9's linear closure and tolerance of key 2 worked by hand, from the figures the
// report of examples/2-poligonal.txt prints.
TEST(ProgTxtFormulasTest, Key2LinearClosureByHandUsesThePrintedFigures) {
    const std::vector<double> hand =
        stated(R"(eL = raiz\(([0-9.]+) x \1 \+ ([0-9.]+) x \2\) = ([0-9.]+) m \(ou ([0-9.]+) / )"
               R"(([0-9]+) = ([0-9.]+) m\) e a tolerancia linear ([0-9.]+) x raiz\(([0-9.]+)\) \+ )"
               "([0-9.]+) = ([0-9.]+) m");
    const std::vector<double> linear = stated(kLinearTolerance);
    ASSERT_EQ(hand.size(), 10u);
    const std::string report = example("2-poligonal-relatorio.txt");
    const double length = number(fieldAfter(report, "DESENVOLVIMENTO="));
    EXPECT_EQ(hand[0], std::abs(number(fieldAfter(report, "ERRO DE FECHO EM  M      ="))));
    EXPECT_EQ(hand[1], std::abs(number(fieldAfter(report, "ERRO DE FECHO EM  P      ="))));
    EXPECT_EQ(hand[3], length);
    EXPECT_EQ(hand[4], number(fieldAfter(report, "=1/")));
    EXPECT_EQ(hand[7], length);
    EXPECT_EQ(hand[6], linear.at(0));
    EXPECT_EQ(hand[8], linear.at(1));
    const auto fourDecimals = [](double x) {
        std::ostringstream out;
        out.precision(4);
        out << std::fixed << x;
        return out.str();
    };
    for (const Row& row : {
             Row{"eL from eM and eP", std::hypot(hand[0], hand[1]), fourDecimals(hand[2])},
             Row{"eL from D / N", hand[3] / hand[4], fourDecimals(hand[5])},
             Row{"linear tolerance", hand[6] * std::sqrt(hand[7]) + hand[8], fourDecimals(hand[9])},
         }) {
        expectAgrees(row);
    }
}

// The causes of errors 5 and 6 that PROG.TXT names, given to the program.
TEST(ProgTxtErrorsTest, CausesStatedRaiseTheirErrorAndTheOthersDoNot) {
    // Error 6: each number PROG.TXT names, as the station's M in key 4, which prints it again
    // as the station's and the point's M.
    const auto radiation = [](const std::string& m) {
        return "T,1\nE1," + m + ",2000,100,0,1.5,1\nP1,100,100,10,1.5\nA\nB\n";
    };
    const std::vector<std::string> beyond = statedText(
        R"(um valor absoluto acima de ([0-9.E]+) \(([0-9E]+), ([0-9.E]+) ou (-[0-9.E]+)\))");
    const std::vector<std::string> digits =
        statedText("([0-9.E]+) e lido como ([0-9.E]+), sem erro, e ([0-9.E]+) da o erro");
    ASSERT_EQ(beyond.size(), 4u);
    ASSERT_EQ(digits.size(), 3u);
    EXPECT_EQ(digits[1], beyond[0]);
    const struct {
        std::string field;
        bool overflow;
    } fields[] = {{beyond[0], false}, {beyond[1], true},  {beyond[2], true},
                  {beyond[3], true},  {digits[0], false}, {digits[2], true}};
    for (const auto& f : fields) {
        const KeyRun run = runKeyWithBoxes('4', radiation(f.field));
        EXPECT_EQ(run.boxes.find("Unhandled Error #6") != std::string::npos, f.overflow) << f.field;
    }
    EXPECT_EQ(fieldAfter(runKey('4', radiation(digits[0])), "M="),
              fieldAfter(runKey('4', radiation(digits[1])), "M="));

    // Error 5: a traverse of two sides along one meridian, whose angular closure is 0.
    const std::vector<double> steps =
        stated(R"(\(passo ([0-9]+) ou ([0-9]+), nas M das estacoes 2 a NE\))");
    const double south = statedConstant(R"(uma toda para sul \(rumo ([0-9]+)\) nao)");
    ASSERT_EQ(steps.size(), 2u);
    const std::string key2Step = "Line: " + std::to_string(static_cast<int>(steps[0])) + " ";
    const std::string key3Step = "Line: " + std::to_string(static_cast<int>(steps[1])) + " ";
    EXPECT_NE(runKeyWithBoxes('2', meridianTraverse(0)).boxes.find(key2Step), std::string::npos);
    EXPECT_NE(runKeyWithBoxes('3', meridianTraverse(0)).boxes.find(key3Step), std::string::npos);
    for (const char key : {'2', '3'}) {
        const std::string report = runKey(key, meridianTraverse(static_cast<int>(south)));
        EXPECT_EQ(stationRows(report, 3).at(2).at(0), "1000.000") << "key " << key;
    }
}

}  // namespace
}  // namespace topo
