// navorel-batch keeps what was saved: one run at a time per result folder, and outputs
// that a full disk cuts short are never put in place of the earlier ones.

#include "BatchProcess.h"
#include "StudyFolder.h"

#include "publish/ResultsManifest.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace navorel {
namespace {

using testing::StudyFolder;
namespace fs = std::filesystem;

// Four passages of 1500 records along an axis of 300 stations, with the extra files: a
// run long enough for a second one to start while it writes.
void WriteStudy(StudyFolder &study) {
    study.Write("viewer_Rirar10.cfg", "Lock study\r\n\r\n\r\n\r\n0 3000 0\r\n\r\n\r\n\r\n1\r\n\r\n"
                                      "0 3000 0 0 10\r\n\r\n\r\n\r\n\r\n\r\n0\r\n");
    study.Write("ship.txt",
                "ship\r\nx y\r\n-12 -3\r\n10 -3\r\n14 0\r\n10 3\r\n-12 3\r\n-12 -3\r\n");
    for (int t = 1; t <= 4; ++t) {
        std::string text = "Time Heading Easting Northing\r\n";
        for (int i = 0; i < 1500; ++i)
            text += std::to_string(i) + " 90 " + std::to_string(2 * i) + " " +
                    std::to_string(t - 2.5 + 0.001 * i) + "\r\n";
        study.Write("Trials/run" + std::to_string(t) + ".txt", text);
    }
}

const std::string Arguments = "--quiet --ship ship.txt --coordinates utm --extra-files yes "
                              "Trials/run1.txt Trials/run2.txt Trials/run3.txt Trials/run4.txt";

std::map<std::string, std::string> CleanRun() {
    StudyFolder clean;
    WriteStudy(clean);
    clean.Enter();
    const testing::BatchOutcome outcome = testing::RunBatch(Arguments);
    clean.Leave();
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    return clean.Results();
}

// A run that finds the result folder locked is refused at once, naming the process that
// holds it, and writes nothing; with --wait it runs once the lock is free.
TEST(OneRunAtATime, ASecondRunIsRefusedOrWaits) {
    const auto expected = CleanRun();
    ASSERT_GE(expected.size(), 300u);
    StudyFolder study;
    WriteStudy(study);
    fs::create_directory(study / "Results");
    const int held = ::open((study / "Results").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    study.Enter();
    const testing::BatchOutcome refused = testing::RunBatch(Arguments);
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_EQ(refused.output, "navorel-batch: another run is writing " + study.Path() +
                                  "/Results (process " + std::to_string(::getpid()) +
                                  "); start again when it has ended, or add --wait.\n");
    EXPECT_TRUE(fs::is_empty(study / "Results"));

    auto waiting =
        std::async(std::launch::async, [] { return testing::RunBatch("--wait " + Arguments); });
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    EXPECT_TRUE(fs::is_empty(study / "Results"));
    ::flock(held, LOCK_UN);
    ::close(held);
    const testing::BatchOutcome waited = waiting.get();
    study.Leave();
    EXPECT_EQ(waited.status, 0) << waited.output;
    EXPECT_EQ(study.Results(), expected);
}

// Two runs started together on one study: one of them is refused (or, should the first
// have ended before the second began, both run), and Results is that of one clean run.
TEST(OneRunAtATime, TwoRunsStartedTogether) {
    const auto expected = CleanRun();
    int refusals = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        StudyFolder study;
        WriteStudy(study);
        study.Enter();
        auto first = std::async(std::launch::async, [] { return testing::RunBatch(Arguments); });
        auto second = std::async(std::launch::async, [] { return testing::RunBatch(Arguments); });
        const testing::BatchOutcome a = first.get(), b = second.get();
        study.Leave();
        for (const testing::BatchOutcome *o : {&a, &b})
            EXPECT_TRUE(
                o->status == 0 ||
                (o->status == 1 && o->output.find("another run is writing") != std::string::npos))
                << o->output;
        EXPECT_TRUE(a.status == 0 || b.status == 0) << a.output << b.output;
        refusals += (a.status == 1) + (b.status == 1);
        EXPECT_EQ(study.Results(), expected) << "attempt " << attempt;
    }
    // Started together, the runs overlap: at least one of the three pairs met the lock.
    EXPECT_GE(refusals, 1);
}

// A small file system in memory, filled up but for its earlier files; skipped where the
// test may not mount one.
class FullDisk {
  public:
    explicit FullDisk(const std::string &path) : path_(path) {
        fs::create_directories(path);
        mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, "size=2m") == 0;
    }
    ~FullDisk() {
        if (mounted_)
            ::umount(path_.c_str());
    }
    bool Mounted() const { return mounted_; }
    // Fills what space is left.
    void Fill() const {
        std::ofstream filler(path_ + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }
    void Empty() const { fs::remove(path_ + "/filler"); }

  private:
    std::string path_;
    bool mounted_ = false;
};

// On a real full disk each output of the batch runner fails with the system's reason and
// status 1, the earlier file stays as it was, and no temporary is left beside it.
TEST(WholeOutputs, AFullDiskLeavesEveryEarlierOutputWhole) {
    StudyFolder study;
    WriteStudy(study);
    const FullDisk disk(study / "disk");
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    study.Enter();
    const struct {
        const char *option, *name;
    } outputs[] = {{"--plot", "disk/p.png"},
                   {"--plot", "disk/p.svg"},
                   {"--plot", "disk/p.pdf"},
                   {"--report", "disk/r.pdf"},
                   {"--utm-zone 33N --gis", "disk/g.gpkg"},
                   {"--utm-zone 33N --gis", "disk/g.geojson"}};
    for (const auto &o : outputs) {
        const std::string output = std::string(o.option) + " " + o.name, name = o.name;
        study.Write(name, "earlier");
        disk.Fill();
        const testing::BatchOutcome outcome = testing::RunBatch(output + " " + Arguments);
        EXPECT_EQ(outcome.status, 1) << output << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(name + ": No space left on device"), std::string::npos)
            << output << "\n"
            << outcome.output;
        EXPECT_EQ(study.Read(name), "earlier") << output;
        // The earlier file and the filler only.
        int entries = 0;
        for ([[maybe_unused]] const auto &e : fs::directory_iterator(study / "disk"))
            ++entries;
        EXPECT_EQ(entries, 2) << output;
        EXPECT_TRUE(study.Exists("Results/pasy.txt"));
        disk.Empty();
        fs::remove(study / name);
    }
    study.Leave();
}

