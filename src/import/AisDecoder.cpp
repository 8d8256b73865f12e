/*
 * Turns one log line at a time into a decoded AIS result. Feed takes an optional receive time,
 * verifies the sentence, appends its payload as single bits to the assembly chosen by channel and
 * sequence id, and hands a finished message to Decode, which reads fields at fixed bit offsets.
 * The assemblies carry state from line to line, so lines have to come in the order received. A
 * refused line still returns a result, with its reason and the receive time if one was read.
 */
#include "import/AisDecoder.h"

#include "import/CsvImport.h"
#include "io/TextReader.h"

#include <cmath>

namespace navorel {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The checksum of the characters between the start mark and '*': true when the two hex
// digits after '*' match it.
bool ChecksumMatches(std::string_view s) {
    // The exclusive or starts at index 1 to leave out the start mark. Two characters must follow
    // the star, and whatever stands after them is ignored.
    const std::size_t star = s.find('*');
    if (star == std::string_view::npos || star + 3 > s.size())
        return false;
    unsigned sum = 0;
    for (std::size_t i = 1; i < star; ++i)
        sum ^= static_cast<unsigned char>(s[i]);
    const int hi = HexDigit(s[star + 1]), lo = HexDigit(s[star + 2]);
    return hi >= 0 && lo >= 0 && static_cast<unsigned>(hi * 16 + lo) == sum;
}

bool ParseUnsigned(std::string_view s, long long &value) {
    // At most 15 digits keeps the value below 10^15, so the multiplication cannot overflow. Signs
    // and blanks are refused along with other non-digits.
    if (s.empty() || s.size() > 15)
        return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// A receive time before the sentence: seconds since 1970 or an ISO 8601 date and time.
bool ParsePrefixTime(std::string_view prefix, double &time) {
    while (!prefix.empty() && (prefix.back() == ' ' || prefix.back() == '\t' ||
                               prefix.back() == ',' || prefix.back() == ';'))
        prefix.remove_suffix(1);
    while (!prefix.empty() && (prefix.front() == ' ' || prefix.front() == '\t'))
        prefix.remove_prefix(1);
    if (prefix.empty())
        return false;
    // A plain number is tried first as seconds since 1970; only text that is not a number goes to
    // the date parser.
    if (ParseRealToken(prefix, time))
        return true;
    long long s;
    long ns;
    if (!ParseIsoDateTime(std::string(prefix), s, ns))
        return false;
    time = static_cast<double>(s) + ns / 1e9;
    return true;
}

// A view of bits stored one per byte, most significant first. It does not own them and does not
// check offsets, so Decode compares Size with the end of the last field before reading; the array
// behind it may hold bits of an earlier message past that size.
class Bits {
  public:
    Bits(const std::uint8_t *bits, std::size_t count) : bits_(bits), count_(count) {}
    std::uint32_t U(std::size_t start, std::size_t n) const {
        std::uint32_t v = 0;
        for (std::size_t i = start; i < start + n; ++i)
            v = (v << 1) | bits_[i];
        return v;
    }
    std::int32_t I(std::size_t start, std::size_t n) const {
        // Two's complement of n bits: when the top bit is set, 2^n is subtracted. With n = 4, 1111
        // is 15 and becomes 15 - 16 = -1. The shift needs n below 31; the widest field read here
        // has 28.
        const std::uint32_t v = U(start, n);
        return (v >> (n - 1)) != 0 ? static_cast<std::int32_t>(v) - (std::int32_t{1} << n)
                                   : static_cast<std::int32_t>(v);
    }
    // Six-bit text, trailing '@' and blanks removed.
    std::string Text(std::size_t start, std::size_t chars) const {
        std::string t;
        for (std::size_t k = 0; k < chars; ++k) {
            // Codes 0 to 31 stand for '@' to '_' and are moved up by 64, so 1 gives 'A'; codes 32
            // to 63 are already their own ASCII characters, so 48 gives '0'.
            const std::uint32_t c = U(start + 6 * k, 6);
            t += static_cast<char>(c < 32 ? c + 64 : c);
        }
        while (!t.empty() && (t.back() == '@' || t.back() == ' '))
            t.pop_back();
        return t;
    }
    std::size_t Size() const { return count_; }

  private:
    const std::uint8_t *bits_;
    std::size_t count_;
};

constexpr double MinutesScale = 600000.0; // 1/10000 minute

// Latitude and longitude fields of a position message; false when impossible.
bool ReadPosition(const Bits &b, std::size_t lonStart, std::size_t latStart, AisPosition &p) {
    // Raw values are signed counts of 1/600000 degree. One coordinate marked not available drops
    // the whole position but still returns true, so the message keeps its motion and static data.
    // Exactly 180 or 90 degrees is accepted.
    const std::int32_t lon = b.I(lonStart, 28), lat = b.I(latStart, 27);
    constexpr std::int32_t LonNotAvailable = 181 * 600000, LatNotAvailable = 91 * 600000;
    if (lon == LonNotAvailable || lat == LatNotAvailable) {
        p.HasPosition = false;
        return true;
    }
    if (std::abs(lon) > 180 * 600000 || std::abs(lat) > 90 * 600000)
        return false;
    p.HasPosition = true;
    p.Longitude = lon / MinutesScale;
    p.Latitude = lat / MinutesScale;
    return true;
}

void ReadMotion(const Bits &b, std::size_t sogStart, std::size_t cogStart, std::size_t hdgStart,
                std::size_t secondStart, AisPosition &p) {
    // The numbers are stored even when their marks say not available, so a reader has to look at
    // the Has flags first. A raw speed of 123 gives 12.3 knots.
    const std::uint32_t sog = b.U(sogStart, 10), cog = b.U(cogStart, 12), hdg = b.U(hdgStart, 9);
    p.HasSpeed = sog != 1023;
    p.SpeedKnots = sog / 10.0;
    p.HasCourse = cog < 3600;
    p.CourseDeg = cog / 10.0;
    p.HasHeading = hdg < 360;
    p.HeadingDeg = hdg;
    p.Second = static_cast<int>(b.U(secondStart, 6));
}

void ReadDimensions(const Bits &b, std::size_t start, AisStatic &s) {
    s.ToBow = static_cast<int>(b.U(start, 9));
    s.ToStern = static_cast<int>(b.U(start + 9, 9));
    s.ToPort = static_cast<int>(b.U(start + 18, 6));
    s.ToStarboard = static_cast<int>(b.U(start + 24, 6));
    // Each pair needs a positive sum, not two positive distances: an antenna right at the bow,
    // with 0 and 80, still gives a length of 80 m.
    s.HasDimensions = s.ToBow + s.ToStern > 0 && s.ToPort + s.ToStarboard > 0;
}

} // namespace

const char *AisRejectText(AisReject reason) {
    switch (reason) {
    case AisReject::NotAis:
        return "not an AIS sentence";
    case AisReject::Checksum:
        return "bad checksum";
    case AisReject::Format:
        return "malformed sentence";
    case AisReject::FillBits:
        return "wrong fill bits";
    case AisReject::Payload:
        return "bad payload character";
    case AisReject::Sequence:
        return "part out of sequence";
    case AisReject::Truncated:
        return "truncated message";
    case AisReject::Position:
        return "impossible position";
    case AisReject::OtherType:
        return "message type not used";
    case AisReject::Count:
        break;
    }
    return "";
}

// Counts the reason and marks the result in one step. Because the result comes in by value and
// goes out again, a receive time already read survives the rejection.
AisResult AisDecoder::Reject(AisResult result, AisReject reason) {
    ++rejected_[static_cast<int>(reason)];
    result.What = AisResult::Kind::Rejected;
    result.Reason = reason;
    return result;
}

AisResult AisDecoder::Feed(std::string_view line) {
    AisResult result;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.remove_suffix(1);
    // Tag blocks: \key:value,...*hh\ ; the c field is the receive time.
    std::size_t pos = 0;
    // Several tag blocks may stand one after another; a later c field replaces an earlier one. An
    // unclosed block makes the line malformed, since the start of the sentence can't be told.
    while (pos < line.size() && line[pos] == '\\') {
        const std::size_t end = line.find('\\', pos + 1);
        if (end == std::string_view::npos)
            return Reject(result, AisReject::Format);
        const std::string_view block = line.substr(pos + 1, end - pos - 1);
        const std::size_t star = block.find('*');
        const std::string_view fields = block.substr(0, star);
        std::size_t f = 0;
        while (f <= fields.size()) {
            std::size_t comma = fields.find(',', f);
            if (comma == std::string_view::npos)
                comma = fields.size();
            const std::string_view field = fields.substr(f, comma - f);
            long long c;
            if (field.size() > 2 && field.substr(0, 2) == "c:" &&
                ParseUnsigned(field.substr(2), c)) {
                // Seconds, or milliseconds when the number is too large for seconds.
                result.ReceiveTime = c > 100000000000LL ? c / 1000.0 : static_cast<double>(c);
                result.HasReceiveTime = true;
            }
            f = comma + 1;
        }
        pos = end + 1;
    }
    // The search begins after the tag blocks, so an exclamation mark inside one is not taken for
    // the start of the sentence.
    const std::size_t bang = line.find('!', pos);
    if (bang == std::string_view::npos)
        return Reject(result, AisReject::NotAis);
    // The tag block's time has precedence over a prefix. A prefix that is no time leaves the flag
    // false and the sentence is decoded all the same.
    if (!result.HasReceiveTime && bang > pos)
        result.HasReceiveTime = ParsePrefixTime(line.substr(pos, bang - pos), result.ReceiveTime);
    const std::string_view s = line.substr(bang);
    // Characters 1 and 2, the talker, may be anything; only the sentence type at 3 to 5 decides.
    if (s.size() < 6 || (s.substr(3, 3) != "VDM" && s.substr(3, 3) != "VDO"))
        return Reject(result, AisReject::NotAis);
    ++sentences_;
    // This also proves that the star exists, which the cut of the body below relies on.
    if (!ChecksumMatches(s))
        return Reject(result, AisReject::Checksum);

    // !xxVDM,count,number,sequence,channel,payload,fill*hh
    std::string_view field[7];
    std::size_t start = 0;
    int n = 0;
    const std::string_view body = s.substr(0, s.find('*'));
    for (; n < 7; ++n) {
        const std::size_t comma = body.find(',', start);
        field[n] = body.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                      : comma - start);
        if (comma == std::string_view::npos) {
            ++n;
            break;
        }
        start = comma + 1;
    }
    long long count, number, fill;
    if (n != 7 || !ParseUnsigned(field[1], count) || !ParseUnsigned(field[2], number) ||
        count < 1 || count > 5 || number < 1 || number > count || field[3].size() > 1 ||
        field[4].size() > 1)
        return Reject(result, AisReject::Format);
    // Fill bits are padding at the end of the whole message. On an earlier part they would lie
    // between the joined bits and shift every later field, so only the last part may have them.
    if (!ParseUnsigned(field[6], fill) || fill > 5 || (fill != 0 && number != count))
        return Reject(result, AisReject::FillBits);
    const std::string_view payload = field[5];
    // Together with the limit of five parts, this bound keeps the bit writes below inside the
    // assembly's fixed array.
    if (payload.size() > 82)
        return Reject(result, AisReject::Format);
    // Ensures that taking the fill bits off the bit count cannot go below zero, as an empty
    // payload with fill 2 would.
    if (static_cast<std::size_t>(fill) > 6 * payload.size())
        return Reject(result, AisReject::FillBits);

