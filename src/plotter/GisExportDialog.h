#pragma once
// The questions of an export for a GIS: the file (a GeoPackage or GeoJSON) and the UTM
// zone of the grid. Geographic trials name the zone themselves and the field only shows it;
// for grid trials the user types it, and the dialog accepts only a zone such as 33N.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace navorel {

class GisExportDialog : public QDialog {
    Q_OBJECT

  public:
    // trialZone: the zone the trials name ("" when they name none); note: what the dialog
    // says about it. lastZone and lastPath fill the fields otherwise.
    GisExportDialog(const QString &trialZone, const QString &note, const QString &lastZone,
                    const QString &lastPath, QWidget *parent = nullptr);

    QString Path() const;
    QString ZoneText() const;

    void accept() override;

  private:
    void ChooseFile();

    QLineEdit *FileEdit;
    QLineEdit *ZoneEdit;
    QLabel *ProblemLabel;
};

} // namespace navorel
