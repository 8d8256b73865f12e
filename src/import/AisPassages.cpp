/*
 * Turns time-ordered position reports into passages through a gate, each resampled at a fixed time
 * step in one UTM grid. Every accepted report joins its ship's track and is tested against the
 * gate and, if given, the two bounding lines; the crossings open and close passages, and the track
 * is then trimmed to what a passage may still need. A closing passage is cut from the reports
 * around it and stored, with a reason if it cannot be used. The ship records are shared by static
 * data and positions, so the final choice waits until the whole log has been fed and Finish is
 * called.
 */
#include "import/AisPassages.h"

#include "geo/Angles.h"
#include "geo/GridConvergence.h"
#include "geo/UTMLaLo.h"
#include "io/NumberWriter.h"
#include "state/Variables_graph.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace navorel {

namespace {

// A bearing in [0, 360).
double Bearing360(double deg) {
    double b = std::fmod(deg, 360.0);
    if (b < 0)
        b += 360.0;
    // A tiny negative remainder such as -1e-20 plus 360 rounds to exactly 360, which would fall
    // outside the half-open range.
    return b >= 360.0 ? 0.0 : b;
}

// The signed difference b - a of two bearings, in (-180, 180].
double BearingDifference(double a, double b) {
    // From 350 to 10 the remainder is -340, corrected to 20; from 190 to 10 it is -180, corrected
    // to 180, so opposite bearings give +180 in both directions.
    double d = std::fmod(b - a, 360.0);
    if (d > 180)
        d -= 360;
    else if (d <= -180)
        d += 360;
    return d;
}

// Time of day of a time since 1970, "HH:MM:SS" (UTC), for the reasons given.
std::string Clock(double time) {
    const long long s = static_cast<long long>(std::floor(time));
    // The second modulo brings times before 1970 into the day: -1 gives 86399, shown as 23:59:59.
    const long long day = ((s % 86400) + 86400) % 86400;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", day / 3600, day / 60 % 60,
                  day % 60);
    return buffer;
}

} // namespace

// The zone is given by the caller, not derived from the longitude, so a track that runs over a
// zone's edge stays in one continuous grid. The projection takes north before east, the reverse of
// this function's order.
void GridOfLatLon(std::uint8_t zone, Extended latitude, Extended longitude, Extended &east,
                  Extended &north) {
    LatLonToUTMZone(WGS84, latitude, longitude, zone, north, east);
}

// Inverts GridOfLatLon by Newton's method, starting on the central meridian at about 110574 m per
// degree of latitude. It succeeds when the projected point is within 0.1 mm in both axes; on false
// the outputs hold only the last iterate.
bool LatLonOfGrid(std::uint8_t zone, bool south, Extended east, Extended north, Extended &latitude,
                  Extended &longitude) {
    const Extended centralDeg = ZoneCentralMeridianDeg(zone);
    latitude = (north - (south ? 10000000 : 0)) / 110574;
    longitude = centralDeg;
    for (int iteration = 0; iteration < 30; ++iteration) {
        // Written as a negation so that a latitude that has become NaN ends the search too.
        if (!(std::fabs(latitude) < 89))
            return false;
        Extended e, n;
        GridOfLatLon(zone, latitude, longitude, e, n);
        const Extended de = east - e, dn = north - n;
        if (std::fabs(de) < 1e-4L && std::fabs(dn) < 1e-4L)
            return true;
        // The Jacobian by differences of 1e-6 degree.
        constexpr Extended h = 1e-6L;
        Extended eLat, nLat, eLon, nLon;
        GridOfLatLon(zone, latitude + h, longitude, eLat, nLat);
        GridOfLatLon(zone, latitude, longitude + h, eLon, nLon);
        const Extended a = (eLat - e) / h, b = (eLon - e) / h;
        const Extended c = (nLat - n) / h, d = (nLon - n) / h;
        const Extended det = a * d - b * c;
        if (det == 0)
            return false;
        // Cramer's rule for a*dLat + b*dLon = de and c*dLat + d*dLon = dn, where a and b are the
        // changes of easting per degree, c and d those of northing.
        latitude += (d * de - b * dn) / det;
        longitude += (a * dn - c * de) / det;
        if (std::fabs(longitude - centralDeg) > 20)
            return false;
    }
    return false;
}

