#pragma once
// The checklist of the chart features' roles in the clearances, opened from the main
// window: one row per feature of types 1 to 5 of the area configuration, a check for
// whether it is measured and one for whether it is a line to cross (a leading, range or
// reporting line, whose crossings count and never a contact). Unchecked "measured" leaves
// the feature out; unchecked "line to cross" makes it an obstacle (the fairway edge for
// type 2). The rows start at the roles given so far, else at the types' defaults.

#include "io/AreaConfiguration.h"
#include "state/ExtraOptions.h"

#include <QDialog>

#include <vector>

class QTableWidget;

namespace navorel {

class FeatureRolesDialog : public QDialog {
    Q_OBJECT

  public:
    FeatureRolesDialog(const std::vector<ConfiguredFeature> &features,
                       const std::vector<FeatureRoleSetting> &roles, QWidget *parent = nullptr);

    // The roles of the rows that differ from their types' defaults, in feature order:
    // empty when every feature keeps its default.
    std::vector<FeatureRoleSetting> Roles() const;

  private:
    std::vector<ConfiguredFeature> features_; // of types 1 to 5, one per row
    QTableWidget *FeatureRoleTable;
};

} // namespace navorel
