// Written trial files read back through the run's own trial reader: every record gives
// the very values it was made of, in all four layouts.

#include "import/TrialWriter.h"
#include "import/ImportOutput.h"

#include "../io/InputFolder.h"
#include "io/ResultFiles.h"
#include "io/TrialFiles.h"
#include "io/WholeFile.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace navorel {
namespace {

using testing::InputFolder;

// Values whose shortest text is long or unusual: thirds, tiny and huge magnitudes,
// negative zero, values that need all 21 digits of an extended.
std::vector<ImportedRecord> AwkwardRecords() {
    std::vector<ImportedRecord> records;
    const Extended third = 1.0L / 3;
    for (int i = 0; i < 12; ++i) {
        ImportedRecord r;
        r.Time = i == 0 ? -0.0 : i / 3.0 + 1e-9 * i;
        r.Heading = std::nextafter(359.0L + third, 400.0L) - i * third;
        r.Easting = 654321.0L + i * third + 1e-12L;
        r.Northing = 6.0e6L + std::sqrt(2.0L) * i;
        r.Latitude = -54.5 + i / 7.0;
        r.Longitude = 179.9999999999 - i * 1e-7;
        r.PortEasting = r.Easting - 1.0L / 7;
        r.PortNorthing = r.Northing + 9.75L + 1e-15L * i;
        r.PortLatitude = r.Latitude + 1e-5 / 3;
        r.PortLongitude = r.Longitude - 2e-5 / 3;
        records.push_back(r);
    }
    return records;
}

struct LayoutCase {
    const char *name;
    TrialLayout layout;
};

class TrialRoundTrip : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TrialRoundTrip, TheTrialReaderGetsTheRecordsBack) {
    const TrialLayout layout = GetParam().layout;
    const std::vector<ImportedRecord> records = AwkwardRecords();
    const TrialText text = WriteTrialText(layout, records);
    InputFolder folder;
    const std::string path = folder.Write(TrialFileNameFor("run", layout), text.Starboard);
    if (!LayoutHasCompass(layout))
        folder.Write(NamePart(PortFileName(path)), text.Port);
    else
        EXPECT_TRUE(text.Port.empty());

    State.RunOptions.HeadingFromCompass = LayoutHasCompass(layout);
    State.RunOptions.LatLonInput = LayoutIsLatLon(layout);
    OpenTrial(path);
    std::size_t i = 0;
    for (; !EndOfTrial() && ReadTrackRecord(); ++i) {
        ASSERT_LT(i, records.size());
        const TCurrentTrack &t = State.CurrentTrack;
        const ImportedRecord &r = records[i];
        SCOPED_TRACE("record " + std::to_string(i + 1));
        EXPECT_EQ(t.Time, r.Time);
        switch (layout) {
        case TrialLayout::CompassUtm:
            EXPECT_EQ(t.Heading, r.Heading);
            EXPECT_EQ(t.Easting, r.Easting);
            EXPECT_EQ(t.Northing, r.Northing);
            break;
        case TrialLayout::CompassLatLon:
            EXPECT_EQ(t.Heading, r.Heading);
            EXPECT_EQ(t.StarboardLatDeg, r.Latitude);
            EXPECT_EQ(t.StarboardLonDeg, r.Longitude);
            break;
        case TrialLayout::PositionsUtm:
            EXPECT_EQ(t.Easting, r.Easting);
            EXPECT_EQ(t.Northing, r.Northing);
            EXPECT_EQ(t.PortEasting, r.PortEasting);
            EXPECT_EQ(t.PortNorthing, r.PortNorthing);
            break;
        case TrialLayout::PositionsLatLon:
            // Decimal degrees with 0 minutes: the run adds minutes / 60 to the degrees, so
            // the position is exactly the one given.
            EXPECT_EQ(t.StarboardLatDeg, r.Latitude);
            EXPECT_EQ(t.StarboardLatMin, 0.0);
            EXPECT_EQ(t.StarboardLonDeg, r.Longitude);
            EXPECT_EQ(t.StarboardLonMin, 0.0);
            EXPECT_EQ(t.PortLatDeg, r.PortLatitude);
            EXPECT_EQ(t.PortLonDeg, r.PortLongitude);
            break;
        }
    }
    CloseTrial();
    EXPECT_EQ(i, records.size());
}

INSTANTIATE_TEST_SUITE_P(Layouts, TrialRoundTrip,
                         ::testing::Values(LayoutCase{"CompassUtm", TrialLayout::CompassUtm},
                                           LayoutCase{"CompassLatLon", TrialLayout::CompassLatLon},
                                           LayoutCase{"PositionsUtm", TrialLayout::PositionsUtm},
                                           LayoutCase{"PositionsLatLon",
                                                      TrialLayout::PositionsLatLon}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TrialFileNames, StarboardFilesFindTheirPortFileByTheRunsRule) {
    EXPECT_EQ(TrialFileNameFor("pass1", TrialLayout::CompassUtm), "pass1.txt");
    EXPECT_EQ(TrialFileNameFor("pass1", TrialLayout::PositionsUtm), "pass1S.txt");
    // Every S of the name becomes P, the stem's included; the port file still differs.
    EXPECT_EQ(PortFileName("/t/pass1S.txt"), "/t/paPP1P.txt");
}

// The imported files go in all together or not at all: a full disk at the second file's
// write leaves both earlier files as they were and no temporary beside them.
TEST(ImportOutput, AFullDiskLeavesEveryEarlierFile) {
    InputFolder folder;
    const std::string a = folder.Write("a.txt", "earlier a"),
                      b = folder.Write("b.txt", "earlier b");
    InjectedFileFaults.FailWriteIn = 2;
    std::string error;
    EXPECT_FALSE(WriteAllOrNothing({{a, "new a"}, {b, "new b"}}, true, error));
    InjectedFileFaults.Clear();
    EXPECT_EQ(error, b + ": cannot be written (No space left on device)");
    EXPECT_EQ(folder.Read("a.txt"), "earlier a");
    EXPECT_EQ(folder.Read("b.txt"), "earlier b");
    int entries = 0;
    for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 2);
}

} // namespace
} // namespace navorel
