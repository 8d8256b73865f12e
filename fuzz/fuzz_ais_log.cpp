// An AIS log of arbitrary lines through the decoder and the passage extraction, as the
// importer streams it: nothing may read outside the assembled bits, a decoded position
// lies on the globe, and every passage taken has its time steps at the fixed step, at
// most a trial's records, and finite grid positions and headings in [0, 360).

#include "FuzzSupport.h"

#include "import/AisCommand.h"
#include "import/AisDecoder.h"
#include "import/AisPassages.h"
#include "state/Variables_graph.h"

#include <cmath>
#include <string>

namespace {

using navorel::fuzz::Expect;

const navorel::AisPassageOptions &Options() {
    static const navorel::AisPassageOptions options = [] {
        navorel::AisPassageOptions o;
        navorel::AisGateText gate;
        gate.Gate = "48.37,-123.42,48.39,-123.38"; // across the position of the common examples
        std::string error;
        navorel::ResolveAisGates(gate, o, error);
        o.BeforeSeconds = o.AfterSeconds = 60;
        o.StepSeconds = 0.5;
        return o;
    }();
    return options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    navorel::AisDecoder decoder;
    navorel::AisPassageFinder finder(Options());
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const navorel::AisResult r = decoder.Feed(text.substr(start, end - start));
        if (r.What == navorel::AisResult::Kind::Position) {
            const navorel::AisPosition &p = r.Position;
            if (p.HasPosition)
                Expect(std::fabs(p.Latitude) <= 90 && std::fabs(p.Longitude) <= 180,
                       "a decoded position lies on the globe");
            if (r.HasReceiveTime && std::isfinite(r.ReceiveTime))
                finder.AddPosition(r.ReceiveTime, p);
        }
        if (r.HasStatic)
            finder.AddStatic(r.Static);
        start = end + 1;
    }
    finder.Finish();
    for (const navorel::AisPassage &p : finder.Passages()) {
        if (!p.Left.empty())
            continue;
        Expect(p.Records.size() >= 2 && p.Records.size() <= navorel::MaxRecords,
               "a passage has two to 4000 time steps");
        for (std::size_t k = 0; k < p.Records.size(); ++k) {
            const navorel::ImportedRecord &rec = p.Records[k];
            Expect(rec.Time == static_cast<double>(k) * Options().StepSeconds,
                   "time steps at the fixed step");
            Expect(std::isfinite(static_cast<double>(rec.Easting)) &&
                       std::isfinite(static_cast<double>(rec.Northing)),
                   "finite grid positions");
            Expect(rec.Heading >= 0 && rec.Heading < 360, "headings in [0, 360)");
        }
    }
    return 0;
}
