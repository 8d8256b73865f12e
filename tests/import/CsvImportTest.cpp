// Simulator exports into trial files: the same passage exported three ways runs to the
// same Results as its hand-written trial file; unreadable rows are named with line and
// column; refused inputs write nothing.

#include "import/CsvCommand.h"

#include "BatchProcess.h"
#include "StudyFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace navorel {
namespace {

namespace fs = std::filesystem;
using testing::StudyFolder;

// The build passes the test data folder in as a macro. Below it, study/ is the study that gets
// copied and csv/ holds the exports.
const std::string Data = NAVOREL_IMPORT_DATA;

// What one import gave back: its status, 0 when it went through and 1 when it was refused in the
// tests below, and the text of both streams. Keeping the streams apart lets a test require that
// nothing went to err.
struct Outcome {
    int status;
    std::string out, err;
};

// Runs one whole import in-process, from the column text to the status, without starting a
// program. The adjust hook runs last, just before the import, so it can override what the column
// text or the defaults set. Being a plain function pointer, it takes lambdas without captures and
// nothing else.
Outcome Import(const std::string &columns, const std::vector<std::string> &inputs,
               const std::string &study, void (*adjust)(CsvImportRequest &) = nullptr) {
    CsvImportRequest request;
    std::string error;
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot stand in
    // a function that returns one. After a bad column text the import therefore still runs, and
    // further failures may follow from this one.
    EXPECT_TRUE(ParseColumnSpec(columns, request.Options, error)) << error;
    request.Inputs = inputs;
    request.Study = study;
    request.Ship = "ship.txt";
    if (adjust != nullptr)
        adjust(request);
    std::ostringstream out, err;
    const int status = RunCsvImport(request, out, err);
    return {status, out.str(), err.str()};
}

// The source study brings its own Trials/pass1.txt. Without withTrial that file is removed again,
// so that a pass1.txt found later can only be the import's work and the import meets no file of
// that name.
void CopyStudy(const StudyFolder &to, bool withTrial) {
    fs::copy(Data + "/study", to.Path(), fs::copy_options::recursive);
    if (!withTrial)
        fs::remove(to / "Trials/pass1.txt");
}

// Runs the batch on Trials/pass1.txt and returns the result files as name and content. The
// arguments hold relative paths, so the study must be entered before the run and left after it. A
// failed run is reported with its output, but the results are still returned.
std::map<std::string, std::string> BatchResults(StudyFolder &study) {
    study.Enter();
    const testing::BatchOutcome run =
        testing::RunBatch("--quiet --ship ship.txt --heading compass --coordinates utm "
                          "--extra-files yes Trials/pass1.txt");
    study.Leave();
    EXPECT_EQ(run.status, 0) << run.output;
    return study.Results();
}

struct ExportCase {
    // Ends up as the suffix of the test's name, so it must be unique within the suite and hold
    // only letters, digits or underscores.
    const char *name;
    const char *file;
    const char *columns;
};

class ThreeExports : public ::testing::TestWithParam<ExportCase> {};

// Runs the batch over two copies of one study, one with the hand-written trial and one with the
// imported trial, and compares the results instead of the trial files. The two files may thus
// differ in their text as long as the run makes the same of them.
TEST_P(ThreeExports, RunLikeTheHandWrittenTrial) {
    const ExportCase &c = GetParam();
    StudyFolder byHand, imported;
    CopyStudy(byHand, true);
    CopyStudy(imported, false);
    const Outcome o = Import(c.columns, {Data + "/csv/" + c.file}, imported.Path());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_NE(o.out.find("30 records -> Trials/pass1.txt"), std::string::npos) << o.out;
    // The import prints the batch command that fits the file it wrote. BatchResults uses the same
    // ship, heading and coordinates options, so the advice printed here is in effect what gets run
    // below.
    EXPECT_NE(o.out.find("navorel-batch --ship ship.txt --heading compass --coordinates utm "
                         "Trials/pass1.txt"),
              std::string::npos)
        << o.out;
    EXPECT_NE(o.out.find("trials = [\"Trials/pass1.txt\"]"), std::string::npos) << o.out;

    const auto expected = BatchResults(byHand);
    const auto got = BatchResults(imported);
    ASSERT_EQ(got.size(), expected.size());
    // Guards against an empty comparison: two runs that wrote nothing would also agree in size and
    // content.
    EXPECT_GT(got.size(), 5u);
    // With the sizes already equal, finding each expected name with the same content proves both
    // sets equal, so no second loop over the imported results is needed.
    for (const auto &[name, content] : expected)
        EXPECT_TRUE(got.count(name) == 1 && got.at(name) == content) << name;
}

INSTANTIATE_TEST_SUITE_P(Csv, ThreeExports,
                         ::testing::Values(ExportCase{"CommaWithHeaderNames", "comma/pass1.csv",
                                                      "time=Time,east=X,north=Y,heading=HDG"},
                                           ExportCase{"SemicolonWithDecimalCommas",
                                                      "semicolon/pass1.csv",
                                                      "time=Zeit,heading=Kurs,east=Ost,north=Nord"},
                                           ExportCase{"IsoTimesByColumnNumber", "iso/pass1.csv",
                                                      "time=1,heading=2,east=3,north=4"}),
                         [](const auto &info) { return std::string(info.param.name); });

struct RowCase {
    const char *name;
    const char *columns;
    const char *text;
    // Starts with the line number in the file, counted from 1. The test puts the path and a colon
    // in front of it.
    const char *message; // the message naming the row passed over
};

class UnreadableRows : public ::testing::TestWithParam<RowCase> {};

// Each text holds three data rows with one bad one among them, hence the fixed count of 2 records
// and 1 row passed over. The status stays 0, since unreadable rows alone do not refuse an export
// unless that is asked for.
TEST_P(UnreadableRows, AreNamedWithLineAndColumnAndPassedOver) {
    const RowCase &c = GetParam();
    StudyFolder study;
    study.Write("in/run.csv", c.text);
    const Outcome o = Import(c.columns, {study / "in/run.csv"}, study.Path());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find(study / "in/run.csv" + ":" + c.message), std::string::npos) << o.err;
    EXPECT_NE(o.out.find("2 records, 1 rows passed over"), std::string::npos) << o.out;
}

