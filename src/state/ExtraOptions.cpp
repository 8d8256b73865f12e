/*
 * Holds the one set of extra options of the process and answers questions about them. A feature's
 * role starts from its type code and is then replaced by the settings that name its file.
 */
#include "state/ExtraOptions.h"

namespace navorel {

ExtraOptionSettings ExtraOptions;

// NaN fails both comparisons and so is refused.
bool UsableProportion(double p) { return p > 0 && p < 1; }

bool WritesStationStatistics() { return ExtraOptions.StationStatistics || ExtraOptions.Clearances; }

FeatureRole DefaultFeatureRole(int type) {
    if (type == 2)
        return FeatureRole::Edge;
    return type == 5 ? FeatureRole::Line : FeatureRole::Obstacle;
}

const char *FeatureRoleName(FeatureRole role) {
    switch (role) {
    case FeatureRole::Obstacle:
        return "obstacle";
    case FeatureRole::Edge:
        return "edge";
    case FeatureRole::Line:
        return "line";
    case FeatureRole::Off:
        return "off";
    }
    return "obstacle";
}

bool ParseFeatureRole(std::string_view text, FeatureRole &role) {
    // Edge is not tried, so "edge" returns false and leaves role as it was.
    for (const FeatureRole r : {FeatureRole::Obstacle, FeatureRole::Line, FeatureRole::Off})
        if (text == FeatureRoleName(r)) {
            role = r;
            return true;
        }
    return false;
}

bool SameFeatureFile(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] == '\\' ? '/' : a[i], y = b[i] == '\\' ? '/' : b[i];
        if (x != y)
            return false;
    }
    return true;
}

FeatureRole RoleOfFeature(std::string_view file, int type) {
    FeatureRole role = DefaultFeatureRole(type);
    // The loop runs on after a match: settings of Off and then Line for one file give Line.
    for (const FeatureRoleSetting &setting : ExtraOptions.FeatureRoles)
        if (SameFeatureFile(setting.File, file))
            role = setting.Role;
    return role;
}

} // namespace navorel