// Outputs that would be written over an input or over another output are refused before
// anything is written, naming both; special files where an output goes are refused, never
// opened; a link where an output goes is replaced, its target left alone.
TEST(WholeOutputs, NoOutputOverAnInputOrAnotherOutput) {
    const std::string trials = " Trials/run1.txt Trials/run2.txt";
    const struct {
        const char *name;
        const char *arguments; // after --quiet --coordinates utm
        const char *refusal;   // in the message; nullptr for a run that completes
        const char *kept;      // a file that must keep its bytes
    } cases[] = {
        {"picture over the ship file", "--ship ship.png --plot ship.png",
         "/ship.png: this run writes its output there, over the ship file", "ship.png"},
        {"report's manifest over a trial", "--ship ship.txt --report Trials/t.pdf Trials/t.json",
         "/Trials/t.json: this run writes its output there, over trial 1", "Trials/t.json"},
        {"GIS file over a trial",
         "--ship ship.txt --utm-zone 33N --gis Trials/g.geojson "
         "Trials/g.geojson",
         "/Trials/g.geojson: this run writes its output there, over trial 1", "Trials/g.geojson"},
        {"ship file kept in Results under a result name", "--ship Results/pasy.txt",
         "/Results/pasy.txt: this run writes its output there, over the ship file",
         "Results/pasy.txt"},
        {"picture and report of one name", "--ship ship.txt --plot x.pdf --report x.pdf",
         "/x.pdf: would be written over ", nullptr},
        {"FIFO where a result file goes", "--ship ship.txt",
         "/Results/pasy.txt: a FIFO stands where this run writes a file", nullptr},
        {"folder where the picture goes", "--ship ship.txt --plot folder.png",
         "/folder.png: a folder stands where this run writes a file", nullptr},
        {"link from Results to a file outside", "--ship ship.txt", nullptr, "outside.txt"},
        {"report named by a link to a device", "--ship ship.txt --report device.pdf", nullptr,
         nullptr},
    };
    for (const auto &c : cases) {
        StudyFolder study;
        WriteStudy(study);
        study.Write("ship.png", study.Read("ship.txt"));
        study.Write("Results/pasy.txt", study.Read("ship.txt"));
        study.Write("Trials/t.json", study.Read("Trials/run1.txt"));
        study.Write("Trials/g.geojson", study.Read("Trials/run1.txt"));
        study.Write("outside.txt", "kept");
        const std::string name = c.name;
        if (name.rfind("FIFO", 0) == 0) {
            fs::remove(study / "Results/pasy.txt");
            ASSERT_EQ(::mkfifo((study / "Results/pasy.txt").c_str(), 0600), 0);
        } else if (name.rfind("link", 0) == 0) {
            fs::remove(study / "Results/pasy.txt");
            fs::create_symlink(study / "outside.txt", study / "Results/pasy.txt");
        } else if (name.rfind("folder", 0) == 0) {
            fs::create_directory(study / "folder.png");
        } else if (name.rfind("report named", 0) == 0) {
            fs::create_symlink("/dev/null", study / "device.pdf");
        }
        const std::string kept = c.kept == nullptr ? std::string() : study.Read(c.kept);
        study.Enter();
        const std::string arguments = std::string("--quiet --coordinates utm ") + c.arguments;
        const bool ownTrials = name.find("over a trial") != std::string::npos;
        const testing::BatchOutcome outcome =
            testing::RunBatch(arguments + (ownTrials ? "" : trials), "timeout 20 " NAVOREL_BATCH);
        study.Leave();
        if (c.refusal != nullptr) {
            EXPECT_EQ(outcome.status, 1) << c.name << "\n" << outcome.output;
            EXPECT_NE(outcome.output.find(study.Path() + c.refusal), std::string::npos)
                << c.name << "\n"
                << outcome.output;
            EXPECT_FALSE(study.Exists("Results/nazwy.txt")) << c.name;
        } else {
            EXPECT_EQ(outcome.status, 0) << c.name << "\n" << outcome.output;
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(study / "Results/pasy.txt")))
                << c.name;
        }
        if (c.kept != nullptr) {
            EXPECT_EQ(study.Read(c.kept), kept) << c.name;
        }
    }
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Inputs that are no input files of this program are refused at once, naming the file and
// what is wrong, before anything is read whole or written; none is waited on (a run that
// waits is ended after 20 s, and fails its case). How long a refusal takes is measured by
// bench/RefusalBench.cpp.
TEST(HostileInputs, AreRefusedAtOnceNamingTheFile) {
    const struct {
        const char *name;
        const char *arguments; // after --quiet --coordinates utm
        const char *refusal;
    } cases[] = {
        {"endless device as ship", "--ship /dev/zero Trials/run1.txt",
         "/dev/zero: not a regular file (a FIFO or a device) (the ship file)"},
        {"random device as trial", "--ship ship.txt /dev/urandom",
         "/dev/urandom: the trial file cannot be opened: not a regular file"},
        {"FIFO as trial", "--ship ship.txt Trials/fifo.txt",
         "/Trials/fifo.txt: the trial file cannot be opened: not a regular file"},
        {"FIFO as ship", "--ship fifo Trials/run1.txt", "/fifo: not a regular file"},
        {"trial larger than any trial can be", "--ship ship.txt Trials/huge.txt",
         "/Trials/huge.txt: the trial file cannot be opened: 67108865 bytes, more than the 64 "
         "MiB that any input of the capacities can need"},
        {"ship file of one huge line", "--ship line.txt Trials/run1.txt",
         "/line.txt: line 2 is longer than 1 MiB: no input of this program has such lines"},
        {"folder as ship", "--ship Trials Trials/run1.txt", "/Trials: a folder, not a file"},
    };
    StudyFolder study;
    WriteStudy(study);
    ASSERT_EQ(::mkfifo((study / "Trials/fifo.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((study / "fifo").c_str(), 0600), 0);
    {
        // Sparse: it takes no room on the disk.
        std::ofstream huge(study / "Trials/huge.txt");
    }
    fs::resize_file(study / "Trials/huge.txt", (64u << 20) + 1);
    study.Write("line.txt", "ship\r\n" + std::string((1u << 20) + 1, '1') + "\r\n");
    study.Enter();
    for (const auto &c : cases) {
        const testing::BatchOutcome outcome = testing::RunBatch(
            std::string("--quiet --coordinates utm ") + c.arguments, "timeout 20 " NAVOREL_BATCH);
        EXPECT_EQ(outcome.status, 1) << c.name << "\n" << outcome.output;
        EXPECT_NE(outcome.output.find(c.refusal), std::string::npos) << c.name << "\n"
                                                                     << outcome.output;
        EXPECT_FALSE(study.Exists("Results/nazwy.txt")) << c.name;
    }
    // A thread count in the environment is taken as --threads is, and refused so.
    const testing::BatchOutcome threads =
        testing::RunBatch("--quiet --coordinates utm --ship ship.txt Trials/run1.txt",
                          "NAVOREL_THREADS=abc " NAVOREL_BATCH);
    EXPECT_EQ(threads.status, 2) << threads.output;
    EXPECT_EQ(threads.output.rfind("navorel-batch: NAVOREL_THREADS takes a whole number from 1 to "
                                   "1024, not 'abc'\n",
                                   0),
              0u)
        << threads.output;
    study.Leave();
}

// Names are bytes: a study folder and a trial whose names are not UTF-8 run, report and
// keep their files apart as any others; the manifest shows such a name escaped and keeps
// its raw bytes, laid out as the whole manifest's JSON text. A trial name holding a line end is
// refused, since the trial list holds one name a line.
TEST(WholeOutputs, AnyNameTheFileSystemAllows) {
    StudyFolder outer;
    WriteStudy(outer);
    const std::string folder = outer / "caf\xe9";
    fs::create_directory(folder);
    for (const char *name : {"viewer_Rirar10.cfg", "ship.txt", "Trials"})
        fs::rename(outer / name, folder + "/" + name);
    fs::rename(folder + "/Trials/run1.txt", folder + "/Trials/r\xff"
                                                     "1.txt");
    const std::string arguments = "--quiet --coordinates utm --ship ship.txt --study '" + folder +
                                  "' --report r.pdf 'Trials/r\xff"
                                  "1.txt' Trials/run2.txt";
    const testing::BatchOutcome outcome = testing::RunBatch(arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    const auto read = [](const std::string &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_TRUE(fs::exists(folder + "/Results/r\xff"
                                    "1.txt"));
    EXPECT_TRUE(fs::exists(folder + "/r.pdf"));
    for (const std::string &manifest : {folder + "/Results/run.json", folder + "/r.json"}) {
        const std::string text = read(manifest);
        EXPECT_NE(text.find("\"study_folder_bytes\": \""), std::string::npos) << manifest;
        EXPECT_NE(text.find("caf\\\\xe9"), std::string::npos) << manifest;
        EXPECT_EQ(text.find('\xe9'), std::string::npos) << manifest;
        // The manifest's results are written one by one; the text is still the JSON
        // library's own layout of the whole manifest, escapes included.
        EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(2) + "\n", text) << manifest;
    }
    // The track file is among the run's files, by its raw name: the next run, of another
    // trial, moves it into earlier/.
    EXPECT_NE(read(folder + "/Results/run.json").find("\"name_bytes\": \"72ff312e747874\""),
              std::string::npos);
    const testing::BatchOutcome next = testing::RunBatch(
        "--quiet --coordinates utm --ship ship.txt --study '" + folder + "' Trials/run2.txt");
    ASSERT_EQ(next.status, 0) << next.output;
    EXPECT_TRUE(fs::exists(folder + "/Results/earlier/r\xff"
                                    "1.txt"));
    EXPECT_FALSE(fs::exists(folder + "/Results/r\xff"
                                     "1.txt"));

    fs::copy_file(folder + "/Trials/run2.txt", folder + "/Trials/two\nlines.txt");
    const testing::BatchOutcome refused =
        testing::RunBatch("--quiet --coordinates utm --ship ship.txt --study '" + folder +
                          "' 'Trials/two\nlines.txt'");
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find("lines.txt: a trial name holding a line end cannot stand in "
                                  "nazwy.txt, one name a line; rename the file"),
              std::string::npos)
        << refused.output;
}

// Results on a real full disk after a whole run: the run that fills it ends with status 1
// naming a file, and Results keeps the run before, byte for byte, with its manifest: no
// file cut short takes the place of the run before's, none is listed as a result.
TEST(WholeOutputs, ARunOnAFullDiskKeepsTheRunBefore) {
    StudyFolder study;
    WriteStudy(study);
    const FullDisk disk(study / "Results");
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    study.Enter();
    const std::string arguments = "--quiet --ship ship.txt --coordinates utm Trials/run1.txt "
                                  "Trials/run2.txt Trials/run3.txt";
    ASSERT_EQ(testing::RunBatch(arguments).status, 0);
    const auto before = study.Results();
    const std::string manifest = study.Read("Results/run.json");
    disk.Fill();
    const testing::BatchOutcome outcome = testing::RunBatch(arguments + " Trials/run4.txt");
    disk.Empty();
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("navorel-batch: Results could not be written: " + study.Path() +
                                  "/Results/"),
              std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("were not published"), std::string::npos) << outcome.output;
    EXPECT_EQ(study.Results(), before);
    EXPECT_EQ(study.Read("Results/run.json"), manifest);
    EXPECT_FALSE(study.Exists("Results/.staging"));
    EXPECT_FALSE(study.Exists("Results/earlier"));
    study.Leave();
}

// The digest that a manifest lists for a file of its run, by name; "" when it lists none.
std::string ListedDigest(const std::string &manifest, const std::string &name) {
    std::ifstream in(manifest, std::ios::binary);
    const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
    if (!json.is_object() || !json.contains("results"))
        return "";
    for (const auto &entry : json["results"])
        if (entry.value("name", "") == name)
            return entry.value("sha256", "");
    return "";
}

// The picture and the report that a run writes into Results are published with its files
// and listed in its manifest with their digests; the next run without them sets them aside
// into earlier/ with the manifest that lists them.
TEST(WholeOutputs, PictureAndReportInResultsArePublishedWithTheRun) {
    StudyFolder study;
    WriteStudy(study);
    study.Enter();
    const testing::BatchOutcome outcome =
        testing::RunBatch("--plot Results/plot.png --report Results/report.pdf " + Arguments);
    ASSERT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_FALSE(study.Exists("Results/.staging"));
    for (const char *name : {"plot.png", "report.pdf", "report.json"}) {
        ASSERT_TRUE(study.Exists(std::string("Results/") + name)) << name;
        EXPECT_EQ(ListedDigest(study / "Results/run.json", name),
                  DescribeFile("", study / (std::string("Results/") + name)).Sha256)
            << name;
    }
    const testing::BatchOutcome second = testing::RunBatch(Arguments);
    ASSERT_EQ(second.status, 0) << second.output;
    for (const char *name : {"plot.png", "report.pdf", "report.json"}) {
        EXPECT_FALSE(study.Exists(std::string("Results/") + name)) << name;
        EXPECT_EQ(ListedDigest(study / "Results/earlier/run.json", name),
                  DescribeFile("", study / (std::string("Results/earlier/") + name)).Sha256)
            << name;
    }
    study.Leave();
}

// Every file and folder under path given to the user.
void GiveTo(const std::string &path, uid_t user, gid_t group) {
    ASSERT_EQ(::chown(path.c_str(), user, group), 0) << path;
    for (const auto &entry : fs::recursive_directory_iterator(path))
        ASSERT_EQ(::lchown(entry.path().c_str(), user, group), 0) << entry.path();
}

// An earlier/ that the user of the run cannot write (another user's, read-only): every
// file of the run before that cannot be set aside is a warning on standard error, also
// with --quiet, and the run ends with status 1, since Results then holds two runs' files.
// Run as root, the runs are those of another user, as root may write anywhere.
TEST(WholeOutputs, FilesThatCannotBeSetAsideAreWarningsAndAFailure) {
    StudyFolder study;
    WriteStudy(study);
    std::string program = NAVOREL_BATCH;
    constexpr uid_t Nobody = 65534;
    const bool root = ::geteuid() == 0;
    if (root) {
        if (::access("/usr/bin/setpriv", X_OK) != 0)
            GTEST_SKIP() << "no setpriv to run as another user";
        GiveTo(study.Path(), Nobody, Nobody);
        program = "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " + program;
    }
    study.Enter();
    const std::string common = "--quiet --ship ship.txt --coordinates utm --extra-files yes";
    ASSERT_EQ(testing::RunBatch(common + " Trials/run1.txt Trials/run2.txt Trials/run3.txt "
                                         "Trials/run4.txt",
                                program)
                  .status,
              0);
    ASSERT_EQ(
        testing::RunBatch(common + " Trials/run1.txt Trials/run2.txt Trials/run3.txt", program)
            .status,
        0);
    ASSERT_TRUE(study.Exists("Results/earlier/run4.txt"));
    // earlier/ as another user's folder that this user may read only.
    if (root) {
        ASSERT_EQ(::chown((study / "Results/earlier").c_str(), 0, 0), 0);
    }
    ASSERT_EQ(::chmod((study / "Results/earlier").c_str(), 0555), 0);
    const testing::BatchOutcome outcome =
        testing::RunBatch(common + " Trials/run1.txt Trials/run2.txt", program);
    ::chmod((study / "Results/earlier").c_str(), 0755);
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("navorel-batch: warning: " + study.Path() +
                                  "/Results/run3.txt: an earlier run's file that could not be "
                                  "moved into " +
                                  study.Path() + "/Results/earlier/"),
              std::string::npos)
        << outcome.output;
    EXPECT_NE(outcome.output.find("navorel-batch: Results holds files of two runs: "),
              std::string::npos)
        << outcome.output;
    // What stayed is still the run before's, byte for byte, beside the new run's files.
    EXPECT_TRUE(study.Exists("Results/run3.txt"));
    EXPECT_TRUE(study.Exists("Results/earlier/run4.txt"));
    study.Leave();
}

} // namespace
} // namespace navorel