INSTANTIATE_TEST_SUITE_P(
    Csv, UnreadableRows,
    ::testing::Values(
        RowCase{"NotANumber", "time=t,heading=h,east=e,north=n",
                "t,h,e,n\n0,10,1,2\n1,1O,1,2\n2,10,1,2\n", "3: column 2 (h): '1O' is not a number"},
        RowCase{"DecimalCommaInACommaFile", "time=t,heading=h,east=e,north=n",
                "t;h;e;n\n0;10.5;1;2\n1;10,5;1;2\n2;10.5;1;2\n",
                "3: column 2 (h): '10,5' is not a number"},
        RowCase{"ShortRow", "time=1,heading=2,east=3,north=4", "0 10 1 2\n1 10 1\n2 10 1 2\n",
                "2: column 4: missing (the row has 3 fields)"},
        RowCase{"EmptyField", "time=t,heading=h,east=e,north=n",
                "t,h,e,n\n0,10,1,2\n\n1,10,,2\n2,10,1,2\n", "4: column 3 (e): empty"},
        RowCase{"LatitudeBeyondThePole", "time=t,heading=h,lat=la,lon=lo",
                "t,h,la,lo\n0,10,54.1,13.2\n1,10,91,13.2\n2,10,54.1,13.2\n",
                "3: column 3 (la): '91' is beyond 90 degrees of latitude"},
        RowCase{"LongitudeBeyondTheAntimeridian", "time=t,heading=h,lat=la,lon=lo",
                "t,h,la,lo\n0,10,54.1,13.2\n1,10,54.1,-181\n2,10,54.1,13.2\n",
                "3: column 4 (lo): '-181' is beyond 180 degrees of longitude"},
        // Numbers that no grid or clock of the run holds: written into the trial, they
        // would overflow the run's computation.
        RowCase{"EastingNoGridHolds", "time=t,heading=h,east=e,north=n",
                "t,h,e,n\n0,10,1,2\n1,10,1e400,2\n2,10,1,2\n",
                "3: column 3 (e): '1e400' gives a grid position beyond 1e8 m"},
        RowCase{"NorthingBeyondTheGridAfterTheOrigin", "time=t,heading=h,east=e,north=n",
                "t,h,e,n\n0,10,1,2\n1,10,1,-1.5e8\n2,10,1,2\n",
                "3: column 4 (n): '-1.5e8' gives a grid position beyond 1e8 m"},
        RowCase{"TimeNoClockHolds", "time=t,heading=h,east=e,north=n",
                "t,h,e,n\n0,10,1,2\n1e300,10,1,2\n2,10,1,2\n",
                "3: column 1 (t): '1e300' gives a time beyond 1e10 s"},
        // A byte order mark before the header is no part of its first name.
        RowCase{"AByteOrderMarkBeforeTheHeader", "time=t,heading=h,east=e,north=n",
                "\xEF\xBB\xBFt,h,e,n\n0,10,1,2\n1,1O,1,2\n2,10,1,2\n",
                "3: column 2 (h): '1O' is not a number"},
        // A CR LF ends one line, not two: the row is named by its line in an editor.
        RowCase{"LineNumbersOfCrLfLines", "time=t,heading=h,east=e,north=n",
                "t,h,e,n\r\n0,10,1,2\r\n1,1O,1,2\r\n2,10,1,2\r\n",
                "3: column 2 (h): '1O' is not a number"},
        // In a comma-delimited export a quoted comma is no decimal mark.
        RowCase{"AQuotedCommaInACommaFile", "time=t,heading=h,east=e,north=n",
                "t,h,e,n\n0,10,1,2\n1,\"10,5\",1,2\n2,10,1,2\n",
                "3: column 2 (h): '10,5' is not a number"},
        RowCase{"BadIsoTime", "time=t,heading=h,east=e,north=n",
                "t,h,e,n\n2024-02-28T10:00:00Z,1,1,2\n2024-02-30T10:00:00Z,1,1,2\n"
                "2024-02-29T10:00:00Z,1,1,2\n",
                "3: column 1 (t): '2024-02-30T10:00:00Z' is not an ISO 8601 date and time"}),
    [](const auto &info) { return std::string(info.param.name); });

