#include "io/TrialFiles.h"

#include "InputFolder.h"
#include "state/RunRecords.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace navorel {
namespace {

using testing::InputFolder;
using testing::WorkingDirectory;

struct Record {
    double time, heading, easting, northing;
};

// A study folder as BaseDir, with its Results folder.
class TrialFiles : public ::testing::Test {
  protected:
    // State is global and keeps what an earlier test left in it, so the options go back to compass
    // heading with grid coordinates here. Results has to exist before the listing or a track file
    // is created in it.
    void SetUp() override {
        State.BaseDir = folder.Path();
        std::filesystem::create_directories(folder / "Results");
        Options(true, false);
    }
    static void Options(bool compass, bool latLon) {
        State.RunOptions.HeadingFromCompass = compass;
        State.RunOptions.LatLonInput = latLon;
    }
    // Declared before keep and so destroyed after it: the current directory has moved back by the
    // time the folder goes.
    InputFolder folder;
    WorkingDirectory keep{"."}; // the listing moves to BaseDir; back afterwards
};

// Reads a passage as the passage processing does.
std::vector<TTrackRecord> ReadPassage(const std::string &trialPath) {
    std::vector<TTrackRecord> records;
    OpenTrial(trialPath);
    // The guard bounds the loop, so a reader that never reported the end would fail a test on its
    // record count and not hang it.
    for (int guard = 0; guard < 100000 && !EndOfTrial(); ++guard) {
        if (!ReadTrackRecord())
            break;
        // Each read overwrites State.CurrentTrack, so the record is copied out before the next
        // one.
        records.push_back(State.CurrentTrack);
    }
    CloseTrial();
    return records;
}

void ExpectRecords(const std::vector<TTrackRecord> &read, const std::vector<Record> &expected) {
    // A fatal failure here leaves only this helper, not the calling test. It is enough to keep the
    // loop from indexing past the end of the expected records.
    ASSERT_EQ(read.size(), expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].Time, expected[i].time) << "record " << i + 1;
        EXPECT_EQ(read[i].Heading, expected[i].heading) << "record " << i + 1;
        EXPECT_EQ(read[i].Easting, expected[i].easting) << "record " << i + 1;
        EXPECT_EQ(read[i].Northing, expected[i].northing) << "record " << i + 1;
    }
}

struct NameCase {
    const char *name;
    std::string trial, port, trackTwoPositions, trackCompass;
    // The test framework prints a parameter with this operator, so a failure shows the case's name
    // and not the bytes of the struct.
    friend std::ostream &operator<<(std::ostream &out, const NameCase &c) { return out << c.name; }
};

class TrialFileNames : public TrialFiles, public ::testing::WithParamInterface<NameCase> {};

TEST_P(TrialFileNames, PortAndTrackNames) {
    const NameCase &c = GetParam();
    EXPECT_EQ(PortFileName(c.trial), c.port);
    // With two positions the track name loses its first capital S, and with a compass it stays
    // whole. AS1S.txt gives A1S.txt and AS1S.txt, while its port file AP1P.txt has every s of
    // either case replaced.
    Options(false, false);
    EXPECT_EQ(TrackFileName(c.trial), ResultsDir() + c.trackTwoPositions);
    Options(true, false);
    EXPECT_EQ(TrackFileName(c.trial), ResultsDir() + c.trackCompass);
}

// Only the name part changes, the folder's letters stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrialFileNames,
    ::testing::Values(
        NameCase{"Numbered", "/data/Sets/TrialS01.txt", "/data/Sets/TrialP01.txt", "Trial01.txt",
                 "TrialS01.txt"},
        NameCase{"BothCases", "/data/Sets/s_run_S2.txt", "/data/Sets/P_run_P2.txt", "s_run_2.txt",
                 "s_run_S2.txt"},
        NameCase{"LowerCaseOnly", "/data/Sets/Test.txt", "/data/Sets/TePt.txt", "Test.txt",
                 "Test.txt"},
        NameCase{"NoLetterS", "/data/Sets/Run1.txt", "/data/Sets/Run1.txt", "Run1.txt", "Run1.txt"},
        NameCase{"LetterSAtTheEnd", "/data/Sets/Run1S.txt", "/data/Sets/Run1P.txt", "Run1.txt",
                 "Run1S.txt"},
        NameCase{"FirstUpperCaseSGoes", "/d/AS1S.txt", "/d/AP1P.txt", "A1S.txt", "AS1S.txt"},
        NameCase{"ExtensionToo", "/d/Trials/sea.sts", "/d/Trials/Pea.PtP", "sea.sts", "sea.sts"},
        NameCase{"NoFolder", "TrialS01.txt", "TrialP01.txt", "Trial01.txt", "TrialS01.txt"},
        // The dialog gives a local path: a backslash there belongs to a folder's name.
        NameCase{"BackslashInAFolder", "/d/Sea\\Sets/TrialS01.txt", "/d/Sea\\Sets/TrialP01.txt",
                 "Trial01.txt", "TrialS01.txt"}),
    [](const auto &info) { return std::string(info.param.name); });

