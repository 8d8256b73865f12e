/*
 * Turns a study file in TOML into a TStudyPlan: folders, scenarios with their trials and ready
 * command-line arguments, and the files of the comparison. ReadStudyFile drives it from top to
 * bottom. It reads the shared options first, then lets each scenario start from a copy of them and
 * override or extend it, and finally checks the planned output files against the input files. A
 * table of option keys decides how a value is checked and how it is passed on. Helpers report a
 * bad value by throwing a Refusal, which ReadStudyFile catches and returns as its error text, so
 * code after a check can rely on it.
 */
#include "study/StudyFile.h"

#include "gis/GisFormat.h"
#include "gis/UtmZone.h"
#include "io/AreaConfiguration.h"
#include "io/FileIdentity.h"
#include "io/InputFile.h"
#include "io/ResultFiles.h"
#include "io/TextReader.h"
#include "io/TrialFiles.h"
#include "state/Variables_graph.h"

#include <toml++/toml.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <glob.h>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>

namespace navorel {

namespace {

namespace fs = std::filesystem;

// The most scenarios a study holds: the comparison sets them side by side, eight at most.
constexpr std::size_t MaxScenarios = 8;

// The kind selects the check in OptionValue and also the treatment in ReadOptions: in the shared
// table an InputFile is not looked for yet and an OutputFile is refused, while a RoleTable is read
// by RoleValues in both places.
enum class Kind {
    YesNo,      // true / false, passed as "yes" / "no"
    Flag,       // true passes the option, false leaves it out
    Choice,     // one of the texts in Choices
    Integer,    // a whole number from Low to High
    Proportion, // a number strictly between 0 and 1
    Text,       // any text
    InputFile,  // a file that must exist in the scenario's study folder
    OutputFile, // a file the run writes: per scenario only
    RoleTable,  // a table of point file names and roles, passed as FILE=ROLE each
};

// One row of the option table. Choices is read for Kind::Choice alone and holds the texts divided
// by '|'; Low and High are read for Kind::Integer alone and both ends are allowed. A row of kind
// Choice needs Choices set, since OptionValue builds a string from it.
struct OptionKey {
    const char *Key;
    Kind KindOf;
    const char *Option; // of navorel-batch
    const char *Choices = nullptr;
    long long Low = 0, High = 0;
};

// Every option of navorel-batch that a study may set, under the option's own name.
constexpr OptionKey OptionKeys[] = {
    {"ship", Kind::InputFile, "--ship"},
    {"extra-files", Kind::YesNo, "--extra-files"},
    {"heading", Kind::Choice, "--heading", "compass|positions"},
    {"coordinates", Kind::Choice, "--coordinates", "utm|latlon"},
    {"collision", Kind::YesNo, "--collision"},
    {"north-orientation", Kind::Integer, "--north-orientation", nullptr, -2147483647LL - 1,
     2147483647LL},
    {"station-stats", Kind::Flag, "--station-stats"},
    {"coverage", Kind::Proportion, "--coverage"},
    {"confidence", Kind::Proportion, "--confidence"},
    {"grid-headings", Kind::Flag, "--grid-headings"},
    {"tolerance-lines", Kind::Flag, "--tolerance-lines"},
    {"clearances", Kind::Flag, "--clearances"},
    {"feature-role", Kind::RoleTable, "--feature-role"},
    {"strict", Kind::Flag, "--strict"},
    {"utm-zone", Kind::Text, "--utm-zone"},
    {"threads", Kind::Integer, "--threads", nullptr, 1, 1024},
    {"zoom", Kind::Integer, "--zoom", nullptr, 1, 10},
    {"interval", Kind::Integer, "--interval", nullptr, 1, 100},
    {"plot", Kind::OutputFile, "--plot"},
    {"report", Kind::OutputFile, "--report"},
    {"gis", Kind::OutputFile, "--gis"},
};

// The match is exact, capitals included. The pointer returned points into the constant table, so a
// SetOption may keep it for as long as it likes.
const OptionKey *FindOption(const std::string &key) {
    for (const OptionKey &o : OptionKeys)
        if (key == o.Key)
            return &o;
    return nullptr;
}

// A refusal: the message is complete, the reader stops.
struct Refusal {
    // Already carries the file, the line and the key, so ReadStudyFile hands it on unchanged.
    std::string Message;
};

// Knows only the file's path, which opens every message. Refuse does not return, and the code
// relies on that: after a failed check it goes on to use pointers and values without testing them
// again.
class Reader {
  public:
    explicit Reader(std::string file) : file_(std::move(file)) {}

