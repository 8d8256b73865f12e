// AIS sentences with published decoded fields (the examples of the message types in the
// common AIVDM documentation), and sentences built bit by bit for the cases that those
// examples do not show.

#include "import/AisDecoder.h"

#include "AisSentences.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace navorel {
namespace {

using testing::Payload;

// A class A position report with the given latitude and longitude in 1/10000 minute.
Payload TypeOne(long long lat, long long lon) {
    Payload p;
    // The speed is in tenths of a knot, so 85 reads back as 8.5; the single 1 bit after it is the
    // position accuracy flag.
    p.Put(1, 6).Put(0, 2).Put(211234560, 30).Put(0, 4).Put(0, 8).Put(85, 10).Put(1, 1);
    // Longitude goes before latitude on the wire, the reverse of the parameter order. The signed
    // 28 and 27 bit fields have room for values beyond 180 and 90 degrees, which the range tests
    // rely on. The course 1234 is in tenths of a degree.
    p.Put(lon, 28).Put(lat, 27).Put(1234, 12).Put(123, 9).Put(15, 6).Put(0, 31);
    return p;
}

TEST(AisDecoder, ClassAPositionOfThePublishedExample) {
    AisDecoder d;
    const AisResult r = d.Feed("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A\r\n");
    ASSERT_EQ(r.What, AisResult::Kind::Position);
    EXPECT_EQ(r.Position.Type, 1);
    EXPECT_EQ(r.Position.Mmsi, 371798000u);
    EXPECT_DOUBLE_EQ(r.Position.SpeedKnots, 12.3);
    // A degree has 60 minutes of 10000 units each, hence the divisor 600000.
    EXPECT_DOUBLE_EQ(r.Position.Longitude, -74037230 / 600000.0); // -123.395383 degrees
    EXPECT_DOUBLE_EQ(r.Position.Latitude, 29028980 / 600000.0);   // 48.381633 degrees
    EXPECT_DOUBLE_EQ(r.Position.CourseDeg, 224.0);
    EXPECT_EQ(r.Position.HeadingDeg, 215);
    EXPECT_TRUE(r.Position.HasPosition && r.Position.HasSpeed && r.Position.HasCourse &&
                r.Position.HasHeading);
}

TEST(AisDecoder, ClassBPositionWithoutHeading) {
    AisDecoder d;
    const AisResult r = d.Feed("!AIVDM,1,1,,A,B52K>;h00Fc>jpUlNV@ikwpUoP06,0*4C");
    ASSERT_EQ(r.What, AisResult::Kind::Position);
    EXPECT_EQ(r.Position.Type, 18);
    EXPECT_EQ(r.Position.Mmsi, 338087471u);
    EXPECT_DOUBLE_EQ(r.Position.SpeedKnots, 0.1);
    EXPECT_NEAR(r.Position.Longitude, -74.0721317, 1e-7);
    EXPECT_NEAR(r.Position.Latitude, 40.68454, 1e-7);
    EXPECT_DOUBLE_EQ(r.Position.CourseDeg, 79.6);
    EXPECT_FALSE(r.Position.HasHeading); // 511: not available
}

TEST(AisDecoder, StaticDataOfTwoParts) {
    AisDecoder d;
    // The first part holds 60 characters, 360 bits, and the second 11 characters less 2 fill bits,
    // 64 bits: together the 424 bits of a type 5 message. Nothing is reported from the first part
    // alone, although the name is already in it.
    const AisResult first =
        d.Feed("!AIVDM,2,1,1,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8,0*1C");
    EXPECT_EQ(first.What, AisResult::Kind::Pending);
    const AisResult r = d.Feed("!AIVDM,2,2,1,A,88888888880,2*25");
    ASSERT_EQ(r.What, AisResult::Kind::Static);
    EXPECT_EQ(r.Static.Mmsi, 351759000u);
    EXPECT_EQ(r.Static.Name, "EVER DIADEM");
    EXPECT_EQ(r.Static.ShipType, 70);
    EXPECT_EQ(r.Static.ToBow, 225);
    EXPECT_EQ(r.Static.ToStern, 70);
    EXPECT_EQ(r.Static.ToPort, 1);
    EXPECT_EQ(r.Static.ToStarboard, 31);
    EXPECT_TRUE(r.Static.HasDimensions);
}

// Guards against one assembly for all channels, which lost the first of two messages
// whose parts came in interleaved on channels A and B (and under different ids).
TEST(AisDecoder, InterleavedMultiPartMessagesAreBothAssembled) {
    const std::string first = "55?MbV02;H;s<HtKR20EHE:0@T4@Dn2222222216L961O5Gf0NSQEp6ClRp8";
    const std::string second = "88888888880";
    // Both messages share the same payload, so just the id and channel can tell their parts apart.
    // The 2 fill bits belong to the last part; a first part has to be filled completely.
    const auto part = [&](int n, const char *id, const char *channel) {
        return Payload::WithChecksum("!AIVDM,2," + std::to_string(n) + "," + id + "," + channel +
                                     "," + (n == 1 ? first : second) + "," + (n == 1 ? "0" : "2"));
    };
    // With id "1" the two messages differ in channel alone, which is the harder case; with "2"
    // they differ in both.
    for (const char *otherId : {"1", "2"}) {
        AisDecoder d;
        EXPECT_EQ(d.Feed(part(1, "1", "A")).What, AisResult::Kind::Pending);
        EXPECT_EQ(d.Feed(part(1, otherId, "B")).What, AisResult::Kind::Pending);
        // Completing the message on A must leave the one on B open, so that its second part still
        // finds its first.
        const AisResult a = d.Feed(part(2, "1", "A"));
        const AisResult b = d.Feed(part(2, otherId, "B"));
        ASSERT_EQ(a.What, AisResult::Kind::Static) << otherId;
        ASSERT_EQ(b.What, AisResult::Kind::Static) << otherId;
        EXPECT_EQ(a.Static.Name, "EVER DIADEM");
        EXPECT_EQ(b.Static.ToBow, 225);
        EXPECT_EQ(d.Rejected(AisReject::Sequence), 0);
    }
    // A first part on a channel and id whose message is still open: the open one lost a
    // part, is counted, and the new one is assembled.
    AisDecoder d;
    // Part 1 is sent twice on purpose: the second copy closes the open assembly and starts
    // another.
    d.Feed(part(1, "3", "A"));
    d.Feed(part(1, "3", "A"));
    EXPECT_EQ(d.Rejected(AisReject::Sequence), 1);
    EXPECT_EQ(d.Feed(part(2, "3", "A")).What, AisResult::Kind::Static);
}

// A type 24 report splits the static data over two separate messages, the name in part A and the
// ship type and dimensions in part B. Each gives a result of its own at once, without waiting for
// the other, so a caller has to join them by MMSI.
TEST(AisDecoder, StaticDataReportPartsAAndB) {
    AisDecoder d;
    const AisResult a = d.Feed("!AIVDM,1,1,,A,H42O55i18tMET00000000000000,2*6D");
    ASSERT_EQ(a.What, AisResult::Kind::Static);
    EXPECT_EQ(a.Static.Mmsi, 271041815u);
    EXPECT_EQ(a.Static.Name, "PROGUY");
    EXPECT_FALSE(a.Static.HasDimensions);
    const AisResult b = d.Feed("!AIVDM,1,1,,A,H42O55lti4hhhilD3nink000?050,0*40");
    ASSERT_EQ(b.What, AisResult::Kind::Static);
    EXPECT_EQ(b.Static.ShipType, 60);
    // Zero distances to bow and port do not make the dimensions absent: with 15 to stern and 5 to
    // starboard, HasDimensions still holds.
    EXPECT_EQ(b.Static.ToBow, 0);
    EXPECT_EQ(b.Static.ToStern, 15);
    EXPECT_EQ(b.Static.ToPort, 0);
    EXPECT_EQ(b.Static.ToStarboard, 5);
    EXPECT_TRUE(b.Static.HasDimensions);
}

TEST(AisDecoder, ExtendedClassBGivesPositionAndDimensions) {
    // The fields add up to 312 bits, the full length of a type 19 message; changing a width shifts
    // every later field.
    Payload p;
    p.Put(19, 6).Put(0, 2).Put(244123456, 30).Put(0, 8).Put(52, 10).Put(0, 1);
    // The products are whole numbers, 2700000 and -19950000, so the degrees can be compared
    // closely after decoding. The southern latitude also checks that the sign survives.
    p.Put(4.5 * 600000, 28).Put(-33.25 * 600000, 27).Put(2705, 12).Put(271, 9).Put(7, 6);
    p.Put(0, 4).Text("SEA BREEZE", 20).Put(37, 8).Put(12, 9).Put(4, 9).Put(2, 6).Put(3, 6);
    p.Put(0, 4).Put(0, 1).Put(0, 1).Put(0, 1).Put(0, 4);
    AisDecoder d;
    const AisResult r = d.Feed(p.Sentence());
    // One sentence carries both kinds of data. What says Position, and HasStatic alone tells the
    // caller that Static is filled as well.
    ASSERT_EQ(r.What, AisResult::Kind::Position);
    ASSERT_TRUE(r.HasStatic);
    EXPECT_EQ(r.Position.Mmsi, 244123456u);
    EXPECT_DOUBLE_EQ(r.Position.Longitude, 4.5);
    EXPECT_DOUBLE_EQ(r.Position.Latitude, -33.25);
    EXPECT_DOUBLE_EQ(r.Position.SpeedKnots, 5.2);
    EXPECT_DOUBLE_EQ(r.Position.CourseDeg, 270.5);
    EXPECT_EQ(r.Position.HeadingDeg, 271);
    EXPECT_EQ(r.Static.Name, "SEA BREEZE");
    EXPECT_EQ(r.Static.ShipType, 37);
    // Just the sums are checked, 12 + 4 for the length and 2 + 3 for the beam.
    EXPECT_EQ(r.Static.ToBow + r.Static.ToStern, 16);
    EXPECT_EQ(r.Static.ToPort + r.Static.ToStarboard, 5);
}

TEST(AisDecoder, ReceiveTimesFromTagBlocksAndPrefixes) {
    AisDecoder d;
    const std::string s = "!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4A";
    AisResult r = d.Feed("\\s:rcv1,c:1714564800*00\\" + s);
    EXPECT_EQ(r.What, AisResult::Kind::Position);
    EXPECT_TRUE(r.HasReceiveTime);
    EXPECT_EQ(r.ReceiveTime, 1714564800.0);
    r = d.Feed("\\c:1714564800250*00\\" + s);
    EXPECT_EQ(r.ReceiveTime, 1714564800.25);
    r = d.Feed("2024-05-01T12:00:01Z " + s);
    EXPECT_EQ(r.ReceiveTime, 1714564801.0);
    r = d.Feed("1714564802.5;" + s);
    EXPECT_EQ(r.ReceiveTime, 1714564802.5);
    // Numbers above 10^11 are milliseconds.
    r = d.Feed("\\c:100000000000*00\\" + s);
    EXPECT_EQ(r.ReceiveTime, 1e11);
    r = d.Feed("\\c:100000000002*00\\" + s);
    EXPECT_EQ(r.ReceiveTime, 100000000.002);
    r = d.Feed(s);
    EXPECT_FALSE(r.HasReceiveTime);
}

struct BadCase {
    const char *name;
    std::vector<std::string> lines; // the last one is rejected
    AisReject reason;
};

class BadSentences : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSentences, AreCountedWithTheirReason) {
    const BadCase &c = GetParam();
    // A new decoder for each case makes the expected count exactly 1.
    AisDecoder d;
    AisResult r;
    for (const std::string &line : c.lines)
        r = d.Feed(line);
    ASSERT_EQ(r.What, AisResult::Kind::Rejected);
    EXPECT_EQ(r.Reason, c.reason) << AisRejectText(r.Reason);
    EXPECT_EQ(d.Rejected(c.reason), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ais, BadSentences,
    ::testing::Values(
        BadCase{"BadChecksum",
                {"!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0*4B"},
                AisReject::Checksum},
        BadCase{
            "NoChecksum", {"!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,0"}, AisReject::Checksum},
        BadCase{"TruncatedSentence",
                {Payload::WithChecksum("!AIVDM,1,1,,A,15RTgt0PAso;90T,0")},
                AisReject::Truncated},
        BadCase{"MissingFields", {Payload::WithChecksum("!AIVDM,1,1,,A")}, AisReject::Format},
        BadCase{"FillBitsBeyondFive",
                {Payload::WithChecksum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CQ,6")},
                AisReject::FillBits},
        BadCase{"FillBitsOnAFirstPart",
                {Payload::WithChecksum("!AIVDM,2,1,3,A,55?MbV02;H;s<HtKR20EHE:0@T4@Dn22,2")},
                AisReject::FillBits},
        BadCase{"SecondPartWithoutFirst", {"!AIVDM,2,2,1,A,88888888880,2*25"}, AisReject::Sequence},
        BadCase{"PayloadOutsideTheAlphabet",
                {Payload::WithChecksum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208C~,0")},
                AisReject::Payload},
        BadCase{"LatitudeOf95Degrees",
                {TypeOne(95LL * 600000, 10LL * 600000).Sentence()},
                AisReject::Position},
        BadCase{"LongitudeOf181And1Minute",
                {TypeOne(54LL * 600000, 181LL * 600000 + 10000).Sentence()},
                AisReject::Position},
        BadCase{"SequenceIdOfTwoCharacters",
                {Payload::WithChecksum("!AIVDM,2,1,12,A,55?MbV02,0")},
                AisReject::Format},
        BadCase{"ChannelOfTwoCharacters",
                {Payload::WithChecksum("!AIVDM,1,1,,AB,15RTgt0PAso;90TKcjM8h6g208CQ,0")},
                AisReject::Format},
        BadCase{"PartNumberBeyondTheCount",
                {Payload::WithChecksum("!AIVDM,2,3,1,A,55?MbV02,0")},
                AisReject::Format},
        BadCase{"FillBitsBeyondAnEmptyPayload",
                {Payload::WithChecksum("!AIVDM,1,1,,A,,2")},
                AisReject::FillBits},
        BadCase{"UnderscoreOutsideTheAlphabet",
                {Payload::WithChecksum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208C_,0")},
                AisReject::Payload},
        BadCase{"LowerCaseXOutsideTheAlphabet",
                {Payload::WithChecksum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208Cx,0")},
                AisReject::Payload},
        BadCase{"ThirtySevenBitsHoldNoMmsi",
                {Payload().Put(4, 6).Put(0, 2).Put(2300001, 29).Sentence()},
                AisReject::Truncated},
        BadCase{"BaseStationReport",
                {Payload().Put(4, 6).Put(0, 2).Put(2300001, 30).Put(0, 130).Sentence()},
                AisReject::OtherType}),
    [](const auto &info) { return std::string(info.param.name); });

// The marks of "not available" lie just past the last value in range: a course of 3600
// tenths and a heading of 360, as well as the 511 of the published examples.
TEST(AisDecoder, CourseAndHeadingJustPastTheirRangeAreNotAvailable) {
    struct Case {
        double cogDeg;
        int headingDeg;
        bool hasCourse, hasHeading;
    } cases[] = {{359.9, 359, true, true}, {360, 360, false, false}, {0, 0, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headingDeg);
        AisDecoder d;
        const AisResult r = d.Feed(
            testing::ClassAPosition(211234560, 54, 10, 8.5, c.cogDeg, c.headingDeg).Sentence());
        ASSERT_EQ(r.What, AisResult::Kind::Position);
        EXPECT_EQ(r.Position.HasCourse, c.hasCourse);
        EXPECT_EQ(r.Position.HasHeading, c.hasHeading);
        if (c.hasCourse) {
            EXPECT_DOUBLE_EQ(r.Position.CourseDeg, c.cogDeg);
        }
        if (c.hasHeading) {
            EXPECT_EQ(r.Position.HeadingDeg, c.headingDeg);
        }
    }
}

// Values at the ends of their ranges: a latitude of exactly 90 and a longitude of exactly
// 180 are positions; a speed of 1023 tenths is not available.
TEST(AisDecoder, PositionsAndSpeedAtTheEndsOfTheirRanges) {
    struct Case {
        double lat, lon, sogKnots;
        bool hasSpeed;
    } cases[] = {{90, 180, 102.2, true}, {-90, -180, 102.3, false}};
    for (const Case &c : cases) {
        AisDecoder d;
        const AisResult r =
            d.Feed(testing::ClassAPosition(211234560, c.lat, c.lon, c.sogKnots, 10, 10).Sentence());
        ASSERT_EQ(r.What, AisResult::Kind::Position) << c.lat;
        EXPECT_TRUE(r.Position.HasPosition);
        EXPECT_EQ(r.Position.Latitude, c.lat);
        EXPECT_EQ(r.Position.Longitude, c.lon);
        EXPECT_EQ(r.Position.HasSpeed, c.hasSpeed) << c.sogKnots;
    }
}

// The limits of a sentence: five parts and 82 payload characters a part are taken, six
// parts or 83 characters refused; a class A report of 143 bits holds every field used, one
// of 142 is truncated; 'X', between the two runs of the six-bit alphabet, is no payload
// character.
TEST(AisDecoder, SentencesAtTheLimitsOfTheirSize) {
    Payload five = testing::StaticAndVoyage(211000001, "NORDIC STAR", 70, 150, 50, 10, 15);
    five.Put(0, 6 * 300 - 424); // 300 characters: five parts of 60
    const auto parts = five.Parts("", "2", "B");
    ASSERT_EQ(parts.size(), 5u);
    AisDecoder d;
    AisResult r;
    for (const std::string &part : parts)
        r = d.Feed(part);
    EXPECT_EQ(r.What, AisResult::Kind::Static);
    EXPECT_EQ(r.Static.Name, "NORDIC STAR");
    EXPECT_EQ(d.Feed(Payload::WithChecksum("!AIVDM,6,1,2,B,55?MbV02,0")).Reason, AisReject::Format);

    const std::string example = "15RTgt0PAso;90TKcjM8h6g208CQ";
    const std::string longest = example + std::string(82 - example.size(), '0');
    EXPECT_EQ(d.Feed(Payload::WithChecksum("!AIVDM,1,1,,A," + longest + ",0")).What,
              AisResult::Kind::Position);
    EXPECT_EQ(d.Feed(Payload::WithChecksum("!AIVDM,1,1,,A," + longest + "0,0")).Reason,
              AisReject::Format);

    for (const int bits : {143, 142}) {
        Payload p;
        p.Put(1, 6).Put(0, 2).Put(211234560, 30).Put(0, 4).Put(0, 8).Put(85, 10).Put(1, 1);
        p.Put(6000000, 28).Put(32400000, 27).Put(1234, 12).Put(123, 9).Put(15, bits - 137);
        const AisResult cut = d.Feed(p.Sentence());
        EXPECT_EQ(cut.What, bits == 143 ? AisResult::Kind::Position : AisResult::Kind::Rejected)
            << bits;
        if (bits == 143) {
            EXPECT_EQ(cut.Position.Second, 15);
        } else {
            EXPECT_EQ(cut.Reason, AisReject::Truncated);
        }
    }

    EXPECT_EQ(d.Feed(Payload::WithChecksum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208CX,0")).Reason,
              AisReject::Payload);
    EXPECT_EQ(d.Feed(Payload::WithChecksum("!AIVDM,1,1,,A,15RTgt0PAso;90TKcjM8h6g208C`,0")).What,
              AisResult::Kind::Position);
}

// A name of '@' only and a ship type of 0 are not known, in each message that gives them;
// each message is taken at exactly the bits it must hold and refused a bit short.
TEST(AisDecoder, StaticFieldsNotGivenAreNotKnownInEveryMessage) {
    // Type 19: position fields, then the name at 143, the type at 263, dimensions to 301.
    const auto typeNineteen = [](const std::string &name, int type) {
        Payload p;
        p.Put(19, 6).Put(0, 2).Put(244123456, 30).Put(0, 8).Put(52, 10).Put(0, 1);
        p.Put(4.5 * 600000, 28).Put(-33.25 * 600000, 27).Put(2705, 12).Put(271, 9).Put(7, 6);
        p.Put(0, 4).Text(name, 20).Put(type, 8).Put(12, 9).Put(4, 9).Put(2, 6).Put(3, 6);
        return p;
    };
    const auto typeFive = [](const std::string &name, int type, int cut) {
        Payload p;
        p.Put(5, 6).Put(0, 2).Put(211000001, 30).Put(0, 2).Put(0, 30).Text("CALL", 7);
        p.Text(name, 20).Put(type, 8).Put(150, 9).Put(50, 9).Put(10, 6).Put(15, 6 - cut);
        return p;
    };
    struct Case {
        const char *name;
        Payload payload;
        bool hasName, hasShipType;
    } cases[] = {
        {"type 19 given", typeNineteen("SEA BREEZE", 37), true, true},
        {"type 19 not given", typeNineteen("", 0), false, false},
        {"type 5 given, 270 bits", typeFive("NORDIC STAR", 70, 0), true, true},
        {"type 5 not given", typeFive("", 0, 0), false, false},
        {"type 24 A not given", testing::StaticPartA(271041815, ""), false, false},
        {"type 24 B not given", testing::StaticPartB(271041815, 0, 1, 1, 1, 1), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AisDecoder d;
        AisResult r;
        for (const std::string &part : c.payload.Parts("", "1", "A"))
            r = d.Feed(part);
        ASSERT_TRUE(r.HasStatic) << AisRejectText(r.Reason);
        EXPECT_EQ(r.Static.HasName, c.hasName);
        EXPECT_EQ(r.Static.HasShipType, c.hasShipType);
    }
    // A bit short of what the message must hold.
    AisDecoder d;
    AisResult r;
    for (const std::string &part : typeFive("NORDIC STAR", 70, 1).Parts("", "1", "A"))
        r = d.Feed(part);
    EXPECT_EQ(r.Reason, AisReject::Truncated);
    Payload classB;
    classB.Put(18, 6).Put(0, 2).Put(338087471, 30).Put(0, 8).Put(1, 10).Put(1, 1);
    classB.Put(6000000, 28).Put(32400000, 27).Put(796, 12).Put(511, 9).Put(7, 5);
    EXPECT_EQ(d.Feed(classB.Sentence()).Reason, AisReject::Truncated); // 138 bits
    classB.Put(0, 1);
    EXPECT_EQ(d.Feed(classB.Sentence()).What, AisResult::Kind::Position); // 139 bits
}

// Dimensions are known only when both the length and the beam are: a ship that gives its
// distances to bow and stern but none to the sides has no beam.
TEST(AisDecoder, DimensionsWithoutABeamAreNotKnown) {
    struct Case {
        int a, b, c, d;
        bool known;
    } cases[] = {{150, 50, 0, 0, false}, {0, 0, 10, 15, false}, {150, 0, 0, 1, true}};
    for (const Case &c : cases) {
        AisDecoder d;
        const auto parts =
            testing::StaticAndVoyage(211000001, "NORDIC STAR", 70, c.a, c.b, c.c, c.d)
                .Parts("", "1", "A");
        AisResult r;
        for (const std::string &part : parts)
            r = d.Feed(part);
        ASSERT_EQ(r.What, AisResult::Kind::Static);
        EXPECT_EQ(r.Static.HasDimensions, c.known) << c.a << " " << c.b << " " << c.c << " " << c.d;
    }
}

// The two hex digits of the checksum must be hex digits: a character that is not one is
// no digit of value -1 (5G would give 5 * 16 - 1). Lower-case digits are taken.
TEST(AisDecoder, ChecksumDigitsAreHexDigitsOfEitherCase) {
    // A sentence whose checksum ends in F, found among positions one ten-thousandth of a
    // minute apart.
    std::string sentence;
    for (long long lat = 32400000; sentence.empty(); ++lat) {
        const std::string s = TypeOne(lat, 6000000).Sentence();
        if (s.back() == 'F')
            sentence = s;
    }
    const std::size_t star = sentence.size() - 3;
    ASSERT_EQ(sentence[star], '*');
    const char high = sentence[star + 1];
    const char nextHigh = high == '9' ? 'A' : static_cast<char>(high + 1);
    AisDecoder d;
    EXPECT_EQ(d.Feed(sentence.substr(0, star + 1) + nextHigh + 'G').Reason, AisReject::Checksum);
    EXPECT_EQ(d.Feed(sentence.substr(0, star + 1) + high + ':').Reason, AisReject::Checksum);
    const std::string lower =
        sentence.substr(0, star + 1) + static_cast<char>(std::tolower(high)) + 'f';
    EXPECT_EQ(d.Feed(lower).What, AisResult::Kind::Position);
    EXPECT_EQ(d.Rejected(AisReject::Checksum), 2);
}

// A middle part received twice is out of sequence: the message does not complete with its
// last part, which is out of sequence too.
TEST(AisDecoder, ARepeatedMiddlePartDoesNotCompleteAMessage) {
    Payload p = testing::StaticAndVoyage(211000001, "NORDIC STAR", 70, 150, 50, 10, 15);
    p.Put(0, 360); // long enough for three parts
    const auto parts = p.Parts("", "4", "A");
    ASSERT_EQ(parts.size(), 3u);
    AisDecoder d;
    EXPECT_EQ(d.Feed(parts[0]).What, AisResult::Kind::Pending);
    EXPECT_EQ(d.Feed(parts[1]).What, AisResult::Kind::Pending);
    EXPECT_EQ(d.Feed(parts[1]).Reason, AisReject::Sequence);
    EXPECT_EQ(d.Feed(parts[2]).Reason, AisReject::Sequence);
    EXPECT_EQ(d.Rejected(AisReject::Sequence), 2);
    // In order, the same parts make the message.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(d.Feed(parts[i]).What, AisResult::Kind::Pending);
    EXPECT_EQ(d.Feed(parts[2]).What, AisResult::Kind::Static);
}

// Sequential id 0 is an id of its own, not the same as none: the parts of two messages on
// one channel, one under id 0 and one without an id, interleave.
TEST(AisDecoder, SequenceIdZeroIsNotTheSameAsNone) {
    const auto first =
        testing::StaticAndVoyage(211000001, "NORDIC STAR", 70, 150, 50, 10, 15).Parts("", "0", "A");
    const auto second =
        testing::StaticAndVoyage(211000003, "LATE SENDER", 80, 60, 20, 5, 5).Parts("", "", "A");
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    AisDecoder d;
    EXPECT_EQ(d.Feed(first[0]).What, AisResult::Kind::Pending);
    EXPECT_EQ(d.Feed(second[0]).What, AisResult::Kind::Pending);
    const AisResult a = d.Feed(first[1]);
    const AisResult b = d.Feed(second[1]);
    ASSERT_EQ(a.What, AisResult::Kind::Static);
    ASSERT_EQ(b.What, AisResult::Kind::Static);
    EXPECT_EQ(a.Static.Name, "NORDIC STAR");
    EXPECT_EQ(b.Static.Name, "LATE SENDER");
    EXPECT_EQ(d.Rejected(AisReject::Sequence), 0);
}

TEST(AisDecoder, PositionNotAvailableIsNoPosition) {
    // Either mark alone makes the position not available, with the other field in range.
    const std::pair<long long, long long> marks[] = {{91LL * 600000, 181LL * 600000},
                                                     {91LL * 600000, 10LL * 600000},
                                                     {54LL * 600000, 181LL * 600000}};
    for (const auto &[lat, lon] : marks) {
        AisDecoder d;
        const AisResult r = d.Feed(TypeOne(lat, lon).Sentence());
        ASSERT_EQ(r.What, AisResult::Kind::Position) << lat << " " << lon;
        EXPECT_FALSE(r.Position.HasPosition);
        EXPECT_DOUBLE_EQ(r.Position.SpeedKnots, 8.5);
        EXPECT_DOUBLE_EQ(r.Position.CourseDeg, 123.4);
    }
}

// The smallest message, 38 bits of type, repeat indicator and MMSI, is of its type; a
// name of '@' only is no name, and '_' (six-bit 31) is a character of a name.
TEST(AisDecoder, ShortestMessageAndNamesOfTheSixBitText) {
    AisDecoder d;
    const AisResult base = d.Feed(Payload().Put(4, 6).Put(0, 2).Put(2300001, 30).Sentence());
    EXPECT_EQ(base.Reason, AisReject::OtherType);
    EXPECT_EQ(base.Position.Mmsi, 2300001u);
    for (const std::string name : {"", "A_B"}) {
        AisDecoder names;
        AisResult r;
        for (const std::string &part :
             testing::StaticAndVoyage(211000001, name, 70, 150, 50, 10, 15).Parts("", "1", "A"))
            r = names.Feed(part);
        ASSERT_EQ(r.What, AisResult::Kind::Static);
        EXPECT_EQ(r.Static.HasName, !name.empty());
        EXPECT_EQ(r.Static.Name, name);
    }
}

} // namespace
} // namespace navorel