struct ReadCase {
    const char *name;
    std::string text;
    std::vector<Record> records;
    friend std::ostream &operator<<(std::ostream &out, const ReadCase &c) { return out << c.name; }
};

// Sets no options of its own, so its cases run with those from SetUp: four numbers a line, namely
// time, heading, easting and northing.
class CompassUtmTrial : public TrialFiles, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(CompassUtmTrial, ReadsTheRecordsThatTheLinesHold) {
    const std::string trial = folder.Write("Trials/run.txt", GetParam().text);
    ExpectRecords(ReadPassage(trial), GetParam().records);
    // The check before the run counts the same records.
    const TrialScan scan = ScanTrial(trial);
    EXPECT_TRUE(scan.Opened);
    EXPECT_EQ(scan.Records, static_cast<long long>(GetParam().records.size()));
}

// The values differ in every field and every record, so a swapped column or a record taken from
// the wrong line shows up.
const Record R1{1, 10, 100, 1000};
const Record R2{2, 20, 200, 2000};
const Record R3{3, 30, 300, 3000};

// A record takes its four numbers across line ends, then the rest of the last line is passed over.
// So "1 10 100" takes 1000 from the next line and its two nines are dropped. A lone carriage
// return ends no line, which is why the second record goes with the rest of the first line. The
// text with the end mark is split in two literals because the digit 2 straight after \x1a would be
// read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompassUtmTrial,
    ::testing::Values(
        ReadCase{
            "ColumnTitles", "Time Hdg East North\r\n1 10 100 1000\r\n2 20 200 2000\r\n", {R1, R2}},
        // Too few words: the title takes the first numbers of the next line, which is lost.
        ReadCase{"ShortTitleEatsTheNextLine",
                 "Time Heading\n1 10 100 1000\n2 20 200 2000\n3 30 300 3000\n",
                 {R2, R3}},
        ReadCase{"ExtraNumbersIgnored", "1 10 100 1000 7 7\n2 20 200 2000\n", {R1, R2}},
        ReadCase{"FewerNumbersTakeTheNextLine", "1 10 100\n1000 9 9\n2 20 200 2000\n", {R1, R2}},
        ReadCase{"DecimalCommaDropsTheLine",
                 "1 10 100 1000\n2 20,5 200 2000\n3 30 300 3000\n",
                 {R1, R3}},
        ReadCase{"LoneCarriageReturn", "1 10 100 1000\r2 20 200 2000\n3 30 300 3000\n", {R1, R3}},
        ReadCase{"NoLineEndAtTheEnd", "1 10 100 1000\n2 20 200 2000", {R1, R2}},
        ReadCase{"TrailingBlankLinesAddNoRecord", "1 10 100 1000\n\n  \t\n\r\n", {R1}},
        ReadCase{"LastLineWithoutNumbers", "1 10 100 1000\nend of trial\n", {R1}},
        ReadCase{"RecordCutShortByTheEnd", "1 10 100 1000\n2 20 200\n", {R1}},
        ReadCase{"EndMarkEndsTheFile",
                 "1 10 100 1000\n\x1a"
                 "2 20 200 2000\n",
                 {R1}},
        ReadCase{"SignsAndExponents", "+1.5e1 -7.25 1E3 -.5\n", {{15, -7.25, 1000, -0.5}}},
        ReadCase{"TitleOnly", "Time Hdg E N\n", {}}, ReadCase{"Empty", "", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Times are doubles; headings and grid positions are read straight into extended cells.
TEST_F(TrialFiles, NumbersKeepThePrecisionOfTheirCells) {
    // None of these numbers is exact in binary. Where long double is wider than double, a heading
    // that passed through a double on the way would differ from 0.1L.
    const std::string trial = folder.Write("Trials/run.txt", "0.1 0.1 424197.1 6151087.3\n");
    const auto records = ReadPassage(trial);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Time, 0.1);
    EXPECT_EQ(records[0].Heading, 0.1L);
    EXPECT_EQ(records[0].Easting, 424197.1L);
    EXPECT_EQ(records[0].Northing, 6151087.3L);
}

// Expected grid positions from GeographicLib (UTMUPS::Forward, WGS 84); the reader's
// series agrees with it to well within a centimetre this close to the central meridian.
TEST_F(TrialFiles, CompassWithLatLonConvertsToTheGrid) {
    Options(true, true);
    // The title has four words, as many as a record has numbers, so it uses up its own line and
    // the record below it survives.
    const std::string trial =
        folder.Write("Trials/run.txt", "Time Hdg Lat Lon\n5 45.5 55.5 13.8\n");
    const auto records = ReadPassage(trial);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Time, 5);
    EXPECT_EQ(records[0].Heading, 45.5L);
    // The cast is for the comparison, which works in doubles; they resolve far less than the
    // centimetre allowed here.
    EXPECT_NEAR(static_cast<double>(records[0].Easting), 424197.2553, 0.01);
    EXPECT_NEAR(static_cast<double>(records[0].Northing), 6151087.4521, 0.01);
}