struct RefusalCase {
    const char *name;
    const char *columns;
    const char *text;
    const char *message;
};

class RefusedExports : public ::testing::TestWithParam<RefusalCase> {};

// A refused export next to a sound one: neither is written, and the study is unchanged.
TEST_P(RefusedExports, WriteNothing) {
    const RefusalCase &c = GetParam();
    StudyFolder study;
    // The sound export comes first in the list, so a tool that wrote each file as soon as it was
    // read would leave good.txt behind and fail the test.
    study.Write("in/good.csv", "t,h,e,n\n0,10,1,2\n1,10,1,2\n");
    study.Write("in/bad.csv", c.text);
    // Puts a trial in the study beforehand, so the comparison also covers a Trials folder that
    // already exists.
    study.Write("Trials/kept.txt", "0 1 2 3\r\n");
    // Must be taken after the last Write and before the import; otherwise the test's own inputs
    // would count as changes.
    const auto before = testing::FilesUnder(study.Path());
    const Outcome o =
        Import(c.columns, {study / "in/good.csv", study / "in/bad.csv"}, study.Path());
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("nothing written"), std::string::npos) << o.err;
    EXPECT_EQ(testing::FilesUnder(study.Path()), before);
}

std::string ManyRows(int n) {
    std::string text = "t,h,e,n\n";
    for (int i = 0; i < n; ++i)
        text += std::to_string(i) + ",10,1,2\n";
    return text;
}
const std::string Rows4001 = ManyRows(4001);
// Reading stops at the first row beyond what a trial holds: the long line after it is
// never read, nor are the rows after it kept.
const std::string ALongLine = "t,h,e,n\n0,10,1,2\n" + std::string(2 << 20, '7') + "\n";
const std::string Rows5000ThenALongLine = ManyRows(5000) + std::string(2 << 20, 'x') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Csv, RefusedExports,
    ::testing::Values(
        RefusalCase{"NoUsableRow", "time=t,heading=h,east=e,north=n", "t,h,e,n\nx,y,z,w\n",
                    "bad.csv: no usable row (1 passed over"},
        RefusalCase{"OnlyAHeader", "time=t,heading=h,east=e,north=n", "t,h,e,n\n",
                    "bad.csv: no usable row"},
        RefusalCase{"EmptyFile", "time=t,heading=h,east=e,north=n", "", "bad.csv: no rows"},
        RefusalCase{"NoSuchColumn", "time=t,heading=h,east=e,north=n", "t,h,x,n\n0,1,2,3\n",
                    "bad.csv:1: no column 'e' for 'east' in the header (t, h, x, n)"},
        // A name that matches two header names only when case is folded chooses neither.
        RefusalCase{"AFoldedNameOfTwoColumns", "time=Time,heading=h,east=e,north=n",
                    "time,TIME,h,e,n\n0,0,1,2,3\n",
                    "bad.csv:1: no column 'Time' for 'time' in the header (time, TIME, h, e, n)"},
        RefusalCase{"MoreRowsThanATrialHolds", "time=t,heading=h,east=e,north=n", Rows4001.c_str(),
                    "bad.csv: 4001 usable rows, a trial holds at most 4000"},
        RefusalCase{"ReadingStopsAtTheRowLimit", "time=t,heading=h,east=e,north=n",
                    Rows5000ThenALongLine.c_str(),
                    "bad.csv: 4001 usable rows, a trial holds at most 4000 (read up to line 4002)"},
        RefusalCase{"ALineLongerThanAnyExportHas", "time=t,heading=h,east=e,north=n",
                    ALongLine.c_str(), "bad.csv: line 3 is longer than 1 MiB"},
        RefusalCase{"BinaryGarbage", "time=t,heading=h,east=e,north=n",
                    "\x89PNG\r\n\x1a\n\x01\x02\n", "bad.csv: the delimiter cannot be told"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CsvImport, AMissingExportIsRefused) {
    StudyFolder study;
    const Outcome o = Import("time=1,heading=2,east=3,north=4", {study / "none.csv"}, study.Path());
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("none.csv: cannot be opened"), std::string::npos) << o.err;
    // Not even the folder may appear: the refusal has to come before anything is created.
    EXPECT_FALSE(study.Exists("Trials"));
}