// Writes the outline with the antenna as origin, x ahead and y to port. The size test comes before
// text is touched, so false leaves the caller's string as it was; Decide calls it for that test
// alone.
bool ShipFileText(const AisShip &ship, const AisDimensions &d, std::string &text) {
    const double length = d.Length(), beam = d.Beam();
    const double bow = d.ToBow, stern = d.ToStern, port = d.ToPort, starboard = d.ToStarboard;
    // The bow narrows to its stem over one beam, at most a quarter of the length.
    const double bowLength = std::min(length / 4, beam);
    // Half way between the sides as seen from the antenna: 10 m to port and 20 m to starboard give
    // -5, a stem 5 m to starboard of the antenna.
    const double centre = (port - starboard) / 2;
    const double points[][2] = {{bow, centre},
                                {bow - bowLength, port},
                                {-stern, port},
                                {-stern, -starboard},
                                {bow - bowLength, -starboard}};
    constexpr std::size_t count = sizeof points / sizeof points[0];
    // Points of the outline filled every 2 m and closed onto its first point.
    double dense = 1;
    for (std::size_t i = 0; i < count; ++i) {
        const double *a = points[i], *b = points[(i + 1) % count];
        // An edge of 7 m counts ceil(3.5) = 4 points, and an edge of no length still counts one.
        // The modulo in the index adds the edge from the last point back to the stem.
        dense += std::max(1.0, std::ceil(std::hypot(b[0] - a[0], b[1] - a[1]) / 2));
    }
    if (dense > static_cast<double>(MaxDensePoints))
        return false;
    std::string name;
    // A control character such as a line break would split the heading line of the file. The cast
    // keeps bytes from 0x80 up from comparing as negative where char is signed, which would blank
    // them as well.
    for (char c : ship.Name)
        name += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    text = (name.empty() ? std::string("Ship") : name) + " (MMSI " + std::to_string(ship.Mmsi) +
           "), waterline outline from its AIS dimensions " + std::to_string(d.Length()) + " m x " +
           std::to_string(d.Beam()) + " m; reference point: GPS antenna, " +
           std::to_string(d.ToBow) + " m from the bow, " + std::to_string(d.ToPort) +
           " m from the port side\r\n";
    text += "x[m] ahead  y[m] to port\r\n";
    for (const auto &p : points)
        text += ShortestText(p[0]) + " " + ShortestText(p[1]) + "\r\n";
    return true;
}

AisPassageFinder::AisPassageFinder(const AisPassageOptions &options) : options_(options) {
    // A plane tangent at the gate's middle, in which a segment far from a line is told
    // from one near it without projecting it.
    Extended lat, lon;
    const GridLine &g = options_.Gate;
    LatLonOfGrid(options_.Zone, options_.South, (g.E1 + g.E2) / 2, (g.N1 + g.N2) / 2, lat, lon);
    originLat_ = static_cast<double>(lat);
    originLon_ = static_cast<double>(lon);
    const double phi = originLat_ * static_cast<double>(DegToRad);
    // Series for the length of a degree at this latitude; at the equator they give about 110574 m
    // of latitude and 111319 m of longitude. Computed once here, they leave two multiplications
    // per report.
    metresPerDegLat_ = 111132.954 - 559.822 * std::cos(2 * phi) + 1.175 * std::cos(4 * phi);
    metresPerDegLon_ = 111412.84 * std::cos(phi) - 93.5 * std::cos(3 * phi);
    // Stores the line's extent in the tangent plane as smallest x, largest x, smallest y, largest
    // y, the order Crosses reads.
    const auto box = [&](const GridLine &line, double(&b)[4]) {
        Extended la, lo;
        double x[2] = {0, 0}, y[2] = {0, 0};
        const Extended e[2] = {line.E1, line.E2}, n[2] = {line.N1, line.N2};
        for (int i = 0; i < 2; ++i) {
            if (LatLonOfGrid(options_.Zone, options_.South, e[i], n[i], la, lo)) {
                x[i] = (static_cast<double>(lo) - originLon_) * metresPerDegLon_;
                y[i] = (static_cast<double>(la) - originLat_) * metresPerDegLat_;
            }
        }
        b[0] = std::min(x[0], x[1]);
        b[1] = std::max(x[0], x[1]);
        b[2] = std::min(y[0], y[1]);
        b[3] = std::max(y[0], y[1]);
    };
    box(options_.Gate, gateBox_);
    if (options_.HasBounds) {
        box(options_.GateIn, inBox_);
        box(options_.GateOut, outBox_);
    }
}