TEST_F(TrialFiles, TwoPositionsWithLatLonAddTheMinutesAsTheyStand) {
    Options(false, true);
    // -54 degrees 30 minutes is -53.5; 13 degrees 48 minutes is 13.8. The port antenna lies
    // west of the starboard one (heading 0), then east of it (heading 180).
    const std::string trial = folder.Write("Trials/runS.txt", "0 -54 30 13 48\n1 -54 30 13 48\n");
    // Each line holds five numbers in this mode, so the title has five words. Only the port
    // minutes differ between the lines, 47 and 49 against 48 for the starboard antenna, and that
    // alone turns the heading round.
    folder.Write("Trials/runP.txt", "t lat min lon min\n0 -54 30 13 47\n1 -54 30 13 49\n");
    const auto records = ReadPassage(trial);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NEAR(static_cast<double>(records[0].Heading), 0, 1e-9);
    EXPECT_NEAR(static_cast<double>(records[1].Heading), 180, 1e-9);
    // Both records expect the same grid position although the port antenna moved: the position
    // comes from the starboard antenna alone.
    for (const TTrackRecord &r : records) {
        // GeographicLib: zone 33 south, with the false northing.
        EXPECT_NEAR(static_cast<double>(r.Easting), 420402.6848, 0.01);
        EXPECT_NEAR(static_cast<double>(r.Northing), 4071436.1562, 0.01);
    }
    // The current record outlives CloseTrial and still holds the last line read, hence 49 and not
    // the 47 of the first line.
    EXPECT_EQ(State.CurrentTrack.StarboardLatDeg, -54);
    EXPECT_EQ(State.CurrentTrack.PortLonMin, 49);
}

// Guards the minutes of a position divided by 60 in extended precision, not in double:
// 54 30.1' and 13 48.1' are the extended values nearest 54 + m/60 (m/60 itself rounded
// to extended), worked out in exact rational arithmetic; the double quotient would move
// the last bits (to ...81c0 and ...d380).
TEST_F(TrialFiles, TwoPositionsWithLatLonDivideTheMinutesInExtended) {
    Options(false, true);
    const std::string trial = folder.Write("Trials/runS.txt", "0 54 30.1 13 48.1\n");
    folder.Write("Trials/runP.txt", "0 54 30.1 13 48.2\n");
    ForgetConvertedPositions();
    ASSERT_EQ(ReadPassage(trial).size(), 1u);
    EXPECT_EQ(ConvertedPositions.Count, 1);
    EXPECT_EQ(ConvertedPositions.MinLatitude, 0xda01b4e81b4e81bcp-58L);
    EXPECT_EQ(ConvertedPositions.MinLongitude, 0xdcd3a06d3a06d3bcp-60L);
    ForgetConvertedPositions();
}