TEST(CsvImport, ATrialWithOtherContentIsReplacedOnlyWhenAskedFor) {
    StudyFolder study;
    study.Write("in/run.csv", "t,h,e,n\n0,10,1,2\n");
    study.Write("Trials/run.txt", "by hand\r\n");
    Outcome o = Import("time=t,heading=h,east=e,north=n", {study / "in/run.csv"}, study.Path());
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("run.txt: exists with other content"), std::string::npos) << o.err;
    EXPECT_EQ(study.Read("Trials/run.txt"), "by hand\r\n");
    // Import builds a new request each time, so Overwrite holds for this call alone and the third
    // import below runs without it.
    o = Import("time=t,heading=h,east=e,north=n", {study / "in/run.csv"}, study.Path(),
               [](CsvImportRequest &r) { r.Overwrite = true; });
    EXPECT_EQ(o.status, 0) << o.err;
    // Trial files carry a title line and end their lines with CR LF, although the export used a
    // bare LF.
    EXPECT_EQ(study.Read("Trials/run.txt"), "Time[s] Hdg[deg] E[m] N[m]\r\n0 10 1 2\r\n");
    // The same import again finds the same file and leaves it alone.
    o = Import("time=t,heading=h,east=e,north=n", {study / "in/run.csv"}, study.Path());
    EXPECT_EQ(o.status, 0) << o.err;
}

// The export is an input of its own trial file when it is named as it: --overwrite would
// replace it, and its other columns would be lost.
TEST(CsvImport, AnExportIsNeverWrittenOver) {
    StudyFolder study;
    const std::string export_ = "0 10 1 2 99\n1 10 1 2 98\n";
    study.Write("Trials/pass.txt", export_);
    study.Write("in/notes.txt", "");
    ASSERT_EQ(::symlink("pass.txt", (study / "Trials/link.txt").c_str()), 0);
    ASSERT_EQ(::link((study / "Trials/pass.txt").c_str(), (study / "in/pass.txt").c_str()), 0);
    for (const char *named : {"Trials/pass.txt", "Trials/link.txt", "in/pass.txt"}) {
        SCOPED_TRACE(named);
        const Outcome o = Import("time=1,heading=2,east=3,north=4", {study / named}, study.Path(),
                                 [](CsvImportRequest &r) { r.Overwrite = true; });
        EXPECT_EQ(o.status, 1) << o.out;
        EXPECT_NE(o.err.find("would be written over the export " + study / named),
                  std::string::npos)
            << o.err;
        EXPECT_EQ(study.Read("Trials/pass.txt"), export_);
    }
}

// Without Strict this export would pass with one record and one row passed over, since its first
// row is good.
TEST(CsvImport, StrictRefusesAnyUnreadableRow) {
    StudyFolder study;
    study.Write("in/run.csv", "t,h,e,n\n0,10,1,2\n1,x,1,2\n");
    const Outcome o = Import("time=t,heading=h,east=e,north=n", {study / "in/run.csv"},
                             study.Path(), [](CsvImportRequest &r) { r.Strict = true; });
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("refused under --strict"), std::string::npos) << o.err;
    EXPECT_FALSE(study.Exists("Trials"));
}

// Two antennas: a starboard file and its port file by the run's naming rule.
TEST(CsvImport, TwoAntennasGiveAStarboardAndAPortFile) {
    StudyFolder study;
    // Has no heading column but a second pair of positions, which is what selects the two-antenna
    // layout. The bar is recognised as the delimiter without being named.
    study.Write("in/run1.csv", "T|SE|SN|PE|PN\n0|10|20|8.5|29\n1|11|21|9.5|30\n");
    const Outcome o = Import("time=T,east=SE,north=SN,port-east=PE,port-north=PN",
                             {study / "in/run1.csv"}, study.Path());
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(study.Read("Trials/run1S.txt"), "Time[s] E[m] N[m]\r\n0 10 20\r\n1 11 21\r\n");
    EXPECT_EQ(study.Read("Trials/run1P.txt"), "Time[s] E[m] N[m]\r\n0 8.5 29\r\n1 9.5 30\r\n");
    // The command names the starboard file alone; the run finds the port file from that name.
    EXPECT_NE(o.out.find("--heading positions --coordinates utm Trials/run1S.txt"),
              std::string::npos)
        << o.out;
}

struct ConversionCase {
    const char *name;
    const char *text; // one row: time, heading, east, north
    // Called without a null check, so a case with nothing to change still needs an empty lambda.
    void (*adjust)(CsvImportRequest &);
    Extended heading, easting, northing;
};

class Conversions : public ::testing::TestWithParam<ConversionCase> {};

