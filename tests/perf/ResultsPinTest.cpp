// The Results files of whole runs, pinned by their SHA-256 digests: the mid-size benchmark
// study, and a small study under every combination of the four options. The digests were
// taken from the one-pass-per-axis run that reads every trial and places every contour once
// per axis and reopens a file for every line; a faster run must write the same bytes.

#include "PerfStudy.h"
#include "Sha256.h"
#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "area/PassageSweep.h"
#include "state/RunError.h"
#include "state/Threads.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace navorel {
namespace {

using testing::Sha256Hex;
using testing::StudyFolder;
using testing::TestHost;

// The pins below are no better than Sha256Hex, so its own answers are checked here against
// published ones; when this test fails too, a pin mismatch says nothing about the result files.
TEST(Sha256, KnownDigests) {
    // FIPS 180-4 examples, and a message that needs a second padding block.
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes, the 0x80 marker and the 8-byte length come to 65, one more than a 64-byte
    // block holds, so the padding spills over.
    EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

// The choices of one run, true meaning yes. The tables below fill it by position and all four
// fields are bool, so reordering them would still compile and silently change what each row runs.
struct Options {
    bool extraFiles, compass, latLon, collision;
};

// Runs a generated study through START and returns the digest of every Results file. The
// station files of one axis (thousands of them) are pinned together, by the digest of their
// names and digests in name order.
std::map<std::string, std::string> RunDigests(perfstudy::StudyShape shape, Options options) {
    // The shape is a copy, so setting the heading source and the coordinates here leaves the
    // caller's shape as it was. Without the compass, headings need the trials written with two
    // positions.
    shape.twoPositions = !options.compass;
    shape.latLon = options.latLon;
    StudyFolder study;
    perfstudy::WrittenStudy written;
    std::string message;
    // A fatal ASSERT needs a function that returns void, so a failed write is recorded here and
    // the run goes on.
    EXPECT_TRUE(perfstudy::WriteStudy(study.Path(), shape, written, message)) << message;

    TestHost host;
    // The host takes choice indices that do not all run the same way: 0 is yes for Extra and
    // Collision, while 1 picks compass and latitude/longitude. So {true, true, false, true}
    // becomes Extra 0, Heading 1, Coordinates 0, Collision 0.
    host.Extra = options.extraFiles ? 0 : 1;
    host.Heading = options.compass ? 1 : 0;
    host.Coordinates = options.latLon ? 1 : 0;
    host.Collision = options.collision ? 0 : 1;
    host.Ship = {true, {study / written.shipFile}};
    host.Trials = {true, {}};
    for (const std::string &trial : written.trialFiles)
        host.Trials.Files.push_back(study / trial);
    // State is global and outlives each call, so the trial count of the previous run is cleared
    // before the next study is loaded.
    State.TrialCount = 0;
    study.Enter();
    // Catching RunError lets control reach Leave and the digests below, so a run that ends early
    // is reported together with what it had written.
    try {
        StartClick(host);
    } catch (const RunError &e) {
        ADD_FAILURE() << "run ended with: " << e.what();
    }
    study.Leave();

    std::map<std::string, std::string> digests;
    std::map<std::string, std::string> stationGroups;
    for (const auto &[name, content] : study.Results()) {
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        // pasy.txt is kept out because it would otherwise be hidden in a group of its own,
        // "pasy.*".
        if (name.rfind("pasy", 0) == 0 && name != "pasy.txt") {
            // Everything up to and including the first dot names the group: for a name starting
            // "pasy   1." the dot is at index 8, nine characters are kept and the key is "pasy
            // 1.*".
            const std::string group = name.substr(0, name.find('.') + 1) + "*";
            // Both name and digest go into the list, so a station file that is renamed, missing,
            // added or altered changes the digest of its group.
            stationGroups[group] += name + ' ' + Sha256Hex(content) + '\n';
        } else {
            digests[name] = Sha256Hex(content);
        }
    }
    // Each group adds a single entry, so the size of the returned map counts groups and not the
    // station files in them.
    for (const auto &[group, list] : stationGroups)
        digests[group] = Sha256Hex(list);
    return digests;
}

// All digests as one, for the option combinations.
std::string Manifest(const std::map<std::string, std::string> &digests) {
    // The map iterates in key order, so equal sets of digests give the same list and the same
    // manifest, whatever order they were inserted in.
    std::string list;
    for (const auto &[name, digest] : digests)
        list += name + ' ' + digest + '\n';
    return Sha256Hex(list);
}

// Gives each entry the form of a row in the expected table below, so the text of a failed
// comparison can be set against that table line by line.
std::string Printed(const std::map<std::string, std::string> &digests) {
    std::string text;
    for (const auto &[name, digest] : digests)
        text += "        {\"" + name + "\", \"" + digest + "\"},\n";
    return text;
}

TEST(ResultsPin, MidSizeStudyWithExtraFilesAndCollision) {
    const std::map<std::string, std::string> expected = {
        {"Run01.txt", "b3dad2b361796ec5df60505517a8dd788a1948eb53fa0c7b5d0bcc68d2e6754d"},
        {"Run02.txt", "d669fb6f9ed75df9a3c579f9f8726302817d05eef678e7a7f151da19f9af3cfe"},
        {"Run03.txt", "83bf2def4cd7bd1dd913f946b288f1299395635cfeb3cdcb6935844be8fc5441"},
        {"Run04.txt", "84926b12463771847b4df7324b116894ab90ca6e93a5af891f149ccb321a4e98"},
        {"Run05.txt", "ae982fbe5f7d01b95916d5e5f33a21e3906a5cb8825e80bafb231a496c09edf4"},
        {"Run06.txt", "f5a2c75b39be203ddbcc474870af5267945c2d96a1590c4aadf870484f1f7153"},
        {"Run07.txt", "38756e3315ac2b1e910780c1412e28e5ef4037c23044abe4b134fbbd8b3e6496"},
        {"Run08.txt", "279706d5785f2911204590b4139a8000197ae25a2439e0381755baf7d09e1af8"},
        {"l_s.txt", "31642b87a5b6dda35f1fd402765f7d7d23e6a01f39641ef1ea66f25fd5926be2"},
        {"nazwy.txt", "69abc42d04158b613967314fba01fc7b502f5297c8e02a41cb9eda6150434399"},
        {"p.c   1.txt", "e5f552e04f791d0dff2753f82878ac7050c4b2167a7e063e7f45ee66c619798f"},
        {"p.c   2.txt", "7c4800759b788246d24282a80a58ecf8cc0289cd814e4d9a4b217eb167d59ee0"},
        {"p.c   3.txt", "8a41a525dea1d23d0edf4de7156478d27aca533e62e4d47ed78a09df3365727b"},
        {"p.c.txt", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"passage  1.txt", "fa4b35f632213663d4bad61c41b066618f6eb8858f338ea339c655ea61968d9c"},
        {"passage  2.txt", "8bf4cc3111f603cb7775554612e34fc1a9fdd7f0256993a5a09354cbc1e8fee2"},
        {"passage  3.txt", "cb648d4a9eab247c5b48ac965ee55d35569db4dd0fea6aa5ec2b33ad01c3756e"},
        {"passage  4.txt", "5903af1ad019716760308e522be848020c94583f38362680dac6d65a7b94704e"},
        {"passage  5.txt", "add43f70c063fdf8f6b5a7fb5d1fdceed72630682185e842ce3ddcaaa913bfda"},
        {"passage  6.txt", "dc843eeaf8b802151688216bb1255b2ced4376ce83d49e0d1fe4a560c88ef7d5"},
        {"passage  7.txt", "286734d43c4dc50c328268de6f199251634e1a2ebd17416d820164d4fe539cc5"},
        {"passage  8.txt", "3c0a914eda418f3bac49117771c238bddc83f3d0281df715320c1580d9391dd9"},
        {"pasy   1.*", "226e946dd45fbde934034ed36fe49a54caeb7531f95f91c815a1edc4a0e49e90"},
        {"pasy   2.*", "3a5c04a1aa04f6afbd418cf26e7e1fe177314aac16bc60b363efb7ff2bf4e255"},
        {"pasy   3.*", "10fa0f431b2b9027555e4c79eb6cd9dd74559d4f668def98cc4894d717ef9dd0"},
        {"pasy.txt", "63f40a478a6fd08157af6abfaee5446daf08259ad7847c74a3aa06700cebfd8f"},
        {"wod_zag.txt", "64e6662e8259eb182edae66949cb10f9382f0fcb60c71e51b144e66db854e0b2"},
    };
    // Comparing whole maps catches a missing or an additional file as well as a changed one, and
    // failures can be traced to single names, which the manifests of the next test cannot do.
    const auto digests = RunDigests(perfstudy::MidSizeShape(), {true, true, false, true});
    EXPECT_EQ(digests, expected) << Printed(digests);
}

// One row of the option table. files is the number of entries RunDigests returns, with each
// station group counted once, and manifest is the digest over all of them.
struct Combination {
    const char *name;
    Options options;
    std::size_t files;
    const char *manifest;
};

// Sixteen combinations run at three thread settings, 48 runs in all. Each row has one manifest for
// every setting, so output that depended on the number or timing of threads would fail.
TEST(ResultsPin, SmallStudyUnderEveryOptionCombination) {
    // The counts follow the options: leaving out collision takes away four entries and leaving out
    // the extra files two, hence 15, 11, 13 and 9.
    const std::vector<Combination> combinations = {
        {"extra yes, compass, utm, collision yes",
         {true, true, false, true},
         15,
         "572ade7d7074717dea2eaa3a9f8bf7e28b8d987720e4eb2b41f5dc71f88bb0c2"},
        {"extra yes, compass, utm, collision no",
         {true, true, false, false},
         11,
         "4a1f9ddd9bf4874d6bbb499702960a489d90a4c9201c5dc098f1394712c35b15"},
        {"extra yes, compass, latlon, collision yes",
         {true, true, true, true},
         15,
         "8e638e14632215704008518084d55cdad5276a5f2c9a468e58729f4ca57c3906"},
        {"extra yes, compass, latlon, collision no",
         {true, true, true, false},
         11,
         "e4ab43b217987ee53ab0995bcc6ca02e56fcf1bf7259ac4fdf11dfe519fab89a"},
        {"extra yes, positions, utm, collision yes",
         {true, false, false, true},
         15,
         "db3b68567f347a774c4c0ccf5ccdafeb07b2d0a06c4fb1750ecf577253c4229c"},
        {"extra yes, positions, utm, collision no",
         {true, false, false, false},
         11,
         "fa28ab16b2e9ea55d8a2dde7d6342be78c026a9cedc6ca2ba0c5de61532fa634"},
        {"extra yes, positions, latlon, collision yes",
         {true, false, true, true},
         15,
         "a159f8492cdfa99f2cdf26df6f83be787125eb5c71c66e3c291b1a766ec389c1"},
        {"extra yes, positions, latlon, collision no",
         {true, false, true, false},
         11,
         "44f3516e68b09aa59f8f652c8f2149763de2ac40f127c1b06abaf135554fedd8"},
        {"extra no, compass, utm, collision yes",
         {false, true, false, true},
         13,
         "d8b667ee88d5d3d91a7186b15ca4336ce9ff3e2b7324902a6d57bcaf20dc16f8"},
        {"extra no, compass, utm, collision no",
         {false, true, false, false},
         9,
         "d550a950b962a2f0eaf9153dae0fd3a632094d1a8615976306d038bf5cd9793e"},
        {"extra no, compass, latlon, collision yes",
         {false, true, true, true},
         13,
         "98fce2691387485093d2bee14813fd4ed287573afe6c54716ad1eba5be19b906"},
        {"extra no, compass, latlon, collision no",
         {false, true, true, false},
         9,
         "18b3e18c0a7cebc7f96261f721c304a1ea3d05e499aaae7ea49602d3860efd8c"},
        {"extra no, positions, utm, collision yes",
         {false, false, false, true},
         13,
         "05128f8b3c4b29a3e1da78bf0f4eece95364285cdd2e1ae69aad8d243587d596"},
        {"extra no, positions, utm, collision no",
         {false, false, false, false},
         9,
         "2c7af30c97b0a8ba6a973609ca3491950c4564814c8d9b362224c735591fe295"},
        {"extra no, positions, latlon, collision yes",
         {false, false, true, true},
         13,
         "51f4fecb406dd918402e15b55d3ea85d29ed66bdfd548f12adc0afba10abc051"},
        {"extra no, positions, latlon, collision no",
         {false, false, true, false},
         9,
         "0df1dbabddb9e71887b7df84c7a0a40095f1b6f54f3bf9c3fe829d392c2d3c3e"},
    };
    // The passages are processed on one thread, on three, and on one per processor.
    for (int threads : {1, 3, 0}) {
        SetPassageThreads(threads);
        for (const Combination &c : combinations) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            const auto digests = RunDigests(perfstudy::SmallShape(), c.options);
            EXPECT_EQ(digests.size(), c.files);
            // The manifest alone shows only that something differs, so the separate digests are
            // printed for comparison with those of a run that passes.
            EXPECT_EQ(Manifest(digests), c.manifest) << Printed(digests);
        }
    }
    // The thread setting outlasts this test, so it is put back to one per processor whatever value
    // the loop ended on.
    SetPassageThreads(0);
}

} // namespace
} // namespace navorel