    const char sequence = field[3].empty() ? 0 : field[3][0];
    const char channel = field[4].empty() ? 0 : field[4][0];
    // Single sentences have a slot of their own, so one arriving between the parts of a longer
    // message leaves that message untouched.
    Assembly &a = assemblies_[static_cast<std::size_t>(
        count == 1 ? SinglePart : AssemblyIndex(channel, sequence))];
    if (number == 1) {
        // A first part while an earlier message of the same channel and id is incomplete:
        // that message lost a part and is counted so.
        if (a.PartsExpected != 0)
            ++rejected_[static_cast<int>(AisReject::Sequence)];
        a.PartsExpected = static_cast<int>(count);
        a.PartsSeen = 0;
        a.BitCount = 0;
    } else if (a.PartsExpected != count || a.PartsSeen + 1 != number) {
        // The open message is given up, not just this part: a repeated or skipped part makes the
        // remaining parts fail here too, until a new first part opens the slot.
        a.PartsExpected = 0;
        return Reject(result, AisReject::Sequence);
    }
    for (char c : payload) {
        // Valid characters give 0 to 39 ('0' to 'W') or 48 to 71 ('`' to 'w'). Taking 8 off the
        // upper range closes the gap: 'w' is 119 - 48 = 71, then 63.
        int v = static_cast<unsigned char>(c) - 48;
        if (v < 0 || v > 71 || (v > 39 && v < 48)) {
            a.PartsExpected = 0;
            return Reject(result, AisReject::Payload);
        }
        if (v > 40)
            v -= 8;
        for (int b = 5; b >= 0; --b)
            a.Bits[a.BitCount++] = static_cast<std::uint8_t>((v >> b) & 1);
    }
    ++a.PartsSeen;
    if (a.PartsSeen < a.PartsExpected)
        return result; // pending
    // The slot is closed before decoding, so the next first part is not counted as a loss. The
    // bits stay in place for Decode.
    a.PartsExpected = 0;
    a.BitCount -= static_cast<std::size_t>(fill);
    return Decode(result, a);
}

