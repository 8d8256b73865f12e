#include "PerfStudy.h"

#include "geo/UTMLaLo.h"
#include "state/SplitMix64.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel::perfstudy {

namespace {

// Grid origin of the fairway's centre line (millimetres) and, for geographic studies, the
// point it stands for: 54 N on the central meridian of UTM zone 34.
constexpr long long OriginE = 500000000;
constexpr long long OriginN = 6000000000;
constexpr double OriginLatDeg = 54.0;
constexpr double OriginLonDeg = 21.0;
// Degrees per millimetre of the local linear map: not a projection, just a way to give the
// trials geographic positions near the grid positions they were made from.
constexpr double LatDegPerMm = 1.0 / 111200000.0;
constexpr double LonDegPerMm = 1.0 / (111200000.0 * 0.5878);

// The centre line runs along (0.6, 0.8), a bearing of 36.87 degrees; the port side of a
// ship sailing along it is (-0.8, 0.6), the side of larger northing.
struct Mm {
    long long e, n;
};
Mm AlongAndAcross(long long alongCm, long long acrossCm) {
    return {OriginE + 6 * alongCm - 8 * acrossCm, OriginN + 8 * alongCm + 6 * acrossCm};
}

std::string Millimetres(long long mm) {
    const bool negative = mm < 0;
    const unsigned long long a = static_cast<unsigned long long>(negative ? -mm : mm);
    char text[40];
    std::snprintf(text, sizeof text, "%s%llu.%03llu", negative ? "-" : "", a / 1000, a % 1000);
    return text;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    const auto end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    return std::string(text, end);
}

class Random {
  public:
    explicit Random(std::uint64_t seed) : bits_(seed) {}
    std::uint64_t Next() { return bits_.Next(); }
    // Uniform in low..high.
    long long Between(long long low, long long high) {
        return low + static_cast<long long>(Next() % static_cast<std::uint64_t>(high - low + 1));
    }

  private:
    SplitMix64Sequence bits_;
};

struct Geographic {
    double latDeg, lonDeg;
};
Geographic ToGeographic(Mm p) {
    return {OriginLatDeg + static_cast<double>(p.n - OriginN) * LatDegPerMm,
            OriginLonDeg + static_cast<double>(p.e - OriginE) * LonDegPerMm};
}

// A grid point as the run sees it: the millimetres themselves, or for a geographic study
// the UTM position of the geographic point they stand for.
struct GridPoint {
    std::string x, y;
    double xm, ym;
};
GridPoint Grid(Mm p, bool latLon) {
    if (!latLon)
        return {Millimetres(p.e), Millimetres(p.n), p.e / 1000.0, p.n / 1000.0};
    const Geographic g = ToGeographic(p);
    Extended northing = 0, easting = 0;
    std::uint8_t zone = 0;
    char letter = 0;
    LatLonToUTM(WGS84, g.latDeg, g.lonDeg, northing, easting, zone, letter);
    const double x = std::round(static_cast<double>(easting) * 1000) / 1000;
    const double y = std::round(static_cast<double>(northing) * 1000) / 1000;
    return {Fixed(x, 3), Fixed(y, 3), x, y};
}

// The hull's outline in the ship frame (x ahead, y to port, millimetres), closed: corners
// joined by straight edges cut into equal parts.
std::vector<Mm> Hull(bool big) {
    struct Leg {
        Mm to;
        int parts;
    };
    Mm start;
    std::vector<Leg> legs;
    if (big) {
        // 400 m by 60 m: a pointed bow, parallel sides, chamfered transom corners. Edges of
        // 3.5 m take one dense point each, the transom's 2 m edges none: 257 hull points,
        // 493 dense points.
        start = {200000, 0};
        legs = {{{160000, 30000}, 14},   {{-190000, 30000}, 100}, {{-200000, 20000}, 4},
                {{-200000, -20000}, 20}, {{-190000, -30000}, 4},  {{160000, -30000}, 100},
                {{200000, 0}, 14}};
    } else {
        start = {15000, 0};
        legs = {{{11000, 4000}, 2},
                {{-15000, 4000}, 9},
                {{-15000, -4000}, 3},
                {{11000, -4000}, 9},
                {{15000, 0}, 2}};
    }
    std::vector<Mm> points{start};
    Mm from = start;
    for (const Leg &leg : legs) {
        for (int i = 1; i <= leg.parts; ++i)
            points.push_back({from.e + (leg.to.e - from.e) * i / leg.parts,
                              from.n + (leg.to.n - from.n) * i / leg.parts});
        from = leg.to;
    }
    return points;
}

class Writer {
  public:
    explicit Writer(std::string folder) : folder_(std::move(folder)) {}
    void Write(const std::string &name, const std::string &text) {
        const auto slash = name.rfind('/');
        if (slash != std::string::npos)
            ::mkdir((folder_ + "/" + name.substr(0, slash)).c_str(), 0777);
        std::ofstream out(folder_ + "/" + name, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out && message_.empty())
            message_ = "cannot write " + folder_ + "/" + name;
    }
    const std::string &Message() const { return message_; }