// Calls the reader directly and looks at the records before they become text, so a wrong
// conversion shows here apart from any rounding in the written file.
TEST_P(Conversions, GiveCompassDegreesAndUtmMetres) {
    const ConversionCase &c = GetParam();
    StudyFolder study;
    study.Write("run.csv", c.text);
    CsvImportRequest request;
    std::string error;
    ASSERT_TRUE(ParseColumnSpec("time=1,heading=2,east=3,north=4", request.Options, error));
    c.adjust(request);
    const CsvTrial trial = ReadCsvTrial(study / "run.csv", request.Options);
    // An empty refusal means the export was accepted. This and the count are ASSERTs because the
    // lines below index the first record.
    ASSERT_EQ(trial.Refusal, "");
    ASSERT_EQ(trial.Records.size(), 1u);
    // The heading gets a tolerance because pi / 2 has no exact binary value. The positions are
    // compared exactly: the expected values, such as 449987.5, are sums that binary holds without
    // rounding.
    EXPECT_NEAR(static_cast<double>(trial.Records[0].Heading), static_cast<double>(c.heading),
                1e-12);
    EXPECT_EQ(trial.Records[0].Easting, c.easting);
    EXPECT_EQ(trial.Records[0].Northing, c.northing);
}

// Mathematical angles run anticlockwise from east, compass headings clockwise from north, so the
// heading is 90 minus the angle, brought into 0 to 360: 0 gives 90, and 135 gives -45, which is
// 315.
INSTANTIATE_TEST_SUITE_P(
    Csv, Conversions,
    ::testing::Values(
        ConversionCase{"MathAngleEastIsNinety", "0,0,1,2\n",
                       [](CsvImportRequest &r) { r.Options.MathAngles = true; }, 90, 1, 2},
        ConversionCase{"MathAngleNorthWestIsThreeFifteen", "0,135,1,2\n",
                       [](CsvImportRequest &r) { r.Options.MathAngles = true; }, 315, 1, 2},
        ConversionCase{"RadiansToDegrees", "0,1.5707963267948966,1,2\n",
                       [](CsvImportRequest &r) { r.Options.Radians = true; }, 90, 1, 2},
        ConversionCase{"MathRadiansSouth", "0,-1.5707963267948966,1,2\n",
                       [](CsvImportRequest &r) {
                           // Both options together: -pi / 2 radians is -90 degrees, and 90 - (-90)
                           // gives 180.
                           r.Options.Radians = true;
                           r.Options.MathAngles = true;
                       },
                       180, 1, 2},
        ConversionCase{"LocalGridShiftedToItsUtmOrigin", "0,10,-12.5,30.25\n",
                       [](CsvImportRequest &r) {
                           // The origin is added to the local position: 450000 - 12.5 = 449987.5
                           // and 6000000 + 30.25 = 6000030.25.
                           r.Options.OriginEast = 450000;
                           r.Options.OriginNorth = 6000000;
                       },
                       10, 449987.5L, 6000030.25L},
        ConversionCase{"QuotedFieldsWithBlanks", "\"0\" , \"10\",\" 1\",2\n",
                       [](CsvImportRequest &) {}, 10, 1, 2},
        ConversionCase{
            "TabsAndDecimalCommaGiven", "0\t10,5\t1,25\t2\n",
            [](CsvImportRequest &r) { r.Options.DecimalMark = CsvOptions::Decimal::Comma; }, 10.5L,
            1.25L, 2}),
    [](const auto &info) { return std::string(info.param.name); });

struct IsoCase {
    const char *name;
    const char *text;
    bool valid;
    // Whole seconds since 1970 in UTC, with the fraction kept apart in nanoseconds. Both are
    // ignored when valid is false.
    long long seconds;
    long nanoseconds;
};

class IsoDateTimes : public ::testing::TestWithParam<IsoCase> {};