void AisPassageFinder::Grid(const Fix &f, Extended &east, Extended &north) const {
    GridOfLatLon(options_.Zone, f.Latitude, f.Longitude, east, north);
}

// Intersects the track's segment from a to b with a line. On true, fraction is the part of the
// segment covered at the crossing, from 0 to below 1, and courseDeg the segment's grid bearing; on
// false neither is set, so callers must not read them.
bool AisPassageFinder::Crosses(const Fix &a, const Fix &b, const GridLine &line,
                               const double (&box)[4], double &fraction, double &courseDeg) const {
    // Quick test in the tangent plane: its error near the gate is far below the margin.
    const double margin =
        500 + 0.02 * (std::fabs(b.LocalX - a.LocalX) + std::fabs(b.LocalY - a.LocalY));
    if (std::max(a.LocalX, b.LocalX) < box[0] - margin ||
        std::min(a.LocalX, b.LocalX) > box[1] + margin ||
        std::max(a.LocalY, b.LocalY) < box[2] - margin ||
        std::min(a.LocalY, b.LocalY) > box[3] + margin)
        return false;
    Extended ae, an, be, bn;
    Grid(a, ae, an);
    Grid(b, be, bn);
    const Extended rx = be - ae, ry = bn - an;
    const Extended sx = line.E2 - line.E1, sy = line.N2 - line.N1;
    // The cross product of the two directions is zero when they are parallel and also when the
    // ship has not moved between reports; neither counts as a crossing, and the divisions below
    // stay defined.
    const Extended denominator = rx * sy - ry * sx;
    if (denominator == 0)
        return false;
    const Extended qx = line.E1 - ae, qy = line.N1 - an;
    const Extended s = (qx * sy - qy * sx) / denominator; // along the track's segment
    const Extended u = (qx * ry - qy * rx) / denominator; // along the line
    // Half open along the track, so that a report lying on the line counts once.
    if (!(s >= 0 && s < 1 && u >= 0 && u <= 1))
        return false;
    fraction = static_cast<double>(s);
    // East comes first in atan2, so the angle runs clockwise from grid north: a segment due east
    // gives 90.
    courseDeg = Bearing360(static_cast<double>(std::atan2(rx, ry) * RadToDeg));
    return true;
}