  private:
    std::string folder_;
    std::string message_;
};

std::string TwoDigits(int n) {
    char text[3] = {static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10), 0};
    return text;
}

// Degrees and minutes of a geographic coordinate, as the two-antenna files hold them.
std::string DegreesMinutes(double deg) {
    const double whole = std::floor(deg);
    return Fixed(whole, 0) + " " + Fixed((deg - whole) * 60, 6);
}

} // namespace

StudyShape WorstCaseShape() {
    StudyShape s;
    s.axes = 10;
    s.stations = 3999;
    s.passages = 20;
    s.records = 4000;
    return s;
}

StudyShape MidSizeShape() { return StudyShape{}; }

StudyShape SmallShape() {
    StudyShape s;
    s.axes = 2;
    s.stations = 40;
    s.discretizationM = 5;
    s.passages = 3;
    s.records = 60;
    s.bigHull = false;
    return s;
}

bool WriteStudy(const std::string &folder, const StudyShape &shape, WrittenStudy &written,
                std::string &message) {
    Writer writer(folder);
    written = {};
    const bool latLon = shape.latLon;
    const long long dCm = std::llround(shape.discretizationM * 100);
    // Axes a half station longer than their reported stations, so that the single-precision
    // length cannot fall below the last one.
    const long long axisCm = shape.stations * dCm + dCm / 2;
    const long long marginCm = shape.bigHull ? 25000 : 3000;
    const long long edgeAcrossCm = shape.bigHull ? 12000 : 2000;

    // Plot window around the axes' box.
    const GridPoint low = Grid(AlongAndAcross(-marginCm, edgeAcrossCm), latLon);
    const GridPoint high = Grid(AlongAndAcross(axisCm + marginCm, -edgeAcrossCm), latLon);
    std::string cfg = "Navorel benchmark study: a straight fairway with parallel axes\n"
                      "Written by navorel-perf-study\n\n"
                      "Plot window: XMin XMax YMin\n";
    cfg += Fixed(std::floor(low.xm - 500), 3) + " " + Fixed(std::ceil(high.xm + 500), 3) + " " +
           Fixed(std::floor(low.ym - 500), 3) + "\n\nMeasurement axes\nNumber of axes\n";
    cfg += std::to_string(shape.axes) + "\nStart X  Stop X  Start Y  Stop Y  Discretization\n";
    for (int i = 1; i <= shape.axes; ++i) {
        const long long acrossCm = (2LL * i - shape.axes - 1) * 600;
        const GridPoint a = Grid(AlongAndAcross(0, acrossCm), latLon);
        const GridPoint b = Grid(AlongAndAcross(axisCm, acrossCm), latLon);
        cfg +=
            a.x + " " + b.x + " " + a.y + " " + b.y + " " + Fixed(shape.discretizationM, 3) + "\n";
    }

    // Chart features: the port-side fairway edge (type 2) every 250 m, the starboard edge
    // as a plain line, buoys and beacons along them and a piece of coast.
    struct Feature {
        std::string file;
        int type;
        std::string text;
        int points = 0;
    };
    std::vector<Feature> features = {{"chart/edge_port.txt", 2, ""},
                                     {"chart/edge_starboard.txt", 5, ""},
                                     {"chart/buoys.txt", 3, ""},
                                     {"chart/beacons.txt", 4, ""},
                                     {"chart/coast.txt", 1, ""}};
    auto add = [&](Feature &f, Mm p) {
        const GridPoint g = Grid(p, latLon);
        if (f.type == 1) {
            // Coast points are held relative to a fixed grid point.
            f.text += Fixed(g.xm - 408568.434, 3) + " " + Fixed(g.ym - 6098705.486, 3) + "\n";
        } else {
            f.text += g.x + " " + g.y + "\n";
        }
        ++f.points;
    };
    const long long stepCm = shape.bigHull ? 25000 : 2500;
    for (long long s = -marginCm; s <= axisCm + marginCm; s += stepCm) {
        add(features[0], AlongAndAcross(s, edgeAcrossCm));
        add(features[1], AlongAndAcross(s, -edgeAcrossCm));
        add(features[2], AlongAndAcross(s, (s / stepCm) % 2 == 0 ? edgeAcrossCm : -edgeAcrossCm));
    }
    add(features[3], AlongAndAcross(-marginCm, 0));
    add(features[3], AlongAndAcross(axisCm + marginCm, 0));
    for (long long s = -marginCm; s <= axisCm + marginCm; s += 4 * stepCm)
        add(features[4], AlongAndAcross(s, 3 * edgeAcrossCm + (s / stepCm % 3) * 1000));
    cfg += "\nChart features: file, number of points, type\n"
           "Types: 1 coast (relative to 408568.434 6098705.486), 2 fairway edge,\n"
           "3 buoys, 4 beacons, 5 other lines\nNumber of features\n";
    cfg += std::to_string(features.size()) + "\n";
    for (const Feature &f : features) {
        cfg += f.file + " " + std::to_string(f.points) + " " + std::to_string(f.type) + "\n";
        writer.Write(f.file, f.text);
    }
    writer.Write("viewer_Rirar10.cfg", cfg);

    const std::vector<Mm> hull = Hull(shape.bigHull);
    std::string ship = "Benchmark hull\nx[m] ahead  y[m] to port\n";
    for (Mm p : hull)
        ship += Millimetres(p.e) + " " + Millimetres(p.n) + "\n";
    ship += "END\n";
    writer.Write("ship.txt", ship);
    written.shipFile = "ship.txt";
    written.hullPoints = static_cast<int>(hull.size());

    // Passages: the ship keeps its own lateral offset from the centre line and wanders
    // about it, its heading following its lateral speed.
    Random random(shape.seed);
    const long long speedCm = (axisCm + 2 * marginCm) / shape.records;
    for (int p = 1; p <= shape.passages; ++p) {
        const long long biasCm = (2LL * p - shape.passages - 1) * 150;
        long long acrossCm = biasCm + random.Between(-500, 500);
        long long driftCm = 0; // lateral speed, cm per record
        std::string single, starboard, port;
        // Title lines with one word per column, passed over by the reading.
        if (shape.twoPositions) {
            starboard = latLon ? "Time LatDeg LatMin LonDeg LonMin\n" : "Time Easting Northing\n";
            port = starboard;
        } else {
            single =
                latLon ? "Time Heading Latitude Longitude\n" : "Time Heading Easting Northing\n";
        }
        for (int n = 0; n < shape.records; ++n) {
            const long long alongCm = -marginCm + n * speedCm + random.Between(-3, 3);
            driftCm += random.Between(-2, 2);
            if (acrossCm - biasCm > 1500)
                driftCm -= 1;
            if (acrossCm - biasCm < -1500)
                driftCm += 1;
            driftCm = driftCm > 25 ? 25 : driftCm < -25 ? -25 : driftCm;
            acrossCm += driftCm;
            const Mm s = AlongAndAcross(alongCm, acrossCm);
            const std::string time = std::to_string(n) + ".0";
            // The heading turns by the drift angle (small-angle, in millidegrees).
            const long long headingMdeg = 36870 + driftCm * 57296 / speedCm;
            if (!shape.twoPositions) {
                single += time + " " + Millimetres(headingMdeg) + " ";
                if (latLon) {
                    const Geographic g = ToGeographic(s);
                    single += Fixed(g.latDeg, 8) + " " + Fixed(g.lonDeg, 8) + "\n";
                } else {
                    single += Millimetres(s.e) + " " + Millimetres(s.n) + "\n";
                }
                continue;
            }
            // The port antenna 20 m to port of the starboard one, across the heading.
            const double drift = static_cast<double>(driftCm) / static_cast<double>(speedCm);
            const double ux = 0.6 - 0.8 * drift, uy = 0.8 + 0.6 * drift;
            const double length = std::sqrt(ux * ux + uy * uy);
            const Mm q = {s.e + std::llround(-uy / length * 20000),
                          s.n + std::llround(ux / length * 20000)};
            if (latLon) {
                const Geographic gs = ToGeographic(s), gq = ToGeographic(q);
                starboard +=
                    time + " " + DegreesMinutes(gs.latDeg) + " " + DegreesMinutes(gs.lonDeg) + "\n";
                port +=
                    time + " " + DegreesMinutes(gq.latDeg) + " " + DegreesMinutes(gq.lonDeg) + "\n";
            } else {
                starboard += time + " " + Millimetres(s.e) + " " + Millimetres(s.n) + "\n";
                port += time + " " + Millimetres(q.e) + " " + Millimetres(q.n) + "\n";
            }
        }
        if (shape.twoPositions) {
            writer.Write("Trials/RunS" + TwoDigits(p) + ".txt", starboard);
            writer.Write("Trials/RunP" + TwoDigits(p) + ".txt", port);
            written.trialFiles.push_back("Trials/RunS" + TwoDigits(p) + ".txt");
        } else {
            writer.Write("Trials/Run" + TwoDigits(p) + ".txt", single);
            written.trialFiles.push_back("Trials/Run" + TwoDigits(p) + ".txt");
        }
    }
    message = writer.Message();
    return message.empty();
}

std::string EnterTemporaryStudy(const StudyShape &shape, const char *prefix, WrittenStudy &written,
                                std::string &previous) {
    std::string folder =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    std::string message;
    if (::mkdtemp(folder.data()) == nullptr || !WriteStudy(folder, shape, written, message))
        std::abort();
    std::error_code error;
    previous = std::filesystem::current_path(error).string();
    if (error || ::chdir(folder.c_str()) != 0)
        std::abort();
    return folder;
}

} // namespace navorel::perfstudy
