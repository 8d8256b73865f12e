#include "report/RunManifest.h"

#include "io/AreaConfiguration.h"
#include "io/ResultFiles.h"
#include "io/TrialFiles.h"
#include "state/ExtraOptions.h"
#include "state/Variables_graph.h"
#include "stats/StationSummary.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace navorel {

namespace {

QString Text(const std::string &s) { return QString::fromStdString(s); }

QJsonObject FileObject(const StudyFile &file) {
    QJsonObject o;
    if (!file.Role.empty())
        o["role"] = Text(file.Role);
    o["path"] = Text(file.Path);
    o["found"] = file.Found;
    if (file.Found) {
        o["bytes"] = static_cast<double>(file.Bytes);
        o["sha256"] = Text(file.Sha256);
    }
    return o;
}

std::size_t Axes() { return std::min<std::size_t>(State.AxisCount, MaxAxes); }
std::size_t Trials() { return std::min<std::size_t>(State.TrialCount, MaxPassages); }

} // namespace

StudyFile DescribeFile(const std::string &role, const std::string &path) {
    StudyFile file;
    file.Role = role;
    file.Path = path;
    QFile in(Text(path));
    if (!in.open(QIODevice::ReadOnly))
        return file;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&in))
        return file;
    file.Found = true;
    file.Bytes = in.size();
    file.Sha256 = hash.result().toHex().toStdString();
    return file;
}

std::vector<StudyFile> StudyInputs() {
    std::vector<StudyFile> files;
    files.push_back(
        DescribeFile("area configuration", State.BaseDir + "/" + AreaConfigurationName));
    const std::size_t features = std::min<std::size_t>(State.FeatureCount, MaxFeatures);
    for (std::size_t f = 1; f <= features; ++f)
        files.push_back(DescribeFile("chart feature " + std::to_string(f),
                                     FeatureFilePath(State.FeatureTable[f].FileName)));
    files.push_back(DescribeFile("ship contour", State.ShipFile));
    for (std::size_t t = 1; t <= Trials(); ++t) {
        const std::string &trial = State.TrialList[t];
        files.push_back(DescribeFile("trial " + std::to_string(t), trial));
        if (!State.RunOptions.HeadingFromCompass)
            files.push_back(
                DescribeFile("port file of trial " + std::to_string(t), PortFileName(trial)));
    }
    return files;
}

std::vector<StudyFile> StudyResults() {
    std::vector<StudyFile> files;
    const QDir results(Text(ResultsDir()));
    const QStringList names = results.entryList(QDir::Files, QDir::Name);
    for (const QString &name : names)
        files.push_back(DescribeFile(std::string(), results.filePath(name).toStdString()));
    return files;
}

QJsonDocument RunManifest(const std::string &reportName) {
    QJsonObject manifest;
    manifest["program"] = "Navorel";
    manifest["version"] = NAVOREL_VERSION;
    manifest["created_utc"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    manifest["report"] = Text(reportName);
    manifest["study_folder"] = Text(State.BaseDir);

    QJsonArray inputs;
    for (const StudyFile &file : StudyInputs())
        inputs.append(FileObject(file));
    manifest["inputs"] = inputs;

    const TRunOptions &run = State.RunOptions;
    QJsonObject options;
    options["save_extra_files"] = run.SaveExtraFiles;
    options["heading_from"] = run.HeadingFromCompass ? "compass" : "2 positions";
    options["coordinates"] = run.LatLonInput ? "Lat Lon" : "UTM";
    options["probability_of_collision"] = run.CollisionProbability;
    options["north_orientation_deg"] = run.NorthOrientation;
    options["station_statistics"] = ExtraOptions.StationStatistics;
    options["coverage"] = ExtraOptions.Coverage;
    options["confidence"] = ExtraOptions.Confidence;
    options["grid_headings"] = ExtraOptions.GridHeadings;
    manifest["options"] = options;

    QJsonObject counts;
    counts["axes"] = static_cast<int>(Axes());
    counts["chart_features"] = State.FeatureCount;
    counts["ship_contour_points"] = State.HullCount;
    counts["dense_contour_points"] = State.DenseCount;
    counts["trials"] = State.TrialCount;
    QJsonArray records;
    for (std::size_t t = 1; t <= Trials(); ++t)
        records.append(State.RecordCount[t]);
    counts["records"] = records;
    QJsonArray stations;
    for (std::size_t a = 1; a <= Axes(); ++a)
        stations.append(State.OutputStationCount[a]);
    counts["stations"] = stations;
    manifest["counts"] = counts;

    QJsonArray factors;
    for (int n = 2; n <= static_cast<int>(Trials()); ++n) {
        QJsonObject factor;
        factor["passages"] = n;
        factor["k"] = static_cast<double>(ToleranceFactorFor(n));
        factors.append(factor);
    }
    manifest["tolerance_factors"] = factors;

    QJsonArray results;
    for (const StudyFile &file : StudyResults())
        results.append(FileObject(file));
    manifest["results"] = results;
    return QJsonDocument(manifest);
}

bool WriteRunManifest(const std::string &path, const std::string &reportName, std::string &error) {
    QSaveFile file(Text(path));
    if (!file.open(QIODevice::WriteOnly)) {
        error = "cannot write the manifest " + path + ": " + file.errorString().toStdString();
        return false;
    }
    file.write(RunManifest(reportName).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        error = "cannot write the manifest " + path + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace navorel
