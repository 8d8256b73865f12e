/*
 * Asks for the export's file and UTM zone and closes with acceptance only when both can be used.
 * The constructor builds the fields and wires the buttons; the Export button leads to accept,
 * which checks the texts and either closes the dialog or shows the problem and keeps it open. The
 * caller reads the answers afterwards through Path and ZoneText, which trim the fields' current
 * text.
 */
#include "plotter/GisExportDialog.h"

#include "gis/GisExport.h"
#include "gis/UtmZone.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace navorel {

GisExportDialog::GisExportDialog(const QString &trialZone, const QString &note,
                                 const QString &lastZone, const QString &lastPath, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("GisExportDialog"));
    setWindowTitle(QStringLiteral("Export for GIS"));

    FileEdit = new QLineEdit(lastPath, this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    FileEdit->setMinimumWidth(320);
    auto *choose = new QPushButton(QStringLiteral("Choose..."), this);
    choose->setObjectName(QStringLiteral("ChooseFileButton"));
    connect(choose, &QPushButton::clicked, this, &GisExportDialog::ChooseFile);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(FileEdit);
    fileRow->addWidget(choose);

    // A zone named by the trials wins over the last one used and is locked below, so that the user
    // can't contradict the trials' own positions.
    ZoneEdit = new QLineEdit(trialZone.isEmpty() ? lastZone : trialZone, this);
    ZoneEdit->setObjectName(QStringLiteral("ZoneEdit"));
    ZoneEdit->setPlaceholderText(QStringLiteral("such as 33N or 33S"));
    ZoneEdit->setMaxLength(3);
    ZoneEdit->setReadOnly(!trialZone.isEmpty());

    // The layouts are made without a parent; adding the row to the form and the form to the
    // dialog's layout hands over their ownership.
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("File:"), fileRow);
    form->addRow(QStringLiteral("UTM zone:"), ZoneEdit);

    auto *noteLabel = new QLabel(note, this);
    noteLabel->setObjectName(QStringLiteral("NoteLabel"));
    noteLabel->setWordWrap(true);
    ProblemLabel = new QLabel(this);
    ProblemLabel->setObjectName(QStringLiteral("ProblemLabel"));
    ProblemLabel->setWordWrap(true);
    // Hidden until accept finds something to report.
    ProblemLabel->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton(QStringLiteral("Export"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &GisExportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &GisExportDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(noteLabel);
    layout->addWidget(ProblemLabel);
    layout->addWidget(buttons);
}

QString GisExportDialog::Path() const { return FileEdit->text().trimmed(); }

QString GisExportDialog::ZoneText() const { return ZoneEdit->text().trimmed(); }

void GisExportDialog::accept() {
    QString problem;
    UtmZone zone;
    // The file is checked before the zone, so one problem is shown at a time; an empty path has no
    // known ending and is expected to stop here too.
    if (GisFormatOf(QFile::encodeName(Path()).toStdString()) == GisFormat::Unknown)
        problem = QStringLiteral("Choose a GeoPackage (.gpkg) or GeoJSON (.geojson) file.");
    else if (!ParseUtmZone(ZoneText().toStdString(), zone))
        problem = QStringLiteral("Give the UTM zone of the grid, such as 33N or 33S.");
    if (problem.isEmpty()) {
        QDialog::accept();
        return;
    }
    ProblemLabel->setText(problem);
    ProblemLabel->show();
}

void GisExportDialog::ChooseFile() {
    QFileDialog dialog(this, QStringLiteral("Export for GIS..."), Path());
    dialog.setObjectName(QStringLiteral("GisFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The order matters: the first filter matches the default suffix set below, and the second is
    // compared by index when the filter changes.
    const QStringList filters{QStringLiteral("GeoPackage, UTM grid (*.gpkg)"),
                              QStringLiteral("GeoJSON, longitude and latitude (*.geojson)")};
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QStringLiteral("gpkg"));
    // Keeps the suffix in step with the filter, so that a name typed as run becomes run.geojson
    // under the second filter. Capturing the locals by reference works because exec returns before
    // they go out of scope.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, &filters](const QString &f) {
        dialog.setDefaultSuffix(f == filters[1] ? QStringLiteral("geojson")
                                                : QStringLiteral("gpkg"));
    });
    // Cancelling leaves the path in the field as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        FileEdit->setText(dialog.selectedFiles().constFirst());
}

} // namespace navorel