// Expected seconds from the calendar by hand: 2024-05-01 is day 19844 since 1970.
TEST_P(IsoDateTimes, Parse) {
    const IsoCase &c = GetParam();
    // Starts from values no case expects, so a parse that reports success without setting its
    // results fails.
    long long s = -1;
    long ns = -1;
    ASSERT_EQ(ParseIsoDateTime(c.text, s, ns), c.valid);
    if (c.valid) {
        EXPECT_EQ(s, c.seconds);
        EXPECT_EQ(ns, c.nanoseconds);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Csv, IsoDateTimes,
    ::testing::Values(
        IsoCase{"Utc", "2024-05-01T12:30:15Z", true, 19844LL * 86400 + 45015, 0},
        IsoCase{"NoZoneIsUtc", "2024-05-01 12:30:15", true, 19844LL * 86400 + 45015, 0},
        IsoCase{"EastOfGreenwich", "2024-05-01T14:30:15+02:00", true, 19844LL * 86400 + 45015, 0},
        IsoCase{"WestCompactOffset", "2024-05-01T07:30:15.5-0500", true, 19844LL * 86400 + 45015,
                500000000},
        IsoCase{"NoSeconds", "2024-05-01T12:30", true, 19844LL * 86400 + 45000, 0},
        IsoCase{"Nanoseconds", "1970-01-01T00:00:00.123456789Z", true, 0, 123456789},
        IsoCase{"LeapDay", "2024-02-29T00:00:00Z", true, 19782LL * 86400, 0},
        IsoCase{"NoLeapDay", "2023-02-29T00:00:00Z", false, 0, 0},
        IsoCase{"Hour24", "2024-05-01T24:00:00Z", false, 0, 0},
        IsoCase{"TrailingText", "2024-05-01T12:00:00Zx", false, 0, 0},
        IsoCase{"EmptyFraction", "2024-05-01T12:00:00.Z", false, 0, 0},
        IsoCase{"DateOnly", "2024-05-01", false, 0, 0},
        IsoCase{"LowerCaseZulu", "2024-05-01T12:30:15z", true, 19844LL * 86400 + 45015, 0},
        // The leap second that ended 2016 (day 17166) is 1483228800 s, as 2017 begins.
        IsoCase{"LeapSecond", "2016-12-31T23:59:60Z", true, 1483228800LL, 0},
        IsoCase{"SecondSixtyOne", "2016-12-31T23:59:61Z", false, 0, 0},
        IsoCase{"OffsetOf24Hours", "2024-05-01T12:30:15+24:00", false, 0, 0},
        IsoCase{"OffsetOf60Minutes", "2024-05-01T12:30:15+01:60", false, 0, 0},
        // Digits of the fraction beyond the ninth are below a nanosecond.
        IsoCase{"TenDigitsOfFraction", "1970-01-01T00:00:00.1234567891Z", true, 0, 123456789}),
    [](const auto &info) { return std::string(info.param.name); });

// Quoted fields of a delimited line: a doubled quote inside quotes is one quote, and a
// quote that does not open the field is text.
TEST(CsvFields, QuotesAsSpreadsheetsWriteThem) {
    struct Case {
        const char *name;
        const char *line;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"a doubled quote inside quotes", "\"a\"\"b\",c", {"a\"b", "c"}},
        {"a quoted field of only a doubled quote", "\"\"\"\",c", {"\"", "c"}},
        {"a quote inside a field", "ab\"c,d", {"ab\"c", "d"}},
        {"a delimiter inside quotes", "\"x,y\",z", {"x,y", "z"}},
        {"an empty quoted field", "\"\",z", {"", "z"}},
        {"blanks after a closing quote", "\"a\" \t,b", {"a", "b"}},
        {"blanks inside quotes kept", "\" a \",b", {" a ", "b"}},
        {"tabs and blanks trimmed", "\t a\t , b \t", {"a", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitDelimitedFields(c.line, ','), c.fields);
    }
    // Blank-separated fields: runs of blanks and tabs.
    EXPECT_EQ(SplitDelimitedFields(" 1\t2 \t 3\t", ' '), (std::vector<std::string>{"1", "2", "3"}));
}

// The delimiter splits every sampled line into the same number of fields, more than one;
// the sample is the first ten lines.
TEST(CsvFields, TheDelimiterSplitsEverySampledLineAlike) {
    struct Case {
        const char *name;
        std::vector<std::string> lines;
        char delimiter;
    };
    std::vector<std::string> eleven(10, "1;2");
    eleven.push_back("1;2;3");
    const Case cases[] = {
        {"semicolons in a different count on each line", {"t;h,e", "0;1;2,3"}, ','},
        {"semicolons alike", {"t;h;e", "0;1,5;2"}, ';'},
        {"a different line after the first ten", eleven, ';'},
        {"one field on every line", {"abc", "def"}, 0},
        {"blanks only", {"t h e n", "0 1 2 3"}, ' '},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DetectDelimiterOf(c.lines), c.delimiter);
    }
}

// ISO times whose fraction takes a point in an export of decimal commas: the time column
// does not decide the decimal mark, and the fractions count.
TEST(CsvImport, IsoTimesWithFractionsInADecimalCommaExport) {
    StudyFolder study;
    study.Write("run.csv", "2024-05-01T12:00:00.5Z;10,5;1,25;2\n"
                           "2024-05-01T12:00:01.25Z;11,5;2,5;3\n");
    CsvOptions options;
    std::string error;
    ASSERT_TRUE(ParseColumnSpec("time=1,heading=2,east=3,north=4", options, error));
    const CsvTrial trial = ReadCsvTrial(study / "run.csv", options);
    ASSERT_EQ(trial.Refusal, "");
    EXPECT_TRUE(trial.DecimalComma);
    ASSERT_EQ(trial.Records.size(), 2u);
    EXPECT_EQ(trial.Records[0].Time, 0.0);
    EXPECT_EQ(trial.Records[1].Time, 0.75);
    EXPECT_EQ(trial.Records[0].Heading, 10.5L);
    EXPECT_EQ(trial.Records[1].Easting, 2.5L);
}