TEST_F(TrialFiles, TwoPositionsReadEachFileOnItsOwn) {
    Options(false, false);
    const std::string trial =
        folder.Write("Trials/TrialS01.txt",
                     "Time E N\n10 1000 5000\n11 1000 5000\n12 1000 5000\n13 1000 5000\n");
    // The port file passes over its own lines; its time is not used.
    folder.Write("Trials/TrialP01.txt", "t E N\n10 990 5000\njunk\n11,5 1000 5010\n"
                                        "11 1000 5010\n99 1010 5000\n12 1000 4990\n");
    // Four starboard lines pair with the four good port lines in order. The junk and the decimal
    // comma cost the port file two lines but shift nothing in the trial, and the port time 99
    // beside 12 does no harm.
    const auto records = ReadPassage(trial);
    ASSERT_EQ(records.size(), 4u);
    // Port antenna west, north, east and south of the starboard one.
    const double headings[] = {0, 90, 180, 270};
    // The line from the port to the starboard antenna points 90 degrees to the right of the bow.
    // With the port antenna at easting 990 that line runs east, bearing 90, so the heading is 0;
    // with it at northing 5010 the line runs south, bearing 180, so the heading is 90.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(records[i].Time, 10.0 + i);
        EXPECT_NEAR(static_cast<double>(records[i].Heading), headings[i], 1e-12);
        EXPECT_EQ(records[i].Easting, 1000);
        EXPECT_EQ(records[i].Northing, 5000);
    }
    const TrialScan scan = ScanTrial(trial);
    EXPECT_TRUE(scan.Opened);
    EXPECT_TRUE(scan.PortOpened);
    EXPECT_EQ(scan.Records, 4);
    EXPECT_EQ(scan.PortRecords, 4);
}

TEST_F(TrialFiles, FileWithoutLetterSIsItsOwnPortFile) {
    Options(false, false);
    const std::string trial = folder.Write("Trials/Run1.txt", "0 500 600\n1 510 600\n");
    // The same file is read as trial and as port file, each with its own position. With a shared
    // position the port would take the second line, and one record would come out where two are
    // expected.
    const auto records = ReadPassage(trial);
    ASSERT_EQ(records.size(), 2u);
    // Both antennas at the same point: heading 90.
    EXPECT_NEAR(static_cast<double>(records[0].Heading), 90, 1e-12);
    EXPECT_NEAR(static_cast<double>(records[1].Heading), 90, 1e-12);
    EXPECT_EQ(ScanTrial(trial).PortRecords, 2);
}

TEST_F(TrialFiles, ShortOrMissingFilesEndThePassage) {
    Options(false, false);
    const std::string shortPort = folder.Write("Trials/AS1.txt", "0 0 0\n1 0 0\n2 0 0\n");
    folder.Write("Trials/AP1.txt", "0 -10 0\n1 -10 0\n");
    // A passage needs a line from both files for each record, so it ends with the shorter one,
    // after 2 of 3. The scan counts each file by itself and so reports 3 and 2.
    EXPECT_EQ(ReadPassage(shortPort).size(), 2u);
    TrialScan scan = ScanTrial(shortPort);
    EXPECT_EQ(scan.Records, 3);
    EXPECT_EQ(scan.PortRecords, 2);

    const std::string noPort = folder.Write("Trials/BS1.txt", "0 0 0\n1 0 0\n");
    // Without a port file no heading can be formed, so not even the first record comes out,
    // although the trial itself opens.
    EXPECT_EQ(ReadPassage(noPort).size(), 0u);
    scan = ScanTrial(noPort);
    EXPECT_TRUE(scan.Opened);
    EXPECT_FALSE(scan.PortOpened);
    EXPECT_EQ(scan.PortRecords, 0);

    const std::string none = folder / "Trials/CS1.txt";
    // Opening a missing trial must leave the calls after it usable: the end is reported at once, a
    // read returns false and closing is still allowed.
    OpenTrial(none);
    EXPECT_TRUE(EndOfTrial());
    EXPECT_FALSE(ReadTrackRecord());
    CloseTrial();
    scan = ScanTrial(none);
    EXPECT_FALSE(scan.Opened);
    EXPECT_EQ(scan.Records, 0);
}