    [[noreturn]] void Refuse(const toml::node &at, const std::string &key,
                             const std::string &what) const {
        Refuse(static_cast<int>(at.source().begin.line), key, what);
    }
    // Builds "file:line: key: what", for example "a.toml:12: options.zoom: takes a whole number".
    // A line of 0 leaves out the number, for problems that belong to no single line, and an empty
    // key leaves out the key.
    [[noreturn]] void Refuse(int line, const std::string &key, const std::string &what) const {
        std::string text = file_;
        if (line > 0)
            text += ":" + std::to_string(line);
        text += ": ";
        if (!key.empty())
            text += key + ": ";
        throw Refusal{text + what};
    }

    // An empty text is refused as well, so elsewhere in the plan an empty string can stand for
    // "not set", as it does for the comparison's files and in ArgumentOf.
    std::string String(const toml::node &node, const std::string &key) const {
        const auto value = node.value<std::string>();
        if (!node.is_string() || !value)
            Refuse(node, key, "takes a text in quotes");
        if (value->empty())
            Refuse(node, key, "is empty");
        return *value;
    }

  private:
    std::string file_;
};

// These are the characters that make glob treat a name as a pattern. A backslash alone does not
// count, so a name with a backslash and none of these is taken literally.
bool HasWildcard(const std::string &pattern) {
    return pattern.find_first_of("*?[") != std::string::npos;
}

// stat follows symbolic links, so a link to a regular file passes, while a folder, a pipe or a
// dangling link does not.
bool IsRegularFile(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder's name with the wildcards and the escape character escaped, so that a
// pattern after it is matched only in that folder.
std::string EscapedForGlob(const std::string &folder) {
    // For example "/data/run[1]" becomes "/data/run\[1]". The closing bracket needs no escape, as
    // it has a meaning only after an open one.
    std::string out;
    for (const char c : folder) {
        if (c == '*' || c == '?' || c == '[' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// Serves for files as well as folders. An absolute name replaces the base. The result is
// normalised as text, without looking at the disk: "/data/study" with "../ships/a.txt" gives
// "/data/ships/a.txt". It is absolute only if base is, and a trailing slash stays, so folders that
// are to be compared go through WithoutTrailingSlash too.
std::string AbsoluteFolder(const fs::path &base, const std::string &relative) {
    fs::path p(relative);
    if (p.is_relative())
        p = base / p;
    return p.lexically_normal().string();
}

std::string WithoutTrailingSlash(std::string path) {
    // The size test keeps the root folder "/" from becoming an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Whether the folder inner lies inside the folder outer; both absolute, lexically normal
// and without a trailing slash.
bool Inside(const std::string &inner, const std::string &outer) {
    // The slash at the end of the prefix makes the comparison stop at a whole folder name: "/r/ab"
    // is not inside "/r/a". The root already ends in a slash and must not get a second. Equal
    // folders are not inside each other; the caller tests for that case separately.
    const std::string prefix = outer == "/" ? outer : outer + "/";
    return inner.size() > prefix.size() && inner.compare(0, prefix.size(), prefix) == 0;
}

// A scenario's name becomes a folder name: letters, digits, '-', '_' and '.', not
// starting with '.'.
bool UsableName(const std::string &name) {
    // Refusing a leading '.' also rules out "." and "..", which would lead the default result
    // folder out of its own place.
    if (name.empty() || name.size() > 64 || name.front() == '.')
        return false;
    // The ranges are spelled out rather than left to isalnum, so the answer does not depend on the
    // locale; a letter outside ASCII is refused.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.';
    });
}

// The value of an option key as navorel-batch takes it; std::nullopt for a flag set to
// false. Refuses a value of the wrong kind.
std::optional<std::string> OptionValue(const Reader &reader, const OptionKey &o,
                                       const toml::node &node, const std::string &key,
                                       const std::string &studyDir) {
    // Each case tests the node's type before it dereferences the value.
    switch (o.KindOf) {
    case Kind::YesNo:
    case Kind::Flag: {
        if (!node.is_boolean())
            reader.Refuse(node, key, "takes true or false");
        const bool on = *node.value<bool>();
        // A flag needs three states: an empty text means "pass the option without a value",
        // std::nullopt means "leave it out", and a key missing from the OptionSet means it was not
        // mentioned at all.
        if (o.KindOf == Kind::Flag)
            return on ? std::optional<std::string>(std::string()) : std::nullopt;
        return std::string(on ? "yes" : "no");
    }
    case Kind::Choice: {
        const std::string text = reader.String(node, key);
        const std::string choices = o.Choices;
        std::size_t start = 0;
        // Walks the texts between the bars. With "compass|positions" the first pass covers 0 to 7
        // and the second 8 to 17, where the missing bar is replaced by the length; start then
        // becomes 18 and the loop ends.
        while (start <= choices.size()) {
            const std::size_t bar = std::min(choices.find('|', start), choices.size());
            if (choices.compare(start, bar - start, text) == 0 && bar - start == text.size())
                return text;
            start = bar + 1;
        }
        std::string listed = choices;
        std::replace(listed.begin(), listed.end(), '|', ' ');
        reader.Refuse(node, key, "takes one of " + listed + ", not \"" + text + "\"");
    }
    case Kind::Integer: {
        // A float such as 2.0 is refused even though its value is whole. The range is tested in 64
        // bits, before anything narrower could cut the number, and the number is passed on in
        // decimal: 0x10 in the file becomes "16".
        if (!node.is_integer())
            reader.Refuse(node, key, "takes a whole number");
        const std::int64_t n = *node.value<std::int64_t>();
        if (n < o.Low || n > o.High)
            reader.Refuse(node, key,
                          "takes a whole number from " + std::to_string(o.Low) + " to " +
                              std::to_string(o.High) + ", not " + std::to_string(n));
        return std::to_string(n);
    }
    case Kind::Proportion: {
        // Integers are let through here, so that 0 or 1 fails at the range test below.
        if (!node.is_number())
            reader.Refuse(node, key, "takes a proportion between 0 and 1, such as 0.95");
        const double p = *node.value<double>();
        // Put as a negation so that nan, which TOML allows, is refused too: both comparisons are
        // false for it.
        if (!(p > 0 && p < 1))
            reader.Refuse(node, key, "takes a proportion between 0 and 1, such as 0.95");
        // Written with every digit, so that the run reads back the value of the file.
        char text[40];
        // Seventeen significant digits are enough to restore any double exactly. The text may look
        // odd: 0.95 is passed as 0.94999999999999996.
        std::snprintf(text, sizeof text, "%.17g", p);
        return std::string(text);
    }
    case Kind::Text:
        return reader.String(node, key);
    case Kind::InputFile: {
        const std::string name = reader.String(node, key);
        // The full path serves the check alone. The name goes on as it was written, relative to
        // the scenario's study folder if it is not absolute.
        const std::string path = AbsoluteFolder(studyDir, name);
        if (!fs::exists(path))
            reader.Refuse(node, key, "no file \"" + name + "\" in " + studyDir);
        if (!IsRegularFile(path))
            reader.Refuse(node, key, "\"" + name + "\" is not a regular file");
        return name;
    }
    case Kind::OutputFile:
        // Only the type is checked here. Whether the file would overwrite an input or another
        // output is decided in OutputsOverStudyInputs, once the whole plan is known.
        return reader.String(node, key);
    case Kind::RoleTable:
        break; // read by RoleValues
    }
    return std::nullopt;
}

// A table of roles, { "chart/lead.txt" = "obstacle", ... }, as the arguments FILE=ROLE of
// navorel-batch. Whether each file is a feature's the batch runner's input checks tell.
std::vector<std::string> RoleValues(const Reader &reader, const toml::node &node,
                                    const std::string &key) {
    // The file names are not checked for existence here. Each entry yields one text, such as
    // "chart/lead.txt=obstacle", and ReadOptions adds these to the roles already collected.
    if (!node.is_table())
        reader.Refuse(node, key,
                      "takes a table of point files and roles: { \"chart/lead.txt\" = \"line\" }");
    std::vector<std::string> values;
    for (auto &&[file, role] : *node.as_table()) {
        // Names the entry in messages, as in "options.feature-role.chart/lead.txt".
        const std::string named = key + "." + std::string(file.str());
        if (file.str().empty())
            reader.Refuse(static_cast<int>(file.source().begin.line), key,
                          "a role for an empty file name");
        const std::string text = reader.String(role, named);
        if (text != "obstacle" && text != "line" && text != "off")
            reader.Refuse(role, named, "takes one of obstacle line off, not \"" + text + "\"");
        values.push_back(std::string(file.str()) + "=" + text);
    }
    return values;
}

// An option as set so far. Value is empty for a flag set to false and for a role table; Values is
// filled for a role table alone. The loop that builds a scenario's arguments relies on this split.
struct SetOption {
    const OptionKey *Option;
    std::optional<std::string> Value;
    std::vector<std::string> Values; // of a role table: each passed with the option
};

using OptionSet = std::map<std::string, SetOption>;

// Reads the option keys of a table into options; other keys are left to the caller,
// which names them in allowed.
void ReadOptions(const Reader &reader, const toml::table &table, const std::string &where,
                 const std::set<std::string> &allowed, bool shared, const std::string &studyDir,
                 OptionSet &options) {
    // For a scenario, options arrives as a copy of the shared set, so a key found here replaces
    // the shared value, except that roles are added to. A key that is neither an option nor in
    // allowed is refused, so a misspelt one cannot pass unnoticed.
    for (auto &&[k, node] : table) {
        const std::string key(k.str());
        if (allowed.count(key) > 0)
            continue;
        const std::string named = where.empty() ? key : where + "." + key;
        const OptionKey *o = FindOption(key);
        if (o == nullptr)
            reader.Refuse(static_cast<int>(k.source().begin.line), named, "unknown key");
        if (shared && o->KindOf == Kind::OutputFile)
            reader.Refuse(node, named,
                          "every scenario would write the same file: give it in a scenario");
        if (o->KindOf == Kind::RoleTable) {
            // A scenario's roles come after the shared ones: the last for a file counts.
            SetOption &roles = options[key];
            // The entry may have just been created by the lookup, without its option, so it is set
            // each time. With a shared "a.txt" = "line" and a scenario's "a.txt" = "off", Values
            // ends as "a.txt=line", "a.txt=off".
            roles.Option = o;
            for (std::string &value : RoleValues(reader, node, named))
                roles.Values.push_back(std::move(value));
        } else if (shared && o->KindOf == Kind::InputFile) {
            // Looked for per scenario, in the folder the scenario runs in.
            options[key] = {o, reader.String(node, named), {}};
        } else {
            // The whole entry is replaced. A scenario's strict = false therefore stores an empty
            // Value over the shared strict = true, and the flag is left out for that scenario.
            options[key] = {o, OptionValue(reader, *o, node, named, studyDir), {}};
        }
    }
}

// The value of a scenario's option of navorel-batch; empty when not set.
std::string ArgumentOf(const TStudyScenario &scenario, const std::string &option) {
    const std::vector<std::string> &a = scenario.Arguments;
    // The bound keeps a flag at the very end, which has no value after it, from being read past.
    // Use this for options that take a value: for a flag it would return whatever argument
    // follows.
    for (std::size_t i = 0; i + 1 < a.size(); ++i)
        if (a[i] == option)
            return a[i + 1];
    return std::string();
}

// Expects folder without a trailing slash. The character after the common part must be a slash, so
// "/r/ab/t.csv" is not taken to be inside "/r/a"; the folder itself is not inside either.
bool InsideFolder(const std::string &path, const std::string &folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Every file the study writes of its own (the comparison's table, its summary, picture,
// report and GIS file, and each scenario's picture, report and GIS file) against every file
// a scenario reads (the study file, the area configurations and their chart feature files,
// the ship files, the trials and their port files) and against each other; the
// comparison's files also lie outside every scenario's result folder, whose files it reads
// and whose run owns them. "" when nothing is in the way.
std::string OutputsOverStudyInputs(const TStudyPlan &plan) {
    // Needs a finished plan: the scenarios' arguments and trials and the comparison's paths must
    // all be filled in, since the lists are gathered from them.
    InputFiles inputs;
    inputs.Add("the study file", plan.File);
    std::vector<std::string> outputs;
    // A study of one scenario writes no comparison.
    const TStudyComparison &c = plan.Comparison;
    for (const std::string *path : {&c.Table, &c.Plot, &c.Report, &c.Gis})
        if (!path->empty() && plan.Scenarios.size() > 1)
            outputs.push_back(*path);
    // The summary's name is derived from the table's: "comparison.csv" gives
    // "comparison_summary.csv". The ending is copied from the table's name, so ".CSV" keeps its
    // capitals.
    if (EndsWithIgnoringCase(c.Table, ".csv") && plan.Scenarios.size() > 1)
        outputs.push_back(c.Table.substr(0, c.Table.size() - 4) + "_summary" +
                          c.Table.substr(c.Table.size() - 4));
    // The comparison's files come first in outputs. This count marks where they end, so that the
    // last check can leave out the scenarios' own files.
    const std::size_t comparisonOutputs = outputs.size();
    for (const TStudyScenario &s : plan.Scenarios) {
        const std::string of = " of scenario " + s.Name;
        // A scenario's file names are relative to its own study folder, not to the study's, so the
        // same name in two scenarios can mean two files.
        const auto in = [&s](const std::string &name) { return AbsoluteFolder(s.StudyDir, name); };
        inputs.Add("the area configuration" + of, s.StudyDir + "/" + AreaConfigurationName);
        for (const std::string &feature : ConfiguredFeatureFiles(s.StudyDir))
            inputs.Add("a chart feature file" + of, feature);
        if (const std::string ship = ArgumentOf(s, "--ship"); !ship.empty())
            inputs.Add("the ship file" + of, in(ship));
        // Port files count as inputs only for a scenario whose heading comes from positions.
        const bool positions = ArgumentOf(s, "--heading") == "positions";
        for (const std::string &trial : s.Trials) {
            inputs.Add("the trial" + of, in(trial));
            if (positions)
                inputs.Add("the port file" + of, in(PortFileName(trial)));
        }
        for (const char *option : {"--plot", "--report", "--gis"})
            if (const std::string output = ArgumentOf(s, option); !output.empty())
                outputs.push_back(in(output));
    }
    if (std::string refusal = OutputsOverInputs(outputs, inputs); !refusal.empty())
        return refusal;
    // The loop below uses the same index for outputs and places, so the two lists must stay in
    // step.
    const std::vector<std::string> places = OutputPlaces(outputs);
    for (const TStudyScenario &s : plan.Scenarios) {
        // The comparison's files are tested twice, by the paths as written and by resolved ones,
        // so that a result folder reached through a symbolic link is recognised. If realpath
        // fails, for instance because the folder does not exist yet, the written path stands in
        // for the resolved one.
        const std::string results = WithoutTrailingSlash(AbsoluteFolder(s.StudyDir, s.ResultsDir));
        char resolved[PATH_MAX];
        const std::string real =
            ::realpath(results.c_str(), resolved) != nullptr ? resolved : results;
        for (std::size_t i = 0; i < comparisonOutputs; ++i)
            if (InsideFolder(outputs[i], results) || InsideFolder(places[i], real))
                return outputs[i] + ": lies in the result folder of scenario " + s.Name +
                       ", which holds its run's files only; write the comparison beside it";
    }
    return std::string();
}

} // namespace

// Names come back relative to folder, or absolute when the pattern is. Nothing found gives an
// empty list, which ReadStudyFile turns into a refusal.
std::vector<std::string> ExpandTrialPattern(const std::string &folder, const std::string &pattern) {
    std::vector<std::string> names;
    const bool absolute = !pattern.empty() && pattern.front() == '/';
    // A plain name does not go through glob, so a backslash in it stays an ordinary character.
    if (!HasWildcard(pattern)) {
        if (IsRegularFile(absolute ? pattern : folder + "/" + pattern))
            names.push_back(pattern);
        return names;
    }
    const std::string prefix = absolute ? std::string() : EscapedForGlob(folder) + "/";
    glob_t found{};
    // glob's own sorting is switched off because it follows the locale; the sort below compares
    // bytes, so the order of the trials is the same everywhere.
    if (::glob((prefix + pattern).c_str(), GLOB_NOSORT, nullptr, &found) == 0) {
        // glob returns the folder without the escapes, so the length to cut is that of the plain
        // name: for "/data/s" it is 8, and "/data/s/t1.txt" becomes "t1.txt".
        const std::size_t cut = absolute ? 0 : folder.size() + 1;
        // A pattern can match folders too; these are dropped without a message.
        for (std::size_t i = 0; i < found.gl_pathc; ++i)
            if (IsRegularFile(found.gl_pathv[i]))
                names.emplace_back(std::string(found.gl_pathv[i]).substr(cut));
    }
    ::globfree(&found);
    std::sort(names.begin(), names.end());
    return names;
}

// On false, error holds the message and plan whatever had been read up to the refusal, so it is
// not to be used. On true, error is left as it was.
bool ReadStudyFile(const std::string &path, TStudyPlan &plan, std::string &error) {
    // A plan used before must not carry over its scenarios, since they are appended below.
    plan = TStudyPlan{};
    plan.File = path;
    const Reader reader(path);
    try {
        if (!fs::exists(path))
            reader.Refuse(0, std::string(), "no such file");
        if (!IsRegularFile(path))
            reader.Refuse(0, std::string(), "not a regular file");
        // Read as any input is: a regular file within the bound of an input, never waited on.
        std::string text;
        if (const std::string problem = ReadInputFile(path, text, MaxInputFileBytes);
            !problem.empty())
            reader.Refuse(0, std::string(), problem);
        toml::table root;
        try {
            root = toml::parse(text, path);
        } catch (const toml::parse_error &e) {
            // A syntax error is turned into a Refusal, so it reaches the caller in the same form
            // as a wrong value.
            reader.Refuse(static_cast<int>(e.source().begin.line), std::string(),
                          std::string(e.description()));
        }
        // The default study folder, and the base for a relative "study", is the folder of the
        // file, not the working directory.
        const fs::path fileFolder = fs::absolute(fs::path(path)).parent_path();

        static const std::set<std::string> TopKeys = {"study",   "results",  "jobs",
                                                      "options", "scenario", "comparison"};
        for (auto &&[k, node] : root)
            if (TopKeys.count(std::string(k.str())) == 0)
                reader.Refuse(static_cast<int>(k.source().begin.line), std::string(k.str()),
                              "unknown key (the study file takes study, results, jobs, "
                              "[options], [[scenario]] and [comparison])");

        plan.StudyDir = fileFolder.lexically_normal().string();
        if (const toml::node *study = root.get("study")) {
            plan.StudyDir = AbsoluteFolder(fileFolder, reader.String(*study, "study"));
            if (!IsFolder(plan.StudyDir))
                reader.Refuse(*study, "study", "no folder " + plan.StudyDir);
        }
        // The folder is used below in joins and text comparisons that count on there being no
        // slash at the end.
        plan.StudyDir = WithoutTrailingSlash(plan.StudyDir);
        // Kept as written, because it is resolved against a different folder for each use: a
        // scenario's own study folder for its results, the study's folder for the comparison
        // table.
        std::string resultsParent = "Results";
        if (const toml::node *results = root.get("results"))
            resultsParent = reader.String(*results, "results");
        if (const toml::node *jobs = root.get("jobs")) {
            // The type is tested first; the dereferences after it depend on that.
            if (!jobs->is_integer() || *jobs->value<std::int64_t>() < 1 ||
                *jobs->value<std::int64_t>() > 64)
                reader.Refuse(*jobs, "jobs", "takes a whole number from 1 to 64");
            plan.Jobs = static_cast<int>(*jobs->value<std::int64_t>());
        }

        // Must be complete before the first scenario is read, as each one copies it.
        OptionSet shared;
        if (const toml::node *options = root.get("options")) {
            if (!options->is_table())
                reader.Refuse(*options, "options", "is a table: [options]");
            ReadOptions(reader, *options->as_table(), "options", {}, true, plan.StudyDir, shared);
        }

        const toml::node *scenarios = root.get("scenario");
        if (scenarios == nullptr)
            reader.Refuse(0, "scenario", "the study has no scenario: add a [[scenario]] table");
        if (!scenarios->is_array_of_tables())
            reader.Refuse(*scenarios, "scenario", "takes tables: [[scenario]]");
        const toml::array &list = *scenarios->as_array();
        // Index 8 is the ninth table, so the message points at the first one too many.
        if (list.size() > MaxScenarios)
            reader.Refuse(list[MaxScenarios], "scenario",
                          std::to_string(list.size()) + " scenarios, at most " +
                              std::to_string(MaxScenarios));

        std::set<std::string> names;
        std::map<std::string, std::string> folders; // the result folders, by scenario
        for (const toml::node &entry : list) {
            const toml::table &table = *entry.as_table();
            TStudyScenario scenario;
            scenario.Line = static_cast<int>(table.source().begin.line);
            const toml::node *name = table.get("name");
            if (name == nullptr)
                reader.Refuse(table, "scenario", "a scenario without a name");
            scenario.Name = reader.String(*name, "scenario.name");
            if (!UsableName(scenario.Name))
                reader.Refuse(*name, "scenario.name",
                              "\"" + scenario.Name +
                                  "\" cannot name a folder: use letters, digits, - _ and ., "
                                  "not first a .");
            // insert reports false for a name already there. Names must differ because the default
            // result folder is made from them.
            if (!names.insert(scenario.Name).second)
                reader.Refuse(*name, "scenario.name",
                              "a second scenario named \"" + scenario.Name + "\"");
            const std::string where = "scenario " + scenario.Name;

            scenario.StudyDir = plan.StudyDir;
            if (const toml::node *study = table.get("study")) {
                scenario.StudyDir = WithoutTrailingSlash(
                    AbsoluteFolder(plan.StudyDir, reader.String(*study, where + ": study")));
                if (!IsFolder(scenario.StudyDir))
                    reader.Refuse(*study, where + ": study", "no folder " + scenario.StudyDir);
            }
            // For a scenario "base" and no "results" key this is "Results/base". A scenario's own
            // "results" replaces the whole path, not just the parent.
            scenario.ResultsDir = resultsParent + "/" + scenario.Name;
            if (const toml::node *results = table.get("results"))
                scenario.ResultsDir = reader.String(*results, where + ": results");
            // Where a message about the result folder points: at the "results" key if there is
            // one, otherwise at the name that the default folder came from.
            const toml::node &resultsAt = table.get("results") ? *table.get("results") : *name;
            if (const std::string reserved = ReservedResultsFolderPart(scenario.ResultsDir);
                !reserved.empty())
                reader.Refuse(resultsAt, where + ": results",
                              scenario.ResultsDir + ": " + reserved +
                                  " is the name of a result folder's own folder; name "
                                  "another folder");
            // Result folders are compared as full paths, so scenarios in different study folders
            // may both use "Results/a". The comparison is textual and does not resolve links.
            const std::string folder =
                WithoutTrailingSlash(AbsoluteFolder(scenario.StudyDir, scenario.ResultsDir));
            // A result folder inside another scenario's would be taken for a file of that
            // scenario's run: set aside, or removed with it.
            for (const auto &[other, otherName] : folders) {
                if (other == folder)
                    reader.Refuse(resultsAt, where + ": results",
                                  "a second scenario writing into " + folder);
                if (Inside(folder, other) || Inside(other, folder))
                    reader.Refuse(resultsAt, where + ": results",
                                  folder + " and the result folder " + other + " of scenario " +
                                      otherName + " lie one inside the other");
            }
            folders.emplace(folder, scenario.Name);

            // A copy, so that one scenario's changes do not reach the next.
            OptionSet own = shared;
            // The four allowed keys are handled in this loop; everything else in the table must be
            // an option.
            ReadOptions(reader, table, where, {"name", "study", "results", "trials"}, false,
                        scenario.StudyDir, own);
            // The shared ship file is looked for where this scenario runs.
            if (auto ship = own.find("ship");
                ship != own.end() && table.get("ship") == nullptr && ship->second.Value) {
                // A ship that is in own but not in this scenario's table can only have come from
                // [options], so both lookups here find their node.
                const toml::node &at = *root.get("options")->as_table()->get("ship");
                // The name stays the same; the call is made for its check that the file exists in
                // this scenario's folder. The message names the scenario when that folder is not
                // the study's.
                ship->second.Value = OptionValue(reader, *ship->second.Option, at,
                                                 scenario.StudyDir == plan.StudyDir
                                                     ? std::string("options.ship")
                                                     : "options.ship (for " + where + ")",
                                                 scenario.StudyDir);
            }

            const toml::node *trials = table.get("trials");
            if (trials == nullptr)
                reader.Refuse(table, where, "a scenario without trials: add trials = [...]");
            // A single text is accepted in place of a list and treated as a list of one.
            std::vector<const toml::node *> patterns;
            if (trials->is_string())
                patterns.push_back(trials);
            else if (trials->is_array())
                for (const toml::node &p : *trials->as_array())
                    patterns.push_back(&p);
            else
                reader.Refuse(*trials, where + ": trials",
                              "takes a list of file names or patterns");
            if (patterns.empty())
                reader.Refuse(*trials, where + ": trials", "a scenario without trials");
            for (const toml::node *p : patterns) {
                const std::string pattern = reader.String(*p, where + ": trials");
                const std::vector<std::string> found =
                    ExpandTrialPattern(scenario.StudyDir, pattern);
                if (found.empty())
                    reader.Refuse(*p, where + ": trials",
                                  HasWildcard(pattern)
                                      ? "the pattern \"" + pattern + "\" matches no file in " +
                                            scenario.StudyDir
                                      : "no file \"" + pattern + "\" in " + scenario.StudyDir);
                // The order of the patterns is kept and each pattern's files are sorted among
                // themselves. A file that two patterns match is listed twice.
                scenario.Trials.insert(scenario.Trials.end(), found.begin(), found.end());
            }

            // True as well when the threads come from the shared options, as own includes them.
            scenario.ThreadsGiven = own.count("threads") > 0;
            // own is ordered by key, so the arguments do not depend on the order in the file: zoom
            // = 2 before strict = true still gives "--strict", "--zoom", "2".
            for (const auto &[key, set] : own) {
                for (const std::string &value : set.Values) {
                    scenario.Arguments.push_back(set.Option->Option);
                    scenario.Arguments.push_back(value);
                }
                // Role tables, already passed above, and flags set to false end here.
                if (!set.Value)
                    continue;
                scenario.Arguments.push_back(set.Option->Option);
                if (set.Option->KindOf != Kind::Flag)
                    scenario.Arguments.push_back(*set.Value);
            }
            plan.Scenarios.push_back(std::move(scenario));
        }

        // Set even without a [comparison] table, so the plan has a place for the comparison table
        // in any case; a "table" key below replaces it.
        plan.Comparison.Table = AbsoluteFolder(plan.StudyDir, resultsParent + "/comparison.csv");
        if (const toml::node *comparison = root.get("comparison")) {
            if (!comparison->is_table())
                reader.Refuse(*comparison, "comparison", "is a table: [comparison]");
            for (auto &&[k, node] : *comparison->as_table()) {
                const std::string key(k.str());
                // Handled before the others because it is a zone and not a file: it must not be
                // turned into a path.
                if (key == "utm-zone") {
                    plan.Comparison.UtmZone = reader.String(node, "comparison.utm-zone");
                    UtmZone zone;
                    if (!ParseUtmZone(plan.Comparison.UtmZone, zone))
                        reader.Refuse(node, "comparison.utm-zone",
                                      "takes a zone such as 33N or 33S, not \"" +
                                          plan.Comparison.UtmZone + "\"");
                    continue;
                }
                // Picks the field to fill, so the four file keys share the checks below; nullptr
                // marks an unknown key.
                std::string *target = key == "table"    ? &plan.Comparison.Table
                                      : key == "plot"   ? &plan.Comparison.Plot
                                      : key == "report" ? &plan.Comparison.Report
                                      : key == "gis"    ? &plan.Comparison.Gis
                                                        : nullptr;
                if (target == nullptr)
                    reader.Refuse(static_cast<int>(k.source().begin.line), "comparison." + key,
                                  "unknown key (the comparison takes table, plot, report, "
                                  "gis and utm-zone)");
                const std::string name = reader.String(node, "comparison." + key);
                const bool picture = EndsWithIgnoringCase(name, ".png") ||
                                     EndsWithIgnoringCase(name, ".svg") ||
                                     EndsWithIgnoringCase(name, ".pdf");
                if (key == "table" && !EndsWithIgnoringCase(name, ".csv"))
                    reader.Refuse(node, "comparison.table", "names a .csv file");
                if ((key == "plot" && !picture) ||
                    (key == "report" && !EndsWithIgnoringCase(name, ".pdf")) ||
                    (key == "gis" && GisFormatOf(name) == GisFormat::Unknown))
                    reader.Refuse(node, "comparison." + key,
                                  key == "plot"     ? "names a .png, .svg or .pdf file"
                                  : key == "report" ? "names a .pdf file"
                                                    : "names a .gpkg or .geojson file");
                *target = AbsoluteFolder(plan.StudyDir, name);
            }
            // Tested after the loop, since the zone may come after the GIS file. Gis is filled
            // from the "gis" key alone, so the lookup finds its node.
            if (!plan.Comparison.Gis.empty() && plan.Comparison.UtmZone.empty())
                reader.Refuse(*comparison->as_table()->get("gis"), "comparison.gis",
                              "needs the grid's zone: utm-zone = \"33N\", say");
        }
        if (const std::string refusal = OutputsOverStudyInputs(plan); !refusal.empty()) {
            const toml::node *comparison = root.get("comparison");
            // The clash may involve several places in the file, so the message points at the
            // [comparison] table, or at no line when there is none.
            reader.Refuse(comparison != nullptr ? static_cast<int>(comparison->source().begin.line)
                                                : 0,
                          std::string(), refusal);
        }
    } catch (const Refusal &refusal) {
        error = refusal.Message;
        return false;
    }
    return true;
}

} // namespace navorel