// A field of an export of decimal commas that holds a point is no number ("1.234,5" is no
// thousands mark), and a file holding NUL bytes is no text export.
TEST(CsvImport, PointsInADecimalCommaExportAndNulBytes) {
    StudyFolder study;
    study.Write("run.csv", "0;10,5;1;2\n1;10.5;1;2\n2;1.234,5;1;2\n");
    CsvOptions options;
    std::string error;
    ASSERT_TRUE(ParseColumnSpec("time=1,heading=2,east=3,north=4", options, error));
    options.DecimalMark = CsvOptions::Decimal::Comma;
    const CsvTrial trial = ReadCsvTrial(study / "run.csv", options);
    ASSERT_EQ(trial.Refusal, "");
    ASSERT_EQ(trial.Records.size(), 1u);
    EXPECT_EQ(trial.SkippedRows, 2);
    EXPECT_EQ(trial.Records[0].Heading, 10.5L);

    study.Write("nul.csv", std::string("t,h,e,n\n0,10,1,2\n1,10\0,1,2\n", 27));
    ASSERT_TRUE(ParseColumnSpec("time=t,heading=h,east=e,north=n", options, error));
    EXPECT_EQ(ReadCsvTrial(study / "nul.csv", options).Refusal,
              study / "nul.csv" + ": holds NUL bytes, not a text export");
}