// A run over three axes with two positions: the listing, one header per track file, and
// every passage's lines once per axis. AS1.txt and A1S.txt share the track file A1.txt.
TEST_F(TrialFiles, ListingAndTrackFilesOverThreeAxes) {
    Options(false, false);
    // Only the name part of this path reaches the listing; the ship file itself is never created
    // here.
    State.ShipFile = folder / "ships/tanker.shp";
    const std::string trials[] = {
        folder.Write("Trials/TrialS01.txt", "Time E N\n5 0 0\n"),
        folder.Write("Trials/AS1.txt", "0 100 200\n12.5 100 200\n"),
        folder.Write("Trials/A1S.txt", "12.4 -0.25 7.0625\n"),
    };
    folder.Write("Trials/TrialP01.txt", "5 -10 0\n");
    folder.Write("Trials/AP1.txt", "0 90 200\n12.5 100 210\n");
    folder.Write("Trials/A1P.txt", "0 -0.25 17.0625\n");
    State.TrialCount = 3;
    // TrialList counts from 1, the C++ array from 0.
    for (std::size_t i = 1; i <= 3; ++i)
        State.TrialList[i] = trials[i - 1];

    {
        // The trial dialog left the current directory in Trials.
        WorkingDirectory dialog(folder / "Trials");
        // Creates the listing and the track files, each with the header alone. A1.txt belongs to
        // two trials and still gets one header.
        WriteTrialList();
        EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(folder.Path()));
    }
    EXPECT_EQ(folder.Read("Results/nazwy.txt"),
              "tanker.shp\r\n3\r\n1 TrialS01.txt\r\n2 AS1.txt\r\n3 A1S.txt\r\n");
    const std::string header = "Time[s] Hdg[deg] E[m] N[m]\r\n";
    EXPECT_EQ(folder.Read("Results/Trial01.txt"), header);
    EXPECT_EQ(folder.Read("Results/A1.txt"), header);

    for (int axis = 1; axis <= 3; ++axis)
        for (const std::string &trial : trials) {
            OpenTrial(trial);
            // The end is tested before each read, and a failed read ends the passage without a
            // line, so the previous record is not written twice.
            while (!EndOfTrial() && ReadTrackRecord())
                AppendTrackLine(trial);
            CloseTrial();
        }
    // The expected text follows the order of the loops above: for each axis the two lines of
    // AS1.txt, then the one of A1S.txt. The tie 7.0625 goes away from zero to 7.063, as 12.5 goes
    // to 13 where rounding to even would give 12.
    std::string trial01 = header;
    std::string a1 = header;
    for (int axis = 1; axis <= 3; ++axis) {
        trial01 += "5 0.000 0.000 0.000\r\n";
        // Port 10 m west, then 10 m north; 12.5 s is written as 13, 12.4 s as 12.
        a1 += "0 0.000 100.000 200.000\r\n13 90.000 100.000 200.000\r\n"
              "12 90.000 -0.250 7.063\r\n";
    }
    EXPECT_EQ(folder.Read("Results/Trial01.txt"), trial01);
    EXPECT_EQ(folder.Read("Results/A1.txt"), a1);
}

TEST_F(TrialFiles, CompassTrackLineAndListing) {
    // With no ship file the listing keeps its first line, but empty, so the count stays on the
    // second.
    State.ShipFile.clear();
    const std::string trial = folder.Write("Trials/Run1S.txt", "12.5 7.25 -0.0004 6151087.4521\n");
    State.TrialCount = 1;
    State.TrialList[1] = trial;
    WriteTrialList();
    EXPECT_EQ(folder.Read("Results/nazwy.txt"), "\r\n1\r\n1 Run1S.txt\r\n");
    OpenTrial(trial);
    ASSERT_TRUE(ReadTrackRecord());
    AppendTrackLine(trial);
    CloseTrial();
    // The compass mode keeps the S in the track name. A small negative easting such as -0.0004
    // rounds to zero but keeps its sign.
    EXPECT_EQ(folder.Read("Results/Run1S.txt"),
              "Time[s] Hdg[deg] E[m] N[m]\r\n13 7.250 -0.000 6151087.452\r\n");

    // TrialList[1] still holds the path, so the count alone decides what is listed. The listing is
    // written anew, not added to.
    State.TrialCount = 0;
    WriteTrialList();
    EXPECT_EQ(folder.Read("Results/nazwy.txt"), "\r\n0\r\n");
}

// The record read goes to the track file of the trial named, whichever trial is open.
TEST_F(TrialFiles, TrackLineOfAnotherTrialGoesToThatTrialsFile) {
    const std::string open = folder.Write("Trials/open.txt", "3 45 10.5 20.25\n");
    const std::string other = folder.Write("Trials/other.txt", "9 90 0 0\n");
    State.TrialCount = 2;
    State.TrialList[1] = open;
    State.TrialList[2] = other;
    // Both track files must have their header before the lines are appended below.
    WriteTrialList();
    OpenTrial(open);
    ASSERT_TRUE(ReadTrackRecord());
    AppendTrackLine(other);
    AppendTrackLine(open);
    CloseTrial();
    const std::string header = "Time[s] Hdg[deg] E[m] N[m]\r\n";
    const std::string line = "3 45.000 10.500 20.250\r\n";
    EXPECT_EQ(folder.Read("Results/other.txt"), header + line);
    EXPECT_EQ(folder.Read("Results/open.txt"), header + line);
}