// Merges field by field: a message overwrites only what it carries, so a name from one message and
// dimensions from another end up in the same record. A ship may get its record here before any
// position arrives.
void AisPassageFinder::AddStatic(const AisStatic &data) {
    AisShip &ship = ships_[data.Mmsi];
    ship.Mmsi = data.Mmsi;
    if (data.HasName) {
        // Names go into text files and comments: control characters become blanks.
        ship.Name = data.Name;
        for (char &c : ship.Name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = ' ';
    }
    if (data.HasShipType) {
        ship.HasShipType = true;
        ship.ShipType = data.ShipType;
    }
    if (data.HasDimensions) {
        ship.HasDimensions = true;
        ship.Dimensions = {data.ToBow, data.ToStern, data.ToPort, data.ToStarboard};
    }
}

// Feeds one report through filters, track, crossings and trimming. Reports must come in rising
// time for each ship; different ships may interleave freely. A refused report is counted with its
// reason and leaves the track unchanged.
void AisPassageFinder::AddPosition(double time, const AisPosition &p) {
    // An empty list of MMSIs means that no ship is filtered out here.
    if (!options_.Mmsi.empty() &&
        std::find(options_.Mmsi.begin(), options_.Mmsi.end(), p.Mmsi) == options_.Mmsi.end()) {
        CountUnused("ship not chosen by --mmsi");
        return;
    }
    if (!p.HasPosition) {
        CountUnused("position not available");
        return;
    }
    if (!std::isfinite(time)) {
        CountUnused("receive time not a time");
        return;
    }
    // Reaches 3 degrees past either edge of a regular zone: for zone 32, centred on 9 east,
    // longitudes from 3 to 15 are kept.
    if (std::fabs(p.Longitude - static_cast<double>(ZoneCentralMeridianDeg(options_.Zone))) > 6) {
        CountUnused("beyond the gate's UTM zone");
        return;
    }
    Fix f{};
    f.Time = time;
    f.Latitude = p.Latitude;
    f.Longitude = p.Longitude;
    f.LocalX = (p.Longitude - originLon_) * metresPerDegLon_;
    f.LocalY = (p.Latitude - originLat_) * metresPerDegLat_;
    // A negative speed marks "not available"; EndPassage relies on it to word its reason.
    f.SpeedKnots = p.HasSpeed ? p.SpeedKnots : -1;
    if (p.HasHeading) {
        f.HasHeading = true;
        f.HeadingDeg = p.HeadingDeg;
    } else if (p.HasCourse && p.HasSpeed && p.SpeedKnots > options_.MinCogSpeedKnots) {
        f.HasHeading = true;
        f.FromCourse = true;
        f.HeadingDeg = p.CourseDeg;
    }

    Track &track = tracks_[p.Mmsi];
    if (!track.Fixes.empty()) {
        const Fix &last = track.Fixes.back();
        // Equal times are refused as well, so the times in a track rise strictly; the resampling
        // divides by the difference of neighbouring ones.
        if (!(time > last.Time)) {
            CountUnused("not later than the ship's report before");
            return;
        }
        // The open passage must be closed before the reports are cleared, because EndPassage reads
        // them. Resetting StartBound keeps a line crossed before the gap from counting as the
        // start of a later passage.
        if (time - last.Time > options_.MaxGapSeconds) {
            if (track.Open)
                EndPassage(p.Mmsi, track, last.Time,
                           "cut short by a gap of " + FormatFixedHalfEven(time - last.Time, 0) +
                               " s");
            track.Fixes.clear();
            track.StartBound = -1;
        }
    }
    if (track.Ship == nullptr) {
        track.Ship = &ships_[p.Mmsi]; // a map's elements stay where they are
        track.Ship->Mmsi = p.Mmsi;
    }
    // Counts only reports that passed every filter above.
    ++track.Ship->Reports;
    track.Fixes.push_back(f);

    if (track.Fixes.size() >= 2) {
        const Fix &a = track.Fixes[track.Fixes.size() - 2];
        const Fix &b = track.Fixes.back();
        // The lines crossed by the last segment, in the order the ship crossed them.
        struct Event {
            double Fraction;
            int Line; // 0 gate-in, 1 gate-out, 2 the gate
            double CourseDeg;
        };
        Event events[3];
        int n = 0;
        double fraction, course;
        if (Crosses(a, b, options_.Gate, gateBox_, fraction, course))
            events[n++] = {fraction, 2, course};
        if (options_.HasBounds) {
            if (Crosses(a, b, options_.GateIn, inBox_, fraction, course))
                events[n++] = {fraction, 0, course};
            if (Crosses(a, b, options_.GateOut, outBox_, fraction, course))
                events[n++] = {fraction, 1, course};
        }
        // One long segment can cross several lines, say gate-in at 0.2, the gate at 0.5 and
        // gate-out at 0.8. Handled out of order, gate-out would be taken for a start and the
        // passage would stay open.
        std::sort(events, events + n,
                  [](const Event &x, const Event &y) { return x.Fraction < y.Fraction; });
        for (int i = 0; i < n; ++i) {
            const double t = a.Time + events[i].Fraction * (b.Time - a.Time);
            if (events[i].Line == 2) {
                // Every crossing of the gate is counted, but the time and course of the first one
                // stand for the whole passage.
                ++crossings_;
                if (track.Open)
                    continue; // crossed again within the passage
                track.Open = true;
                track.CrossingTime = t;
                track.CourseDeg = events[i].CourseDeg;
                // With a crossing at 1000, 600 s wanted before it and a track beginning at 700,
                // the start moves from 400 to 700 and is flagged, so that the note can tell it.
                if (!options_.HasBounds) {
                    track.StartTime =
                        std::max(t - options_.BeforeSeconds, track.Fixes.front().Time);
                    track.StartedAtTrackStart =
                        t - options_.BeforeSeconds < track.Fixes.front().Time;
                } else if (track.StartBound < 0) {
                    track.StartTime = track.Fixes.front().Time;
                    track.StartedAtTrackStart = true;
                }
                continue;
            }
            // A bounding line ends an open passage and at the same time becomes the possible start
            // of the next. With no passage open, the latest such crossing replaces an earlier one.
            if (track.Open) {
                EndPassage(p.Mmsi, track, t,
                           events[i].Line == track.StartBound
                               ? "turned back over the line it came in by"
                               : "");
            }
            track.StartBound = events[i].Line;
            track.StartTime = t;
            track.StartedAtTrackStart = false;
        }
        // Waits for a report at or after the end, so that the last time steps lie between two
        // reports.
        if (!options_.HasBounds && track.Open &&
            b.Time >= track.CrossingTime + options_.AfterSeconds)
            EndPassage(p.Mmsi, track, track.CrossingTime + options_.AfterSeconds, "");
    }
    Trim(track);
}

// Drops reports no passage can need any more, so that a ship staying near the gate for days does
// not pile them up. It runs after the crossings are handled, since those may still need the oldest
// reports.
void AisPassageFinder::Trim(Track &track) {
    const double span = static_cast<double>(MaxRecords) * options_.StepSeconds;
    const double now = track.Fixes.back().Time;
    double keepFrom;
    if (track.Open && options_.HasBounds && now - track.StartTime > span) {
        // Still between the lines when a trial is full: the passage ends here, left for
        // its length, and the track is kept for a passage that may begin later.
        EndPassage(track.Ship->Mmsi, track, now, "still between the lines");
        track.StartBound = -1;
        keepFrom = now - span;
    } else if (track.Open) {
        keepFrom = track.StartTime;
    } else if (!options_.HasBounds) {
        keepFrom = now - options_.BeforeSeconds;
    } else {
        if (track.StartBound >= 0 && now - track.StartTime > span)
            track.StartBound = -1; // too long to make a trial any more
        keepFrom = track.StartBound >= 0 ? track.StartTime : now - span;
    }
    // The second report is tested, not the first, so one report at or before keepFrom survives for
    // interpolation: with times 0, 10, 20 and keepFrom 15, only 0 goes. The track is never emptied
    // here.
    while (track.Fixes.size() >= 2 && track.Fixes[1].Time <= keepFrom)
        track.Fixes.pop_front();
}

// Closes the passage and stores it, usable or not; a text in Left marks one that is not taken. The
// track must hold at least one report. Reports and StartBound are left for the caller to handle.
void AisPassageFinder::EndPassage(std::uint32_t mmsi, Track &track, double endTime,
                                  const std::string &note) {
    track.Open = false;
    AisPassage passage;
    passage.Mmsi = mmsi;
    passage.StartTime = track.StartTime;
    passage.CrossingTime = track.CrossingTime;
    passage.EndTime = endTime;
    passage.CourseDeg = track.CourseDeg;
    const AisShip &ship = ships_[mmsi];
    // Copies the dimensions known at this moment, so a later static message does not alter them;
    // Decide fills them in if there are none yet.
    passage.HasDimensions = ship.HasDimensions;
    passage.Dimensions = ship.Dimensions;
    passage.Note = note;
    if (track.StartedAtTrackStart) {
        const std::string begins = "begins where the track begins, " +
                                   FormatFixedHalfEven(track.CrossingTime - track.StartTime, 0) +
                                   " s before the crossing";
        passage.Note = passage.Note.empty() ? begins : begins + "; " + passage.Note;
    }

    // The reports around [start, end]: the last at or before the start to the first at or
    // after the end.
    const std::deque<Fix> &fixes = track.Fixes;
    std::size_t first = 0, last = fixes.size() - 1;
    while (first + 1 < fixes.size() && fixes[first + 1].Time <= passage.StartTime)
        ++first;
    for (std::size_t i = first; i < fixes.size(); ++i)
        if (fixes[i].Time >= endTime) {
            last = i;
            break;
        }

    const double step = options_.StepSeconds;
    const double duration = endTime - passage.StartTime;
    // Counted as a real first: a long passage at a short step has more steps than an
    // integer holds.
    const double stepCount = std::floor(duration / step + 1e-9) + 1;
    const long long steps =
        stepCount > static_cast<double>(MaxRecords) ? 0 : static_cast<long long>(stepCount);
    if (stepCount > static_cast<double>(MaxRecords)) {
        passage.Left = "needs " + FormatFixedHalfEven(stepCount, 0) + " time steps of " +
                       FormatFixedHalfEven(step, 3) + " s, a trial holds " +
                       std::to_string(MaxRecords);
    } else if (steps < 2 || last <= first) {
        passage.Left = "shorter than two time steps";
    } else {
        // Includes the reports just outside the passage, since the first and last time steps are
        // interpolated from them.
        for (std::size_t i = first; i <= last && passage.Left.empty(); ++i)
            if (!fixes[i].HasHeading)
                passage.Left = "no heading at " + Clock(fixes[i].Time) +
                               (fixes[i].SpeedKnots < 0
                                    ? std::string(" (no speed either)")
                                    : " (speed " + FormatFixedHalfEven(fixes[i].SpeedKnots, 1) +
                                          " kn, too slow for the course to stand in)");
    }
    if (passage.Left.empty()) {
        // Grid positions and grid headings of the reports, then the time steps between.
        struct GridFix {
            double Time;
            Extended East, North;
            double HeadingDeg;
        };
        std::vector<GridFix> grid;
        grid.reserve(last - first + 1);
        const Extended central = ZoneCentralMeridianDeg(options_.Zone);
        const auto convergence = [&](std::size_t i) {
            return static_cast<double>(
                MeridianConvergenceDeg(fixes[i].Latitude, fixes[i].Longitude, central));
        };
        // The convergence at every 16th report and the last, linear between: along a few
        // hundred metres of track it is linear to far below a heading's resolution.
        constexpr std::size_t ConvergenceEvery = 16;
        double before = convergence(first), after = before;
        std::size_t beforeIndex = first, afterIndex = first;
        for (std::size_t i = first; i <= last; ++i) {
            // Moves the interval on when its end is reached: with reports 0 to 40 the convergence
            // is computed at 0, 16, 32 and 40. Only at the last report does i still equal
            // afterIndex below, so the division there never meets an interval of no length.
            if (i == afterIndex && i < last) {
                beforeIndex = afterIndex;
                before = after;
                afterIndex = std::min(last, i + ConvergenceEvery);
                after = convergence(afterIndex);
            }
            const double gamma =
                i == afterIndex ? after
                                : before + (after - before) * static_cast<double>(i - beforeIndex) /
                                               static_cast<double>(afterIndex - beforeIndex);
            const Fix &f = fixes[i];
            GridFix g{f.Time, 0, 0, 0};
            Grid(f, g.East, g.North);
            // A true heading of 90 with a convergence of 1.5 becomes a grid heading of 88.5. The
            // result may be negative here; Bearing360 brings it into range when the records are
            // filled.
            g.HeadingDeg = f.HeadingDeg - gamma;
            grid.push_back(g);
            passage.CogHeadings += f.FromCourse ? 1 : 0;
        }
        passage.Records.resize(static_cast<std::size_t>(steps));
        std::size_t j = 0;
        for (long long k = 0; k < steps; ++k) {
            // Multiplied out rather than summed, so rounding errors do not build up over a long
            // passage.
            const double relative = static_cast<double>(k) * step;
            const double t = passage.StartTime + relative;
            // Time only rises, so j never has to go back; the bound keeps j + 1 a valid report
            // even for the last step.
            while (j + 2 < grid.size() && grid[j + 1].Time < t)
                ++j;
            const GridFix &a = grid[j], &b = grid[j + 1];
            // The clamp holds the ship at the nearest report should a time step fall slightly
            // outside the pair, instead of extrapolating.
            const double f = std::clamp((t - a.Time) / (b.Time - a.Time), 0.0, 1.0);
            ImportedRecord &r = passage.Records[static_cast<std::size_t>(k)];
            r.Time = relative;
            r.Easting = a.East + (b.East - a.East) * f;
            r.Northing = a.North + (b.North - a.North) * f;
            // Turns the shorter way: half way from 350 to 10 is 350 + 20 * 0.5 = 360, stored as 0.
            r.Heading =
                Bearing360(a.HeadingDeg + BearingDifference(a.HeadingDeg, b.HeadingDeg) * f);
        }
    }
    passages_.push_back(std::move(passage));
}

// Applies the choices that depend on static data, which may arrive long after the passage. The
// first test that fails gives the reason, so the order of the tests decides what the user reads.
// The ship is always found, because EndPassage has made its record.
void AisPassageFinder::Decide(AisPassage &p) const {
    if (!p.Left.empty())
        return;
    const AisShip &ship = ships_.at(p.Mmsi);
    if (!p.HasDimensions && ship.HasDimensions) {
        p.HasDimensions = true;
        p.Dimensions = ship.Dimensions;
    }
    if (!options_.ShipTypes.empty()) {
        // Ranges include both ends. Once types are chosen, a ship that never sent its type is left
        // out too.
        const bool chosen =
            ship.HasShipType && std::any_of(options_.ShipTypes.begin(), options_.ShipTypes.end(),
                                            [&](const std::pair<int, int> &range) {
                                                return ship.ShipType >= range.first &&
                                                       ship.ShipType <= range.second;
                                            });
        if (!chosen) {
            p.Left = ship.HasShipType ? "ship type " + std::to_string(ship.ShipType) + " not chosen"
                                      : "ship type not known";
            return;
        }
    }
    if (!p.HasDimensions) {
        p.Left = "no dimensions: the ship sent none in its static data";
        return;
    }
    const int length = p.Dimensions.Length();
    if (length < options_.MinLength || length > options_.MaxLength) {
        p.Left = "length " + std::to_string(length) + " m outside " +
                 FormatFixedHalfEven(options_.MinLength, 0) + ".." +
                 FormatFixedHalfEven(options_.MaxLength, 0) + " m";
        return;
    }
    if (options_.HasDirection &&
        std::fabs(BearingDifference(options_.DirectionDeg, p.CourseDeg)) > 90) {
        p.Left = "crosses toward " + FormatFixedHalfEven(p.CourseDeg, 0) +
                 " deg, not within 90 deg of " + FormatFixedHalfEven(options_.DirectionDeg, 0) +
                 " deg";
        return;
    }
    std::string outline;
    if (!ShipFileText(ship, p.Dimensions, outline))
        p.Left = "dimensions " + std::to_string(length) + " m x " +
                 std::to_string(p.Dimensions.Beam()) +
                 " m: the outline needs more contour points than a run holds";
}

// To be called once, after the last report and static message. Passages still open are closed at
// their ship's last report and may still be taken; only then are all sorted by ship and time and
// decided. Closing them adds nothing to tracks_, so the loop over it stays valid.
void AisPassageFinder::Finish() {
    for (auto &[mmsi, track] : tracks_)
        if (track.Open && !track.Fixes.empty())
            EndPassage(mmsi, track, track.Fixes.back().Time,
                       options_.HasBounds ? "the log ends before the ship crosses a bounding line"
                                          : "cut short: the log ends");
    std::sort(passages_.begin(), passages_.end(), [](const AisPassage &a, const AisPassage &b) {
        return a.Mmsi != b.Mmsi ? a.Mmsi < b.Mmsi : a.CrossingTime < b.CrossingTime;
    });
    for (AisPassage &p : passages_)
        Decide(p);
}

} // namespace navorel
