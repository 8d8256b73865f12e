// A trial in each of the four layouts (heading from a compass or from two positions, UTM
// or latitude and longitude), read as the input checks count it and then record by record
// as a passage reads it, each record appended to the trial's track file. The passage must
// read exactly the records that the checks counted, and every track line must be whole.
//
// Input: one byte of layout (bit 0: two positions, bit 1: latitude and longitude), then
// the trial file and, with two positions, its port file, separated by byte 30.

#include "FuzzSupport.h"

#include "app/Options.h"
#include "io/ResultFiles.h"
#include "io/TrialFiles.h"
#include "state/Variables_graph.h"

#include <algorithm>
#include <fstream>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace navorel;
    using fuzz::Expect;
    if (size == 0)
        return 0;
    const bool twoPositions = (data[0] & 1) != 0;
    const bool latLon = (data[0] & 2) != 0;
    const auto parts = fuzz::SplitParts(data + 1, size - 1);

    fuzz::EnterScratchFolder();
    fuzz::WriteScratchFile("Trials/runS1.txt", parts[0]);
    if (parts.size() > 1)
        fuzz::WriteScratchFile("Trials/runP1.txt", parts[1]);
    else
        fuzz::RemoveScratchFile("Trials/runP1.txt");
    State.BaseDir = fuzz::ScratchFolder();
    RadioGroup1Click(1); // makes Results
    RadioGroup2Click(twoPositions ? 0 : 1);
    RadioGroup3Click(latLon ? 1 : 0);
    const std::string trial = fuzz::ScratchFolder() + "/Trials/runS1.txt";

    const TrialScan scan = ScanTrial(trial);
    Expect(scan.Opened, "the trial file did not open");
    Expect(scan.PortOpened == (!twoPositions || parts.size() > 1), "the port file is misjudged");
    Expect(!scan.TrackIsTrialFile && !scan.TrackIsPortFile, "a track file taken for a trial");
    const bool accepted = scan.Records <= static_cast<long long>(MaxRecords) &&
                          (!twoPositions || (scan.PortOpened && scan.PortRecords >= scan.Records));

    const std::string track = TrackFileName(trial);
    CreateResultFile(track, std::string(TrackFileHeader) + "\r\n");
    OpenTrial(trial);
    long long records = 0;
    fuzz::Checked([&] {
        while (records < static_cast<long long>(MaxRecords) && !EndOfTrial() && ReadTrackRecord()) {
            AppendTrackLine(trial);
            ++records;
        }
    });
    CloseTrial();
    if (!accepted)
        return 0;
    Expect(records == scan.Records, "the passage read other records than the checks counted");

    std::ifstream in(track, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string lines = text.str();
    Expect(std::count(lines.begin(), lines.end(), '\n') == records + 1,
           "the track file does not hold one line per record");
    std::size_t start = lines.find('\n') + 1;
    for (long long r = 0; r < records; ++r) {
        const std::size_t end = lines.find('\n', start);
        const std::string line = lines.substr(start, end - start);
        Expect(line.size() >= 8 && line.back() == '\r' &&
                   std::count(line.begin(), line.end(), ' ') == 3,
               "a track line is not four numbers and a line end");
        start = end + 1;
    }
    return 0;
}
