#pragma once
// The handlers of the four option groups of the main window. Each takes the selected item
// (0 or 1; any other index, that is no selection, leaves its switch unchanged).

namespace navorel {

// "Save extra files to disk:" yes/no. First creates BaseDir + "/Results/" when it is
// missing (one level, errors ignored); before the first START (no BaseDir yet) it creates
// no folder.
void RadioGroup1Click(int itemIndex);
// "Heading from:" "2 positions" / "compass".
void RadioGroup2Click(int itemIndex);
// "Coordinates:" "UTM" / "Lat Lon".
void RadioGroup3Click(int itemIndex);
// "Probability of collision:" yes/no.
void RadioGroup4Click(int itemIndex);

// The selections that the four groups start with: "no", "compass", "Lat Lon", "no".
inline constexpr int DefaultOptionItem = 1;

} // namespace navorel
