/*
 * Shows a table with one row per chart feature and turns its ticks back into role settings. The
 * constructor keeps the features it can show in features_, works out each one's present role and
 * sets the ticks from it. Roles() later reads the ticks, pairing row i with features_[i], so the
 * rows must stay in the order in which they were filled. It returns only the roles that differ
 * from the default of the feature's type.
 */
#include "app/FeatureRolesDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace navorel {

namespace {

// The role of a feature under the settings, the last for its file counting.
FeatureRole RoleUnder(const std::vector<FeatureRoleSetting> &roles,
                      const ConfiguredFeature &feature) {
    FeatureRole role = DefaultFeatureRole(feature.TypeCode);
    // The loop runs on past a match: with Off and then Line set for one file, the result is Line.
    // Without a match the type's default stands.
    for (const FeatureRoleSetting &setting : roles)
        if (SameFeatureFile(setting.File, feature.FileName))
            role = setting.Role;
    return role;
}

// The flags leave out editing and selecting, so the user can change the tick but not the text. The
// caller must hand the item to a table, which then owns it.
QTableWidgetItem *CheckItem(const QString &text, bool checked) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

} // namespace

FeatureRolesDialog::FeatureRolesDialog(const std::vector<ConfiguredFeature> &features,
                                       const std::vector<FeatureRoleSetting> &roles,
                                       QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FeatureRolesDialog"));
    setWindowTitle(QStringLiteral("Feature roles"));
    // A feature of another type, such as 0 or 6, gets no row and so never appears in what Roles()
    // returns. This must come before the table is made, whose row count is the size of features_.
    for (const ConfiguredFeature &feature : features)
        if (feature.TypeCode >= 1 && feature.TypeCode <= 5)
            features_.push_back(feature);

    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(
        QStringLiteral("The chart features in the clearances. Unchecked \"measured\" leaves a "
                       "feature out; a line to cross counts its crossings, never a contact."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    FeatureRoleTable = new QTableWidget(static_cast<int>(features_.size()), 3, this);
    FeatureRoleTable->setObjectName(QStringLiteral("FeatureRoleTable"));
    FeatureRoleTable->setHorizontalHeaderLabels({QStringLiteral("measured: point file"),
                                                 QStringLiteral("type"),
                                                 QStringLiteral("line to cross")});
    FeatureRoleTable->verticalHeader()->hide();
    FeatureRoleTable->setSelectionMode(QAbstractItemView::NoSelection);
    for (std::size_t i = 0; i < features_.size(); ++i) {
        const ConfiguredFeature &feature = features_[i];
        const FeatureRole role = RoleUnder(roles, feature);
        const int row = static_cast<int>(i);
        FeatureRoleTable->setItem(
            row, 0, CheckItem(QString::fromStdString(feature.FileName), role != FeatureRole::Off));
        auto *type = new QTableWidgetItem(QString::number(feature.TypeCode));
        type->setFlags(Qt::ItemIsEnabled);
        FeatureRoleTable->setItem(row, 1, type);
        // Edge and Obstacle give the same ticks, measured without line; Roles() tells them apart
        // by the type's default.
        FeatureRoleTable->setItem(row, 2, CheckItem(QString(), role == FeatureRole::Line));
    }
    FeatureRoleTable->resizeColumnsToContents();
    layout->addWidget(FeatureRoleTable);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Both buttons only close the dialog with a result; the ticks stay in the table for Roles() to
    // read.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::vector<FeatureRoleSetting> FeatureRolesDialog::Roles() const {
    std::vector<FeatureRoleSetting> roles;
    for (std::size_t i = 0; i < features_.size(); ++i) {
        const int row = static_cast<int>(i);
        // The constructor fills columns 0 and 2 of every row, so item() has a cell to return here.
        const bool measured = FeatureRoleTable->item(row, 0)->checkState() == Qt::Checked;
        const bool line = FeatureRoleTable->item(row, 2)->checkState() == Qt::Checked;
        const ConfiguredFeature &feature = features_[i];
        // Unticked "measured" wins over a ticked line. With both ticked, a feature whose default
        // is Edge becomes Line and is listed; with the line unticked it is Edge again and is left
        // out.
        const FeatureRole role = !measured ? FeatureRole::Off
                                 : line    ? FeatureRole::Line
                                 : DefaultFeatureRole(feature.TypeCode) == FeatureRole::Edge
                                     ? FeatureRole::Edge
                                     : FeatureRole::Obstacle;
        if (role != DefaultFeatureRole(feature.TypeCode))
            roles.push_back({feature.FileName, role});
    }
    return roles;
}

} // namespace navorel
