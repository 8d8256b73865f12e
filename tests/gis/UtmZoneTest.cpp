// UTM zones: the user's text, the EPSG codes, the zone of the grid conversion's central
// meridian, and the zone a completed run gives an export.

#include "gis/UtmZone.h"
#include "gis/CompletedRun.h"

#include "state/RunRecords.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

namespace navorel {
namespace {

// Pins the grammar of a zone text: one or two digits, a leading zero allowed, then N or S in
// either case, with nothing before, between or after. The number must lie in 1 to 60, so both
// limits appear with their first neighbour outside, 0 and 61.
TEST(UtmZone, ReadsZoneNumberAndHemisphere) {
    struct Case {
        const char *text;
        bool valid;
        int number;
        bool south;
    };
    const Case cases[] = {
        {"33N", true, 33, false}, {"33n", true, 33, false}, {"7S", true, 7, true},
        {"07s", true, 7, true},   {"1N", true, 1, false},   {"60S", true, 60, true},
        {"0N", false, 0, false},  {"61N", false, 0, false}, {"33", false, 0, false},
        {"N", false, 0, false},   {"33X", false, 0, false}, {"33 N", false, 0, false},
        {"-3N", false, 0, false}, {"", false, 0, false},    {"333N", false, 0, false},
    };
    for (const Case &c : cases) {
        // 99 is no zone the parser can return, so a rejected text that still wrote to its output
        // would show up in the check below.
        UtmZone zone{99, false};
        EXPECT_EQ(ParseUtmZone(c.text, zone), c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(zone.Number, c.number) << c.text;
            EXPECT_EQ(zone.South, c.south) << c.text;
        } else {
            EXPECT_EQ(zone.Number, 99) << c.text; // left alone
        }
    }
}

TEST(UtmZone, NamesTheWgs84UtmGrid) {
    EXPECT_EQ(UtmEpsgCode({33, false}), 32633);
    EXPECT_EQ(UtmEpsgCode({33, true}), 32733);
    EXPECT_EQ(UtmEpsgCode({1, false}), 32601);
    EXPECT_EQ(UtmEpsgCode({60, true}), 32760);
    // Number 0 stands for no zone: it gives code 0 here and an empty text below, not 32600 or
    // "0N".
    EXPECT_EQ(UtmEpsgCode({0, false}), 0);
    EXPECT_EQ(UtmZoneText({33, true}), "33S");
    EXPECT_EQ(UtmZoneText({0, false}), "");
}

// The central meridians the grid conversion uses (6 * zone - 183 degrees): on a multiple of
// 6 degrees west of Greenwich, and at 0, the meridian of the zone on the west side.
TEST(UtmZone, FollowsTheCentralMeridianOfTheConversion) {
    // Zone 29 has its central meridian at 6 * 29 - 183 = -9, so -10 and -7 belong to it, and so
    // does the edge at -6. East of Greenwich an edge goes to the zone on its east side: 6 gives
    // 32, and 180 wraps round to 1, while -180 gives 60. Beyond 180 degrees either way the answer
    // is 0.
    const struct {
        long double longitudeDeg;
        int zone; // central meridian of the conversion
    } cases[] = {{-10, 29}, {-7, 29}, {-6, 29},  {-4, 30},   {-1, 30},    {0, 30},
                 {2, 31},   {4, 31},  {6, 32},   {10, 32},   {13.8L, 33}, {16, 33},
                 {179, 60}, {180, 1}, {-179, 1}, {-180, 60}, {180.5L, 0}, {-181, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(UtmZoneOfLongitude(c.longitudeDeg), c.zone) << c.longitudeDeg;
    // Every ordered comparison with NaN is false, so a range check has to be written so that NaN
    // fails it.
    EXPECT_EQ(UtmZoneOfLongitude(std::numeric_limits<long double>::quiet_NaN()), 0);
}

TEST(UtmZone, GivesTheZoneOfAnExtentInOneGrid) {
    struct Case {
        const char *name;
        long double minLat, maxLat, minLon, maxLon;
        bool valid;
        UtmZone zone;
    };
    // TwoZones straddles the edge at 12 degrees, between zones 32 and 33. A southern limit of
    // exactly 0 still counts as north, but -0.1 to 0.1 needs both hemispheres. Each out-of-range
    // case has one bad limit, 95 or 190.
    const Case cases[] = {
        {"North", 55.4L, 55.6L, 13.7L, 13.9L, true, {33, false}},
        {"South", -34.1L, -33.9L, 18.3L, 18.5L, true, {34, true}},
        {"OnTheEquator", 0, 0.1L, 32.5L, 32.6L, true, {36, false}},
        {"TwoZones", 55.4L, 55.6L, 11.9L, 12.1L, false, {}},
        {"BothSidesOfTheEquator", -0.1L, 0.1L, 32.5L, 32.6L, false, {}},
        {"LatitudeOutOfRange", 55, 95, 13, 14, false, {}},
        {"LongitudeOutOfRange", 55, 56, 13, 190, false, {}},
    };
    for (const Case &c : cases) {
        UtmZone zone;
        std::string error;
        EXPECT_EQ(UtmZoneOfExtent(c.minLat, c.maxLat, c.minLon, c.maxLon, zone, error), c.valid)
            << c.name;
        if (c.valid) {
            EXPECT_EQ(zone, c.zone) << c.name;
        } else {
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
}

// The zone of a completed run: geographic positions name it, grid positions need it given.
TEST(UtmZone, ComesFromTheRunOrFromTheUserNeverFromAGuess) {
    // State is global and other tests raise TrialCount in it, so it is reset for this test not to
    // depend on what ran before.
    State.TrialCount = 0;
    struct Case {
        const char *name;
        bool completed;
        bool geographic;
        UtmZone given;
        bool valid;
        UtmZone zone;
    };
    // The noted positions near 13.8 east, 55.5 north lie in zone 33N. A given zone may confirm
    // that but not override it, in number or in hemisphere.
    const Case cases[] = {
        {"NoCompletedRun", false, true, {33, false}, false, {}},
        {"GridPositionsWithoutZone", true, false, {}, false, {}},
        {"GridPositionsWithZone", true, false, {34, true}, true, {34, true}},
        {"GeographicPositions", true, true, {}, true, {33, false}},
        {"GeographicPositionsAgreeing", true, true, {33, false}, true, {33, false}},
        {"GeographicPositionsDisagreeing", true, true, {34, false}, false, {}},
        {"GeographicPositionsOtherHemisphere", true, true, {33, true}, false, {}},
    };
    for (const Case &c : cases) {
        // The noted positions outlive a loop pass; without this, a grid case would inherit those
        // of a geographic case before it.
        ForgetConvertedPositions();
        if (c.geographic) {
            NoteConvertedPosition(55.5L, 13.8L);
            NoteConvertedPosition(55.51L, 13.81L);
        }
        if (c.completed)
            KeepCompletedRun({});
        else
            ForgetCompletedRun();
        UtmZone zone;
        std::string error;
        EXPECT_EQ(ResolveRunZone(c.given, zone, error), c.valid) << c.name << ": " << error;
        if (c.valid) {
            EXPECT_EQ(zone, c.zone) << c.name;
        }
    }
    // Positions on both sides of a zone edge share no grid.
    ForgetConvertedPositions();
    // The two positions are 0.02 degrees apart but fall in zones 32 and 33, so even a given zone
    // that fits one of them must be refused.
    NoteConvertedPosition(55.5L, 11.99L);
    NoteConvertedPosition(55.5L, 12.01L);
    KeepCompletedRun({});
    UtmZone zone;
    std::string error;
    EXPECT_FALSE(ResolveRunZone({32, false}, zone, error));
    EXPECT_NE(error.find("more than one UTM zone"), std::string::npos) << error;
    // Leaves neither positions nor a completed run behind for tests that run later in the same
    // process.
    ForgetConvertedPositions();
    ForgetCompletedRun();
}

} // namespace
} // namespace navorel
