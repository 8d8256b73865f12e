#pragma once
// AIS sentences built field by field for the tests: a payload of the message's fields,
// armoured into six-bit characters and closed with its checksum.

#include <cstdio>
#include <string>
#include <vector>

namespace navorel::testing {

// A payload built field by field, armoured into six-bit characters, with its checksum.
class Payload {
  public:
    // The value's low bits, most significant first; a field wider than 64 bits has zeros
    // above the value.
    Payload &Put(long long value, int bits) {
        for (int b = bits - 1; b >= 0; --b)
            bits_.push_back(
                b >= 64 ? 0 : static_cast<int>((static_cast<unsigned long long>(value) >> b) & 1));
        return *this;
    }
    Payload &Text(const std::string &text, int chars) {
        for (int i = 0; i < chars; ++i) {
            const int c =
                i < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(i)] : '@';
            Put(c >= 64 ? c - 64 : c, 6);
        }
        return *this;
    }
    // The whole sentence; fill bits pad the payload to whole characters.
    std::string Sentence(const char *channel = "A") const {
        std::vector<int> bits = bits_;
        const int fill = static_cast<int>((6 - bits.size() % 6) % 6);
        bits.resize(bits.size() + static_cast<std::size_t>(fill), 0);
        std::string armoured;
        for (std::size_t i = 0; i < bits.size(); i += 6) {
            int v = 0;
            for (std::size_t k = 0; k < 6; ++k)
                v = v * 2 + bits[i + k];
            armoured += static_cast<char>(v < 40 ? v + 48 : v + 56);
        }
        return WithChecksum("!AIVDM,1,1,," + std::string(channel) + "," + armoured + "," +
                            std::to_string(fill));
    }
    // The sentences of a message cut into parts of at most 60 characters, under a
    // sequential id, with a receive-time prefix on each.
    std::vector<std::string> Parts(const std::string &prefix, const char *id,
                                   const char *channel) const {
        std::vector<int> bits = bits_;
        const int fill = static_cast<int>((6 - bits.size() % 6) % 6);
        bits.resize(bits.size() + static_cast<std::size_t>(fill), 0);
        std::string armoured;
        for (std::size_t i = 0; i < bits.size(); i += 6) {
            int v = 0;
            for (std::size_t k = 0; k < 6; ++k)
                v = v * 2 + bits[i + k];
            armoured += static_cast<char>(v < 40 ? v + 48 : v + 56);
        }
        const std::size_t count = (armoured.size() + 59) / 60;
        std::vector<std::string> parts;
        for (std::size_t n = 0; n < count; ++n)
            parts.push_back(
                prefix +
                WithChecksum("!AIVDM," + std::to_string(count) + "," + std::to_string(n + 1) + "," +
                             id + "," + channel + "," + armoured.substr(60 * n, 60) + "," +
                             (n + 1 == count ? std::to_string(fill) : std::string("0"))));
        return parts;
    }
    static std::string WithChecksum(const std::string &body) {
        unsigned sum = 0;
        for (std::size_t i = 1; i < body.size(); ++i)
            sum ^= static_cast<unsigned char>(body[i]);
        char tail[8];
        std::snprintf(tail, sizeof tail, "*%02X", sum);
        return body + tail;
    }

  private:
    std::vector<int> bits_;
};

// A class A position report (type 1): degrees, knots, degrees; a heading of 511 and a
// course of 360 are "not available".
inline Payload ClassAPosition(long long mmsi, double lat, double lon, double sogKnots,
                              double cogDeg, int headingDeg) {
    Payload p;
    p.Put(1, 6).Put(0, 2).Put(mmsi, 30).Put(0, 4).Put(0, 8);
    p.Put(static_cast<long long>(sogKnots * 10 + 0.5), 10).Put(1, 1);
    p.Put(static_cast<long long>(lon * 600000 + (lon < 0 ? -0.5 : 0.5)), 28);
    p.Put(static_cast<long long>(lat * 600000 + (lat < 0 ? -0.5 : 0.5)), 27);
    p.Put(static_cast<long long>(cogDeg * 10 + 0.5), 12).Put(headingDeg, 9).Put(0, 6);
    p.Put(0, 25);
    return p;
}

// A class B position report (type 18).
inline Payload ClassBPosition(long long mmsi, double lat, double lon, double sogKnots,
                              double cogDeg, int headingDeg) {
    Payload p;
    p.Put(18, 6).Put(0, 2).Put(mmsi, 30).Put(0, 8);
    p.Put(static_cast<long long>(sogKnots * 10 + 0.5), 10).Put(1, 1);
    p.Put(static_cast<long long>(lon * 600000 + (lon < 0 ? -0.5 : 0.5)), 28);
    p.Put(static_cast<long long>(lat * 600000 + (lat < 0 ? -0.5 : 0.5)), 27);
    p.Put(static_cast<long long>(cogDeg * 10 + 0.5), 12).Put(headingDeg, 9).Put(0, 6);
    p.Put(0, 35);
    return p;
}

// Static and voyage data (type 5): name, ship type, the antenna's distances to bow,
// stern, port and starboard.
inline Payload StaticAndVoyage(long long mmsi, const std::string &name, int type, int a, int b,
                               int c, int d) {
    Payload p;
    p.Put(5, 6).Put(0, 2).Put(mmsi, 30).Put(0, 2).Put(0, 30).Text("CALL", 7).Text(name, 20);
    p.Put(type, 8).Put(a, 9).Put(b, 9).Put(c, 6).Put(d, 6).Put(1, 4).Put(0, 28);
    p.Text("HAMBURG", 20).Put(0, 2);
    return p;
}

// Static data report (type 24), part A (the name) and part B (type and dimensions).
inline Payload StaticPartA(long long mmsi, const std::string &name) {
    Payload p;
    p.Put(24, 6).Put(0, 2).Put(mmsi, 30).Put(0, 2).Text(name, 20);
    return p;
}
inline Payload StaticPartB(long long mmsi, int type, int a, int b, int c, int d) {
    Payload p;
    p.Put(24, 6).Put(0, 2).Put(mmsi, 30).Put(1, 2).Put(type, 8).Put(0, 42).Text("CALL", 7);
    p.Put(a, 9).Put(b, 9).Put(c, 6).Put(d, 6).Put(0, 6);
    return p;
}

} // namespace navorel::testing
