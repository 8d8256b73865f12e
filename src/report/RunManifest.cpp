/*
 * Saves the manifest text of the run through QSaveFile, which leaves an existing file at path
 * untouched until commit succeeds. A failed write is not tested here because commit then fails and
 * reports it.
 */
#include "report/RunManifest.h"

#include <QSaveFile>
#include <QString>

namespace navorel {

bool WriteRunManifest(const std::string &path, const std::string &reportName, std::string &error) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        error = "cannot write the manifest " + path + ": " + file.errorString().toStdString();
        return false;
    }
    const std::string text = RunManifestText(reportName);
    file.write(text.data(), static_cast<qint64>(text.size()));
    if (!file.commit()) {
        error = "cannot write the manifest " + path + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace navorel
