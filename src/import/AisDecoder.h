#pragma once
// AIS messages from NMEA 0183 !AIVDM / !AIVDO sentences (ITU-R M.1371, IEC 61162-1).
//
// A line may start with a receive time, as logging receivers write it: a tag block
// ("\c:1714564800,s:r1*hh\", the c field in seconds or milliseconds since 1970) or a
// prefix before the "!" (seconds since 1970, or an ISO 8601 date and time). The sentence's
// checksum (exclusive or of the characters between "!" and "*") is verified; sentences of
// several parts are put together by their sequential message id and channel, in order,
// one assembly for each pair of the two, so that the parts of messages received on
// channels A and B, or sent under different ids, may interleave.
// Decoded: positions of types 1, 2, 3 (class A), 18 and 19 (class B); static data of
// types 5, 19 and 24 (name, ship type, and the antenna's distances to bow, stern, port
// and starboard). Everything else is counted and skipped, with its reason.
//
// Positions are degrees at the message's resolution (1/10000 minute); speed over ground
// knots at 1/10 knot, course over ground degrees at 1/10 degree, true heading whole
// degrees. A field marked "not available" (latitude 91, longitude 181, speed 1023,
// course 3600, heading 511) is reported as such; a latitude beyond 90 or a longitude
// beyond 180 that is not that mark makes the message bad.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace navorel {

struct AisPosition {
    int Type = 0;
    std::uint32_t Mmsi = 0;
    bool HasPosition = false;
    double Latitude = 0, Longitude = 0; // degrees, positive north and east
    bool HasSpeed = false;
    double SpeedKnots = 0;
    bool HasCourse = false;
    double CourseDeg = 0;
    bool HasHeading = false;
    double HeadingDeg = 0; // whole degrees from a message, as given in an export
    int Second = 60;       // UTC second of the position; 60 and above: not available
};

struct AisStatic {
    int Type = 0;
    std::uint32_t Mmsi = 0;
    bool HasName = false;
    std::string Name; // trailing blanks and '@' removed
    bool HasShipType = false;
    int ShipType = 0;
    bool HasDimensions = false;
    int ToBow = 0, ToStern = 0, ToPort = 0, ToStarboard = 0; // metres from the antenna
};

// Why a sentence or message was not used.
enum class AisReject {
    NotAis,    // not an !AIVDM or !AIVDO sentence
    Checksum,  // the checksum does not match
    Format,    // fields missing or out of range
    FillBits,  // fill bits outside 0..5, on a part but the last, or more than the payload
    Payload,   // a character outside the six-bit alphabet
    Sequence,  // a part that does not follow the parts before it
    Truncated, // fewer bits than the message type holds
    Position,  // latitude beyond 90 or longitude beyond 180
    OtherType, // a message type not used here
    Count
};
const char *AisRejectText(AisReject reason);

struct AisResult {
    enum class Kind { Pending, Position, Static, Rejected } What = Kind::Pending;
    AisPosition Position;
    AisStatic Static; // type 19 gives both: What is Position, Static filled too
    bool HasStatic = false;
    AisReject Reason = AisReject::NotAis;
    bool HasReceiveTime = false;
    double ReceiveTime = 0; // seconds since 1970
};

class AisDecoder {
  public:
    // One line of a log: a result for a complete message, Pending for a part of one.
    AisResult Feed(std::string_view line);

    long long Sentences() const { return sentences_; }
    long long Rejected(AisReject reason) const { return rejected_[static_cast<int>(reason)]; }

  private:
    static constexpr std::size_t MaxPayloadBits = 6 * 82 * 5; // five parts of 82 characters
    // The parts of one message received so far.
    struct Assembly {
        std::array<std::uint8_t, MaxPayloadBits> Bits{};
        std::size_t BitCount = 0;
        int PartsExpected = 0, PartsSeen = 0; // PartsExpected 0: no message open
    };
    // One assembly per channel (none, A or 1, B or 2, any other) and sequential id (none,
    // 0 to 9); one more for the messages of a single sentence.
    static constexpr int Channels = 4, SequenceIds = 11;
    static constexpr int SinglePart = Channels * SequenceIds;
    static int AssemblyIndex(char channel, char sequence);

    AisResult Reject(AisResult result, AisReject reason);
    AisResult Decode(AisResult result, const Assembly &message);

    std::array<Assembly, SinglePart + 1> assemblies_{};
    long long sentences_ = 0;
    std::array<long long, static_cast<int>(AisReject::Count)> rejected_{};
};

} // namespace navorel