// What the first lines tell: the decimal mark from the first 20 rows (a comma first met in
// the twelfth), a first line of comma-decimal numbers is no header, a header given is
// passed over though it holds numbers, and of two header names alike the first is taken.
TEST(CsvImport, TheFirstLinesTellTheDecimalMarkAndTheHeader) {
    struct Case {
        const char *name;
        std::string text;
        const char *columns;
        CsvOptions::Header header;
        std::size_t records;
        double time, heading; // of the last record
    };
    std::string twelve;
    for (int i = 0; i < 11; ++i)
        twelve += std::to_string(i) + ";10;1;2\n";
    twelve += "11;10,5;1;2\n";
    const Case cases[] = {
        {"a decimal comma first in the twelfth row", twelve, "time=1,heading=2,east=3,north=4",
         CsvOptions::Header::Auto, 12, 11, 10.5},
        {"a first line of comma decimals", "0,5;10,5;1,5;2,5\n1,5;11,5;1,5;2,5\n",
         "time=1,heading=2,east=3,north=4", CsvOptions::Header::Auto, 2, 1.5, 11.5},
        {"a header line given", "1,2,3,4\n0,10,1,2\n", "time=1,heading=2,east=3,north=4",
         CsvOptions::Header::Yes, 1, 0, 10},
        {"two header names alike", "t,h,e,n,t\n0,10,1,2,99\n", "time=t,heading=h,east=e,north=n",
         CsvOptions::Header::Auto, 1, 0, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StudyFolder study;
        study.Write("run.csv", c.text);
        CsvOptions options;
        std::string error;
        ASSERT_TRUE(ParseColumnSpec(c.columns, options, error));
        options.HeaderLine = c.header;
        const CsvTrial trial = ReadCsvTrial(study / "run.csv", options);
        ASSERT_EQ(trial.Refusal, "");
        ASSERT_EQ(trial.Records.size(), c.records);
        EXPECT_EQ(trial.Records.back().Time, c.time);
        EXPECT_EQ(trial.Records.back().Heading, static_cast<Extended>(c.heading));
    }
}

// The rows passed over are all counted, and the first 1000 named.
TEST(CsvImport, TheFirstThousandRowsPassedOverAreNamed) {
    std::string text = "t,h,e,n\n0,10,1,2\n";
    for (int i = 0; i < 1001; ++i)
        text += "x,10,1,2\n";
    StudyFolder study;
    study.Write("run.csv", text);
    CsvOptions options;
    std::string error;
    ASSERT_TRUE(ParseColumnSpec("time=t,heading=h,east=e,north=n", options, error));
    const CsvTrial trial = ReadCsvTrial(study / "run.csv", options);
    EXPECT_EQ(trial.Records.size(), 1u);
    EXPECT_EQ(trial.SkippedRows, 1001);
    EXPECT_EQ(trial.Skipped.size(), 1000u);
}

// The bounds of a grid position (1e8 m), a time (1e10 s), a latitude (90 degrees) and a
// longitude (180 degrees) are taken.
TEST(CsvImport, ValuesAtTheirBoundsAreTaken) {
    StudyFolder study;
    const std::pair<const char *, const char *> files[] = {
        {"time=t,heading=h,east=e,north=n", "t,h,e,n\n0,10,1e8,-1e8\n1e10,10,1,2\n"},
        {"time=t,heading=h,lat=la,lon=lo", "t,h,la,lo\n0,10,90,-180\n1,10,-90,180\n"},
    };
    for (const auto &[columns, text] : files) {
        SCOPED_TRACE(text);
        study.Write("run.csv", text);
        CsvOptions options;
        std::string error;
        ASSERT_TRUE(ParseColumnSpec(columns, options, error));
        const CsvTrial trial = ReadCsvTrial(study / "run.csv", options);
        EXPECT_EQ(trial.Refusal, "");
        EXPECT_EQ(trial.Records.size(), 2u);
        EXPECT_EQ(trial.SkippedRows, 0);
    }
}

// A trial holds 4000 records: an export of exactly 4000 usable rows is taken whole.
TEST(CsvImport, AsManyRowsAsATrialHoldsAreTaken) {
    StudyFolder study;
    study.Write("run.csv", ManyRows(4000));
    CsvOptions options;
    std::string error;
    ASSERT_TRUE(ParseColumnSpec("time=t,heading=h,east=e,north=n", options, error));
    const CsvTrial trial = ReadCsvTrial(study / "run.csv", options);
    EXPECT_EQ(trial.Refusal, "");
    ASSERT_EQ(trial.Records.size(), 4000u);
    EXPECT_EQ(trial.Records.back().Time, 3999.0);
}

TEST(CsvColumns, BadChoicesAreNamed) {
    CsvOptions o;
    std::string error;
    EXPECT_FALSE(ParseColumnSpec("time=1,speed=2", o, error));
    EXPECT_NE(error.find("unknown key 'speed'"), std::string::npos) << error;
    EXPECT_FALSE(ParseColumnSpec("time=1,time=2", o, error));
    EXPECT_NE(error.find("'time' is given twice"), std::string::npos) << error;
    EXPECT_FALSE(ParseColumnSpec("time=,east=2", o, error));
    EXPECT_NE(error.find("'time' names no column"), std::string::npos) << error;
    EXPECT_FALSE(ParseColumnSpec("time=0", o, error));
    // A column number of seven digits is beyond any export.
    EXPECT_FALSE(ParseColumnSpec("time=1000000", o, error));
    EXPECT_NE(error.find("column number 1000000 of 'time' is not usable"), std::string::npos)
        << error;
    EXPECT_TRUE(ParseColumnSpec("time=999999", o, error)) << error;
    ASSERT_TRUE(ParseColumnSpec("time=1,heading=2,east=3", o, error));
    TrialLayout layout;
    EXPECT_FALSE(LayoutOfColumns(o, layout, error));
    EXPECT_NE(error.find("choose time, heading, east, north"), std::string::npos) << error;
}

// Inputs that are no export or log, named by mistake: never waited on (a FIFO without a
// writer would hold the program for ever), never read whole (a device never ends), and
// refused by name within moments. The program runs as a process of its own, killed after
// 10 s and kept within 2 GB of memory, so that a reader that waits or reads a device
// without end fails the test instead of holding or exhausting the machine.
TEST(ImportInputs, SpecialAndHugeFilesAreRefusedByName) {
    struct Case {
        const char *name;
        const char *command; // before the file
        const char *file;    // in the study folder, or absolute
        void (*make)(StudyFolder &);
        const char *message; // after the file's name
    };
    const std::string csv = "csv --columns time=1,heading=2,east=3,north=4 ";
    const std::string ais = "ais --gate 54.0,9.8,54.0,9.9 ";
    const auto fifo = [](StudyFolder &s) { ASSERT_EQ(::mkfifo((s / "in").c_str(), 0600), 0); };
    const auto zeroLink = [](StudyFolder &s) {
        ASSERT_EQ(::symlink("/dev/zero", (s / "in").c_str()), 0);
    };
    const auto huge = [](StudyFolder &s) {
        s.Write("in", "");
        ASSERT_EQ(::truncate((s / "in").c_str(), (64LL << 20) + 1), 0);
    };
    const auto hugeLog = [](StudyFolder &s) {
        s.Write("in", "");
        ASSERT_EQ(::truncate((s / "in").c_str(), (256LL << 30) + 1), 0);
    };
    const Case cases[] = {
        {"an export that is a FIFO", csv.c_str(), "in", fifo,
         ": not a regular file (a FIFO or a device)"},
        {"the zero device as an export", csv.c_str(), "/dev/zero", nullptr,
         ": not a regular file (a FIFO or a device)"},
        {"a link to the zero device as an export", csv.c_str(), "in", zeroLink,
         ": not a regular file (a FIFO or a device)"},
        {"an export of more than 64 MiB", csv.c_str(), "in", huge,
         ": 67108865 bytes, more than the 64 MiB such a file can hold"},
        {"a log that is a FIFO", ais.c_str(), "in", fifo,
         ": not a regular file (a FIFO or a device)"},
        {"the zero device as a log", ais.c_str(), "/dev/zero", nullptr,
         ": not a regular file (a FIFO or a device)"},
        {"a log beyond any log's size", ais.c_str(), "in", hugeLog,
         ": 274877906945 bytes, more than the 256 GiB such a file can hold"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StudyFolder study;
        if (c.make != nullptr)
            c.make(study);
        const std::string file = c.file[0] == '/' ? std::string(c.file) : study / c.file;
        const testing::BatchOutcome o =
            testing::RunBatch(std::string(c.command) + "--study " + study.Path() + " " + file,
                              std::string(testing::BoundedProcess) + NAVOREL_IMPORT);
        EXPECT_EQ(o.status, 1) << o.output;
        EXPECT_NE(o.output.find(file + c.message), std::string::npos) << o.output;
        EXPECT_FALSE(study.Exists("Trials"));
    }
}

} // namespace
} // namespace navorel
