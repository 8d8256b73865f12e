/*
 * Carries the window's choices and the study folder from one session to the next through
 * QSettings. Saving and restoring walk the same key table and look widgets up by object name, so a
 * renamed widget is skipped without an error and a changed key loses the stored value. Restoring
 * can also change the process's current folder, so it has to run before anything that opens files
 * by relative path.
 */
#include "app/MainWindowSettings.h"

#include "plotter/RadioGroup.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QString>
#include <QWidget>

namespace navorel {

namespace {

constexpr const char *AreaConfigurationName = "viewer_Rirar10.cfg";

// The option groups by their names in the window, and their keys. "Convert true headings
// to grid" is not among them: it changes the results themselves, so every session starts
// with it off and a user turns it on for the run that asks for it.
struct OptionKey {
    const char *group;
    const char *key;
};
constexpr OptionKey OptionKeys[] = {{"RadioGroup1", "options/extraFiles"},
                                    {"RadioGroup2", "options/heading"},
                                    {"RadioGroup3", "options/coordinates"},
                                    {"RadioGroup4", "options/collision"},
                                    {"StationStatisticsGroup", "options/stationStatistics"}};
// "Clearances" adds files of its own and changes none: it is kept like the groups.
constexpr const char *ClearancesBox = "ClearancesCheckBox";
constexpr const char *ClearancesKey = "options/clearances";
constexpr const char *NorthOrientationKey = "options/northOrientation";
constexpr const char *StudyFolderKey = "study/folder";

// A folder counts as a study folder only if this regular file lies directly in it; subfolders are
// not searched.
bool HoldsAreaConfiguration(const QString &folder) {
    return QFileInfo(QDir(folder).filePath(QString::fromLatin1(AreaConfigurationName))).isFile();
}

} // namespace

void RestoreMainWindow(QWidget &form1, QSettings &settings) {
    for (const OptionKey &option : OptionKeys) {
        auto *group = form1.findChild<RadioGroup *>(QString::fromLatin1(option.group));
        if (group == nullptr || !settings.contains(QString::fromLatin1(option.key)))
            continue;
        // toInt gives 0 for text that is no number, and 0 is a valid item; the flag keeps such a
        // value from selecting the first one.
        bool number = false;
        const int item = settings.value(QString::fromLatin1(option.key)).toInt(&number);
        // With three items only 0 to 2 are accepted; a stored 3 leaves the group as it was.
        if (number && item >= 0 && item < group->Count())
            group->SetItemIndex(item);
    }
    auto *clearances = form1.findChild<QCheckBox *>(QString::fromLatin1(ClearancesBox));
    if (clearances != nullptr && settings.contains(QString::fromLatin1(ClearancesKey)))
        clearances->setChecked(settings.value(QString::fromLatin1(ClearancesKey)).toBool());
    auto *edit1 = form1.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    if (edit1 != nullptr && settings.contains(QString::fromLatin1(NorthOrientationKey)))
        edit1->setText(settings.value(QString::fromLatin1(NorthOrientationKey)).toString());

    // A current folder that already holds the configuration wins over the stored one. A missing
    // key gives an empty string and changes nothing.
    const QString folder = settings.value(QString::fromLatin1(StudyFolderKey)).toString();
    if (!folder.isEmpty() && !HoldsAreaConfiguration(QDir::currentPath()) &&
        HoldsAreaConfiguration(folder))
        QDir::setCurrent(folder);
}

void SaveMainWindow(const QWidget &form1, QSettings &settings) {
    for (const OptionKey &option : OptionKeys) {
        const auto *group = form1.findChild<RadioGroup *>(QString::fromLatin1(option.group));
        // A group without a selection (negative index) keeps its previously stored value.
        if (group != nullptr && group->ItemIndex() >= 0)
            settings.setValue(QString::fromLatin1(option.key), group->ItemIndex());
    }
    if (const auto *clearances = form1.findChild<QCheckBox *>(QString::fromLatin1(ClearancesBox)))
        settings.setValue(QString::fromLatin1(ClearancesKey), clearances->isChecked());
    if (const auto *edit1 = form1.findChild<QLineEdit *>(QStringLiteral("Edit1")))
        settings.setValue(QString::fromLatin1(NorthOrientationKey), edit1->text());
    // Leaving from some other folder keeps the last study folder on record.
    if (HoldsAreaConfiguration(QDir::currentPath()))
        settings.setValue(QString::fromLatin1(StudyFolderKey), QDir::currentPath());
    settings.sync();
}

} // namespace navorel
