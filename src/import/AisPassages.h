#pragma once
// Passages of real ships through a gate line, from the position reports of an AIS log
// streamed once, in the order received.
//
// Each ship's reports form its track; a gap of more than the greatest gap between two
// reports ends the track, and a report no later than the one before it is passed over.
// A passage is the part of a track around a crossing of the gate: from a time before the
// crossing to a time after it, or from the crossing of one of two bounding lines (the
// gate-in and gate-out lines) to the crossing of the other, cut short where the track
// ends. A ship's track is kept only as far back as a passage may reach, so memory is
// bounded by the ships in view and the passages taken, not by the log.
//
// Positions are projected into the UTM grid of the gate's zone (WGS 84) with the
// system's own conversion; a passage is resampled at a fixed time step, positions
// linearly in the grid and headings along the shorter arc. The heading of a report is
// its true heading, else its course over ground when the ship makes more than 2 knots;
// a passage holding a report with neither is left, with the time of that report. True
// headings are turned into grid headings by the meridian convergence at the position,
// since the trial's contour is placed in the grid.
//
// Which passages are taken is decided once the log is read, when every ship's static
// data is known: by MMSI, ship type, length and the direction of the crossing; a passage
// is also left when its ship never gave its dimensions, or when it needs more time steps
// than a trial holds.

#include "import/AisDecoder.h"
#include "import/TrialWriter.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace navorel {

// A line between two points of the grid, metres.
struct GridLine {
    Extended E1 = 0, N1 = 0, E2 = 0, N2 = 0;
};

struct AisPassageOptions {
    std::uint8_t Zone = 0; // the UTM zone of the gate, 1..60
    bool South = false;    // its hemisphere, for the false northing
    GridLine Gate;
    bool HasBounds = false; // passages from one bounding line to the other
    GridLine GateIn, GateOut;
    double BeforeSeconds = 600, AfterSeconds = 600;
    double MaxGapSeconds = 120;
    double StepSeconds = 1;
    double MinCogSpeedKnots = 2;     // course over ground stands in for a heading above this
    std::vector<std::uint32_t> Mmsi; // empty: every ship
    std::vector<std::pair<int, int>> ShipTypes; // inclusive ranges; empty: every type
    double MinLength = 0, MaxLength = 1e9;      // metres, bow to stern
    bool HasDirection = false;
    double DirectionDeg = 0; // the crossing's course within 90 degrees of it
};

// The antenna's distances to bow, stern, port and starboard, metres.
struct AisDimensions {
    int ToBow = 0, ToStern = 0, ToPort = 0, ToStarboard = 0;
    int Length() const { return ToBow + ToStern; }
    int Beam() const { return ToPort + ToStarboard; }
    auto operator<=>(const AisDimensions &) const = default;
};

struct AisShip {
    std::uint32_t Mmsi = 0;
    std::string Name;
    bool HasShipType = false;
    int ShipType = 0;
    bool HasDimensions = false;
    AisDimensions Dimensions; // the last reported
    long long Reports = 0;    // position reports used
};

struct AisPassage {
    std::uint32_t Mmsi = 0;
    double StartTime = 0, CrossingTime = 0, EndTime = 0; // seconds since 1970
    double CourseDeg = 0; // grid bearing of the track where it crosses the gate
    bool HasDimensions = false;
    AisDimensions Dimensions;            // as known when the passage ended, else the ship's last
    std::vector<ImportedRecord> Records; // times from 0 at the passage's start
    long long CogHeadings = 0;           // reports whose course stood in for the heading
    std::string Note;                    // how the passage was cut short, if it was
    std::string Left;                    // why it is not taken; empty when taken
};

class AisPassageFinder {
  public:
    explicit AisPassageFinder(const AisPassageOptions &options);

    // A decoded position report received at a time (seconds since 1970).
    void AddPosition(double time, const AisPosition &position);
    // Static data: name, ship type, dimensions; a field not given keeps its value.
    void AddStatic(const AisStatic &data);
    // Ends the tracks still open and decides which passages are taken.
    void Finish();

    const std::vector<AisPassage> &Passages() const { return passages_; }
    const std::map<std::uint32_t, AisShip> &Ships() const { return ships_; }
    // Position reports not used, by reason.
    const std::map<std::string, long long> &Unused() const { return unused_; }
    long long Crossings() const { return crossings_; }

  private:
    struct Fix {
        double Time;
        double Latitude, Longitude;
        double LocalX, LocalY; // metres in a plane tangent at the gate, for quick tests
        bool HasHeading;
        double HeadingDeg; // true heading or course over ground
        bool FromCourse;
        double SpeedKnots;
    };
    struct Track {
        std::deque<Fix> Fixes;
        bool Open = false;       // a passage begun, waiting for its end
        double StartTime = 0;    // of the open passage
        double CrossingTime = 0; // of the gate, in the open passage
        double CourseDeg = 0;
        int StartBound = -1; // 0 gate-in, 1 gate-out, -1 none seen
        bool StartedAtTrackStart = false;
        AisShip *Ship = nullptr; // its entry among the ships
    };

    void CountUnused(const char *reason) { ++unused_[reason]; }
    // Where the segment from a to b crosses the line: false, or true with the fraction
    // along the segment and the segment's grid bearing.
    bool Crosses(const Fix &a, const Fix &b, const GridLine &line, const double (&box)[4],
                 double &fraction, double &courseDeg) const;
    void Grid(const Fix &f, Extended &east, Extended &north) const;
    void EndPassage(std::uint32_t mmsi, Track &track, double endTime, const std::string &note);
    void Trim(Track &track);
    void Decide(AisPassage &p) const;

    AisPassageOptions options_;
    double originLat_ = 0, originLon_ = 0, metresPerDegLat_ = 0, metresPerDegLon_ = 0;
    double gateBox_[4]{}, inBox_[4]{}, outBox_[4]{}; // local x min, x max, y min, y max
    std::unordered_map<std::uint32_t, Track> tracks_;
    std::map<std::uint32_t, AisShip> ships_;
    std::vector<AisPassage> passages_;
    std::map<std::string, long long> unused_;
    long long crossings_ = 0;
};

// The grid point of a latitude and longitude in a zone, and back by Newton's iteration on
// the same projection (to 1 mm), for lines given in the grid.
void GridOfLatLon(std::uint8_t zone, Extended latitude, Extended longitude, Extended &east,
                  Extended &north);
bool LatLonOfGrid(std::uint8_t zone, bool south, Extended east, Extended north, Extended &latitude,
                  Extended &longitude);

// The ship file of a set of dimensions: the waterline outline of a hull with a parallel
// body and a pointed bow, in the ship frame (x ahead, y to port of the GPS antenna).
// False when the outline filled every 2 m has more points than the run's contour holds.
bool ShipFileText(const AisShip &ship, const AisDimensions &d, std::string &text);

} // namespace navorel