int AisDecoder::AssemblyIndex(char channel, char sequence) {
    const int c = channel == 0                       ? 0
                  : channel == 'A' || channel == '1' ? 1
                  : channel == 'B' || channel == '2' ? 2
                                                     : 3;
    const int s = sequence >= '0' && sequence <= '9' ? sequence - '0' + 1 : 0;
    // Channel B with id 3 gives 2 * 11 + 4 = 26. The largest index is 3 * 11 + 10 = 43, just below
    // the slot for single sentences.
    return c * SequenceIds + s;
}

// Each length check ends where the last field read ends, not at the full message length, so a
// message with a shortened tail is still used. For types 1 to 3 that is 137 + 6 = 143 bits, for
// type 5 it is 240 + 30 = 270.
AisResult AisDecoder::Decode(AisResult result, const Assembly &message) {
    const Bits b(message.Bits.data(), message.BitCount);
    if (b.Size() < 38)
        return Reject(result, AisReject::Truncated);
    const int type = static_cast<int>(b.U(0, 6));
    const std::uint32_t mmsi = b.U(8, 30);
    AisPosition &p = result.Position;
    AisStatic &st = result.Static;
    p.Type = st.Type = type;
    p.Mmsi = st.Mmsi = mmsi;
    switch (type) {
    case 1:
    case 2:
    case 3:
        if (b.Size() < 143)
            return Reject(result, AisReject::Truncated);
        if (!ReadPosition(b, 61, 89, p))
            return Reject(result, AisReject::Position);
        ReadMotion(b, 50, 116, 128, 137, p);
        result.What = AisResult::Kind::Position;
        return result;
    case 18:
    case 19:
        if (b.Size() < (type == 18 ? 139u : 301u))
            return Reject(result, AisReject::Truncated);
        if (!ReadPosition(b, 57, 85, p))
            return Reject(result, AisReject::Position);
        ReadMotion(b, 46, 112, 124, 133, p);
        if (type == 19) {
            st.Name = b.Text(143, 20);
            st.HasName = !st.Name.empty();
            st.ShipType = static_cast<int>(b.U(263, 8));
            st.HasShipType = st.ShipType != 0;
            ReadDimensions(b, 271, st);
            result.HasStatic = true;
        }
        result.What = AisResult::Kind::Position;
        return result;
    case 5:
        if (b.Size() < 270)
            return Reject(result, AisReject::Truncated);
        st.Name = b.Text(112, 20);
        st.HasName = !st.Name.empty();
        st.ShipType = static_cast<int>(b.U(232, 8));
        st.HasShipType = st.ShipType != 0;
        ReadDimensions(b, 240, st);
        result.What = AisResult::Kind::Static;
        result.HasStatic = true;
        return result;
    case 24: {
        if (b.Size() < 40)
            return Reject(result, AisReject::Truncated);
        // The name and the ship's type and dimensions come in separate messages, so each result
        // fills only half of the static data; the Has flags tell which half.
        const std::uint32_t part = b.U(38, 2);
        if (part == 0) {
            if (b.Size() < 160)
                return Reject(result, AisReject::Truncated);
            st.Name = b.Text(40, 20);
            st.HasName = !st.Name.empty();
        } else if (part == 1) {
            if (b.Size() < 162)
                return Reject(result, AisReject::Truncated);
            st.ShipType = static_cast<int>(b.U(40, 8));
            st.HasShipType = st.ShipType != 0;
            ReadDimensions(b, 132, st);
        } else {
            return Reject(result, AisReject::Format);
        }
        result.What = AisResult::Kind::Static;
        result.HasStatic = true;
        return result;
    }
    default:
        return Reject(result, AisReject::OtherType);
    }
}

} // namespace navorel