// A trial whose track file would be the trial itself (or, with two positions, its port
// file), however the path is spelt: creating the track file would empty it.
TEST_F(TrialFiles, TrackFileThatIsTheTrialItself) {
    const std::string inResults = folder.Write("Results/run.txt", "1 2 3 4\n");
    const std::string elsewhere = folder.Write("Trials/run.txt", "1 2 3 4\n");
    // The track file of this alias would be Results/alias.txt, which leads to Trials/run.txt, the
    // very file the trial is read from. Comparing the paths as text would find this one but miss
    // the path with two dots.
    std::filesystem::create_symlink(elsewhere, folder / "Results/alias.txt");
    EXPECT_TRUE(ScanTrial(inResults).TrackIsTrialFile);
    EXPECT_TRUE(ScanTrial(folder / "Results/../Results/run.txt").TrackIsTrialFile);
    EXPECT_TRUE(ScanTrial(folder / "Results/alias.txt").TrackIsTrialFile);
    // Results/run.txt exists, but it is another file.
    EXPECT_FALSE(ScanTrial(elsewhere).TrackIsTrialFile);
    // Neither the trial nor its track file exists here, and two missing files do not count as the
    // same one.
    EXPECT_FALSE(ScanTrial(folder / "Trials/new.txt").TrackIsTrialFile);

    Options(false, false);
    // A name without the letter S stays the same for trial, port and track, so both flags are set.
    // AS1.txt in the same folder gives A1.txt and is no clash.
    const TrialScan own = ScanTrial(folder.Write("Results/Run1.txt", "0 1 2\n"));
    EXPECT_TRUE(own.TrackIsTrialFile);
    EXPECT_TRUE(own.TrackIsPortFile);
    EXPECT_FALSE(ScanTrial(folder.Write("Results/AS1.txt", "0 1 2\n")).TrackIsTrialFile);

    folder.Write("Results/B1.txt", "0 1 2\n");
    // The port file of BS1.txt is BP1.txt, here a link to Results/B1.txt, which is also the track
    // file of BS1.txt. Only the port flag may be set.
    std::filesystem::create_symlink(folder / "Results/B1.txt", folder / "Trials/BP1.txt");
    const TrialScan port = ScanTrial(folder.Write("Trials/BS1.txt", "0 1 2\n"));
    EXPECT_FALSE(port.TrackIsTrialFile);
    EXPECT_TRUE(port.TrackIsPortFile);
}

TEST_F(TrialFiles, SurvivesGarbageAndCountsEveryRecord) {
    std::mt19937 random(99);
    // The zero byte is added as a character because a string built from a literal ends at the
    // first zero.
    const std::string alphabet = std::string("0123456789 \t\r\n-.,eE+x") + '\0' + '\x1a';
    for (int round = 0; round < 40; ++round) {
        // Four rounds in a row go through all four pairs of options. The fixed seed gives the same
        // texts on every run.
        Options(round % 4 < 2, round % 2 == 0);
        std::string text;
        const std::size_t length = 10 + random() % 5000;
        for (std::size_t i = 0; i < length; ++i)
            text += round % 8 == 0 ? static_cast<char>(random() % 256)
                                   : alphabet[random() % alphabet.size()];
        const std::string trial = folder.Write("Trials/garbageS.txt", text);
        // The port file gets the same text, so both files hold equally many records and the
        // passage is not cut short by one of them. That makes its length comparable with the
        // scan's count for the trial.
        folder.Write("Trials/garbageP.txt", text);
        const std::size_t read = ReadPassage(trial).size();
        ASSERT_EQ(ScanTrial(trial).Records, static_cast<long long>(read)) << "round " << round;
    }

    Options(true, false);
    // The first line is 4194304 characters long without a number, and the 4500 lines after it are
    // all expected in the count.
    std::string many = std::string(4 << 20, '#') + "\n";
    for (int i = 0; i < 4500; ++i)
        many += std::to_string(i) + " 1 2 3\n";
    EXPECT_EQ(ScanTrial(folder.Write("Trials/long.txt", many)).Records, 4500);
}

} // namespace
} // namespace navorel
