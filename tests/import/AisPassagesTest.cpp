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

} // namespace
} // namespace navorel
