#include "app/Options.h"

#include "state/Variables_graph.h"

#include <sys/stat.h>

namespace navorel {

void RadioGroup1Click(int itemIndex) {
    // The Results folder is made under the captured working directory only; a click
    // before the first START has none and makes no folder.
    if (!State.BaseDir.empty()) {
        const std::string results = PublishedResultsDir();
        struct stat info {};
        if (::stat(results.c_str(), &info) != 0)
            ::mkdir(results.c_str(), 0777); // one level; a failure shows when files are written
    }
    if (itemIndex == 0)
        State.RunOptions.SaveExtraFiles = true;
    else if (itemIndex == 1)
        State.RunOptions.SaveExtraFiles = false;
}

void RadioGroup2Click(int itemIndex) {
    if (itemIndex == 0)
        State.RunOptions.HeadingFromCompass = false;
    else if (itemIndex == 1)
        State.RunOptions.HeadingFromCompass = true;
}

void RadioGroup3Click(int itemIndex) {
    if (itemIndex == 0)
        State.RunOptions.LatLonInput = false;
    else if (itemIndex == 1)
        State.RunOptions.LatLonInput = true;
}

void RadioGroup4Click(int itemIndex) {
    if (itemIndex == 0)
        State.RunOptions.CollisionProbability = true;
    else if (itemIndex == 1)
        State.RunOptions.CollisionProbability = false;
}

} // namespace navorel
