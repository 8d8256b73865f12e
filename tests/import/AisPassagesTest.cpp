// The passage finder on tracks laid out report by report: where a report lies exactly on
// the gate, two reports of one ship at one time, and headings on either side of north.

#include "import/AisPassages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace navorel {
namespace {

constexpr std::uint32_t Mmsi = 211000001;
constexpr double T0 = 1714564800; // 2024-05-01 12:00:00 UTC

// Zone 32 north, whose central meridian is 9 E; the gate an east-west grid line through
// the grid point of a position, 1 km to either side of it.
AisPassageOptions GateThrough(double latDeg, double lonDeg) {
    AisPassageOptions options;
    options.Zone = 32;
    Extended east, north;
    GridOfLatLon(32, latDeg, lonDeg, east, north);
    options.Gate = {east - 1000, north, east + 1000, north};
    return options;
}

AisPosition Report(double latDeg, double lonDeg, double headingDeg) {
    AisPosition p;
    p.Type = 1;
    p.Mmsi = Mmsi;
    p.HasPosition = true;
    p.Latitude = latDeg;
    p.Longitude = lonDeg;
    p.HasSpeed = true;
    p.SpeedKnots = 10;
    p.HasHeading = true;
    p.HeadingDeg = headingDeg;
    return p;
}

AisStatic Dimensions() {
    AisStatic s;
    s.Mmsi = Mmsi;
    s.HasDimensions = true;
    s.ToBow = 60;
    s.ToStern = 20;
    s.ToPort = 6;
    s.ToStarboard = 6;
    return s;
}

// A report exactly on the gate ends one segment there and starts the next: the ship
// crosses once, at that report's time. A second report at the same time is passed over.
TEST(AisPassageFinder, AReportOnTheGateIsOneCrossingAndASecondAtItsTimeIsPassedOver) {
    AisPassageFinder finder(GateThrough(54, 9.5));
    finder.AddStatic(Dimensions());
    finder.AddPosition(T0, Report(53.999, 9.5, 0));
    finder.AddPosition(T0 + 10, Report(54, 9.5, 0));
    finder.AddPosition(T0 + 10, Report(54.0004, 9.5, 0));
    finder.AddPosition(T0 + 20, Report(54.001, 9.5, 0));
    finder.Finish();
    EXPECT_EQ(finder.Crossings(), 1);
    ASSERT_EQ(finder.Passages().size(), 1u);
    EXPECT_EQ(finder.Passages()[0].CrossingTime, T0 + 10);
    EXPECT_EQ(finder.Ships().at(Mmsi).Reports, 3);
    ASSERT_EQ(finder.Unused().count("not later than the ship's report before"), 1u);
    EXPECT_EQ(finder.Unused().at("not later than the ship's report before"), 1);
}

// Headings are bearings in [0, 360): between a heading of 0 and one a unit in the last
// place short of 360 the shorter arc passes north, and the steps on it near 0 are 0, not
// 360. The reports lie on the zone's central meridian, where the grid's north is true
// north.
TEST(AisPassageFinder, HeadingsJustWestOfNorthStayBelow360) {
    AisPassageOptions options = GateThrough(54, 9);
    AisPassageFinder finder(options);
    finder.AddStatic(Dimensions());
    finder.AddPosition(T0, Report(53.999, 9, 0));
    finder.AddPosition(T0 + 10, Report(54.001, 9, std::nextafter(360.0, 0.0)));
    finder.Finish();
    ASSERT_EQ(finder.Passages().size(), 1u);
    const AisPassage &p = finder.Passages()[0];
    EXPECT_TRUE(p.Left.empty()) << p.Left;
    EXPECT_GE(p.CourseDeg, 0);
    EXPECT_LT(p.CourseDeg, 360);
    ASSERT_EQ(p.Records.size(), 11u);
    for (const ImportedRecord &r : p.Records) {
        EXPECT_GE(r.Heading, 0) << r.Time;
        EXPECT_LT(r.Heading, 360) << r.Time;
    }
    EXPECT_EQ(p.Records[0].Heading, 0);
    EXPECT_EQ(p.Records[5].Heading, 0);
}

// A northbound ship at 5 m/s crossing the gate through (54 N, 9.5 E) at T0, with a report
// there: reports at the given times from the crossing.
// Times from start to stop (both included, or the last one below stop) every step.
std::vector<double> Every(double step, double start, double stop) {
    std::vector<double> times;
    for (double t = start; t <= stop; t += step)
        times.push_back(t);
    return times;
}

void Sail(AisPassageFinder &finder, const std::vector<double> &times, AisPosition report,
          double lonDeg = 9.5) {
    for (const double t : times) {
        report.Latitude = 54 + t * 5 / 111250;
        report.Longitude = lonDeg;
        finder.AddPosition(T0 + t, report);
    }
}

// Where a rule has a limit the value at the limit is on the side the rule names: a gap of
// exactly the greatest gap keeps the track, a report exactly the time after the crossing
// ends the passage there, a track that begins exactly the time before the crossing is no
// passage cut short, the course stands in only above the least speed.
TEST(AisPassageFinder, ValuesAtTheLimitsOfTheRules) {
    struct Case {
        const char *name;
        std::vector<double> times;
        bool hasHeading;
        double speedKnots;
        const char *note, *left;
    } cases[] = {
        {"gaps of exactly 120 s", Every(120, -600, 600), true, 10, "", ""},
        {"a gap of 121 s",
         {-120, 0, 120, 241},
         true,
         10,
         "begins where the track begins, 120 s before the crossing; cut short by a gap of 121 s",
         ""},
        {"a report 600 s after", Every(100, -600, 600), true, 10, "", ""},
        {"a track from 600 s before", Every(100, -600, 600), true, 10, "", ""},
        {"a track from 599 s before",
         {-599, -500, -400, -300, -200, -100, 0, 100, 200, 300, 400, 500, 600},
         true,
         10,
         "begins where the track begins, 599 s before the crossing",
         ""},
        {"the course at 2.1 knots", Every(100, -600, 600), false, 2.1, "", ""},
        {"the course at 2 knots", Every(100, -600, 600), false, 2, "",
         "no heading at 11:50:00 (speed 2.0 kn, too slow for the course to stand in)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AisPassageFinder finder(GateThrough(54, 9.5));
        finder.AddStatic(Dimensions());
        AisPosition report = Report(0, 0, 0);
        report.HasHeading = c.hasHeading;
        report.HasCourse = true;
        report.CourseDeg = 0;
        report.SpeedKnots = c.speedKnots;
        Sail(finder, c.times, report);
        finder.Finish();
        ASSERT_EQ(finder.Passages().size(), 1u);
        EXPECT_EQ(finder.Passages()[0].Note, c.note);
        EXPECT_EQ(finder.Passages()[0].Left, c.left);
        EXPECT_EQ(finder.Passages()[0].CrossingTime, T0);
    }
}

// The choices by ship type, length and direction take their limits; the ship's outline
// may take exactly the points a contour holds (492 m with a beam of 10 m makes 500). On
// the central meridian the track's grid course is 0.
TEST(AisPassageFinder, ChoicesTakeTheirLimits) {
    struct Case {
        const char *name;
        int shipType, toBow;
        double directionDeg;
        bool taken;
    } cases[] = {
        {"type at the range's start", 70, 60, 0, true},
        {"type at the range's end", 79, 60, 0, true},
        {"type past the range", 80, 60, 0, false},
        {"length at the least", 70, 60, 0, true},
        {"length at the most", 70, 180, 0, true},
        {"length past the most", 70, 181, 0, false},
        {"direction 90 degrees off", 70, 60, 270, true},
        {"direction more than 90 degrees off", 70, 60, 269.9, false},
        {"an outline of as many points as a contour holds", 70, 400, 0, true},
        {"an outline of more", 70, 402, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AisPassageOptions options = GateThrough(54, 9);
        options.ShipTypes = {{70, 79}};
        options.MinLength = 80;
        options.MaxLength = c.toBow >= 400 ? 1000 : 200;
        options.HasDirection = true;
        options.DirectionDeg = c.directionDeg;
        AisPassageFinder finder(options);
        AisStatic data = Dimensions();
        data.HasShipType = true;
        data.ShipType = c.shipType;
        data.ToBow = c.toBow;
        data.ToPort = data.ToStarboard = 5;
        data.ToStern = c.toBow >= 400 ? 92 : 20;
        finder.AddStatic(data);
        Sail(finder, Every(100, -600, 600), Report(0, 0, 0), 9);
        finder.Finish();
        ASSERT_EQ(finder.Passages().size(), 1u);
        ASSERT_EQ(finder.Passages()[0].CourseDeg, 0);
        EXPECT_EQ(finder.Passages()[0].Left.empty(), c.taken) << finder.Passages()[0].Left;
    }
}

// Between two headings half a turn apart the heading turns to starboard: from 0 through
// 90 to 180, from 180 through 270 to 0.
TEST(AisPassageFinder, AHalfTurnBetweenReportsIsMadeToStarboard) {
    for (const double from : {0.0, 180.0}) {
        AisPassageFinder finder(GateThrough(54, 9));
        finder.AddStatic(Dimensions());
        finder.AddPosition(T0, Report(53.9999, 9, from));
        finder.AddPosition(T0 + 10, Report(54.0001, 9, from + 180 == 360 ? 0 : from + 180));
        finder.Finish();
        ASSERT_EQ(finder.Passages().size(), 1u);
        const AisPassage &p = finder.Passages()[0];
        ASSERT_EQ(p.Records.size(), 11u);
        EXPECT_NEAR(static_cast<double>(p.Records[5].Heading), from + 90, 1e-9) << from;
    }
}

// A ship that crosses the gate again within its passage makes one passage, of its first
// crossing; a passage of one time step is too short, one of exactly as many steps as a
// trial holds is taken and one of a step more is left.
TEST(AisPassageFinder, PassagesAreOfTheFirstCrossingAndOfTwoToATrialsSteps) {
    {
        AisPassageFinder finder(GateThrough(54, 9.5));
        finder.AddStatic(Dimensions());
        // North over the gate at T0, back south over it at T0 + 200.
        Sail(finder, {-200, -100, 0, 100}, Report(0, 0, 0));
        for (const double t : {200.0, 300.0}) {
            AisPosition back = Report(54 + (200 - t) * 5 / 111250, 9.5, 180);
            finder.AddPosition(T0 + t, back);
        }
        finder.Finish();
        EXPECT_EQ(finder.Crossings(), 2);
        ASSERT_EQ(finder.Passages().size(), 1u);
        EXPECT_EQ(finder.Passages()[0].CrossingTime, T0);
    }
    struct Case {
        double stepSeconds, afterSeconds;
        const char *left;
    } cases[] = {{2000, 600, "shorter than two time steps"},
                 {0.25, 399.75, ""},
                 {0.25, 400, "needs 4001 time steps of 0.250 s, a trial holds 4000"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.afterSeconds);
        AisPassageOptions options = GateThrough(54, 9.5);
        options.StepSeconds = c.stepSeconds;
        options.BeforeSeconds = 600;
        options.AfterSeconds = c.afterSeconds;
        AisPassageFinder finder(options);
        finder.AddStatic(Dimensions());
        Sail(finder, Every(100, -600, 600), Report(0, 0, 0));
        finder.Finish();
        ASSERT_GE(finder.Passages().size(), 1u);
        EXPECT_EQ(finder.Passages()[0].Left, c.left);
    }
}

// With bounding lines a passage runs from one to the other; a ship that comes back over
// the line it came in by ends its passage there, with a note saying so.
TEST(AisPassageFinder, APassageBetweenBoundsEndsAtEitherLineAndSaysWhenItTurnedBack) {
    for (const bool turnsBack : {false, true}) {
        SCOPED_TRACE(turnsBack ? "turns back" : "sails through");
        AisPassageOptions options = GateThrough(54, 9.5);
        options.HasBounds = true;
        // Lines 1 km south and north of the gate, as long as it.
        options.GateIn = options.Gate;
        options.GateIn.N1 = options.GateIn.N2 = options.Gate.N1 - 1000;
        options.GateOut = options.Gate;
        options.GateOut.N1 = options.GateOut.N2 = options.Gate.N1 + 1000;
        AisPassageFinder finder(options);
        finder.AddStatic(Dimensions());
        Sail(finder, Every(100, -300, 100), Report(0, 0, 0));
        // North on to 1500 m past the gate, or back south from 500 m.
        for (double t = 200; t <= 500; t += 100) {
            const double metres = turnsBack ? 500 - 5 * (t - 100) * 3 : 5 * t * 1.5;
            finder.AddPosition(T0 + t, Report(54 + metres / 111250, 9.5, turnsBack ? 180 : 0));
        }
        finder.Finish();
        EXPECT_EQ(finder.Crossings(), turnsBack ? 2 : 1);
        ASSERT_GE(finder.Passages().size(), 1u);
        EXPECT_EQ(finder.Passages()[0].Note,
                  turnsBack ? "turned back over the line it came in by" : "");
    }
}

// A passage of a whole number of steps has a record at its end too, also where the
// quotient falls short of the whole number in floating point: 60.5 s at steps of 1.1 s are
// 55 steps (56 records), though 60.5 / 1.1 is 54.99999999999999 as doubles.
TEST(AisPassageFinder, APassageOfWholeStepsEndsWithARecord) {
    AisPassageOptions options = GateThrough(54, 9.5);
    options.StepSeconds = 1.1;
    options.BeforeSeconds = 30.25;
    options.AfterSeconds = 30.25;
    AisPassageFinder finder(options);
    finder.AddStatic(Dimensions());
    Sail(finder, Every(10, -60, 60), Report(0, 0, 0));
    finder.Finish();
    ASSERT_EQ(finder.Passages().size(), 1u);
    const AisPassage &p = finder.Passages()[0];
    EXPECT_EQ(p.EndTime - p.StartTime, 60.5);
    EXPECT_EQ(p.Records.size(), 56u);
}

// Lines crossed in one segment count in the order the ship crosses them: the segment from
// 250 m south to 250 m north of the gate crosses the gate-in line 100 m south of it first,
// so the passage runs from there.
TEST(AisPassageFinder, LinesCrossedInOneSegmentCountInTheirOrder) {
    AisPassageOptions options = GateThrough(54, 9.5);
    options.HasBounds = true;
    options.GateIn = options.Gate;
    options.GateIn.N1 = options.GateIn.N2 = options.Gate.N1 - 100;
    options.GateOut = options.Gate;
    options.GateOut.N1 = options.GateOut.N2 = options.Gate.N1 + 1000;
    AisPassageFinder finder(options);
    finder.AddStatic(Dimensions());
    Sail(finder, Every(100, -250, 350), Report(0, 0, 0));
    finder.Finish();
    ASSERT_EQ(finder.Passages().size(), 1u);
    const AisPassage &p = finder.Passages()[0];
    EXPECT_EQ(p.Note, "");
    EXPECT_TRUE(p.Left.empty()) << p.Left;
    // 5 m/s: the lines at -100 m, 0 and +1000 m are crossed 20 s before, at, and 200 s
    // after T0, within the grid's and the metres' small differences.
    EXPECT_NEAR(p.StartTime, T0 - 20, 0.5);
    EXPECT_NEAR(p.CrossingTime, T0, 0.5);
    EXPECT_NEAR(p.EndTime, T0 + 200, 0.5);
}

// Reports more than 6 degrees of longitude from the zone's central meridian are not used;
// names lose their control characters, DEL among them.
TEST(AisPassageFinder, ReportsBeyondTheZoneAndControlCharactersOfNames) {
    AisPassageFinder finder(GateThrough(54, 9.5));
    finder.AddPosition(T0, Report(54, 15, 0));
    finder.AddPosition(T0 + 1, Report(54, 15.001, 0));
    finder.AddPosition(T0 + 2, Report(54, 2.999, 0));
    AisStatic name;
    name.Mmsi = Mmsi;
    name.HasName = true;
    name.Name = "SEA\x7f\tSTAR";
    finder.AddStatic(name);
    finder.Finish();
    EXPECT_EQ(finder.Unused().at("beyond the gate's UTM zone"), 2);
    EXPECT_EQ(finder.Ships().at(Mmsi).Reports, 1);
    EXPECT_EQ(finder.Ships().at(Mmsi).Name, "SEA  STAR");
}

} // namespace
} // namespace navorel
