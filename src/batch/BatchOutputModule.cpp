#include "batch/BatchOutput.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace navorel {

namespace {

// The module's file name and its installed folder relative to the program's, from the
// build (NAVOREL_OUTPUT_MODULE, NAVOREL_OUTPUT_MODULE_DIR).
constexpr const char *ModuleFile = NAVOREL_OUTPUT_MODULE;
constexpr const char *InstalledFolder = NAVOREL_OUTPUT_MODULE_DIR;

// The folder of the running program, from the kernel's link to its file ("" when unknown).
// Neither the working directory nor the environment enters: nothing outside the program
// chooses the code it loads.
std::string ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return "";
    const std::string program(path, static_cast<std::size_t>(n));
    const auto slash = program.find_last_of('/');
    return slash == std::string::npos ? "" : program.substr(0, slash);
}

} // namespace

const BatchOutputFunctions *LoadBatchOutput(std::string &error) {
    const std::string folder = ProgramFolder();
    const std::string need =
        std::string("--plot, --report, --gis and --clearances need the output module ") +
        ModuleFile + " beside navorel-batch or in " + InstalledFolder;
    if (folder.empty()) {
        error = need + ", and the folder of navorel-batch is not known (/proc/self/exe)";
        return nullptr;
    }
    std::string reasons;
    for (const std::string &path :
         {folder + "/" + ModuleFile, folder + "/" + InstalledFolder + "/" + ModuleFile}) {
        // Everything is bound at once, so that a module that does not fit this program
        // fails here, before the run, and not in the middle of the output.
        void *module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char *reason = ::dlerror();
            reasons += (reasons.empty() ? "" : "; ") + std::string(reason ? reason : path);
            // A module that is present but cannot be loaded is not passed over for another.
            if (::access(path.c_str(), F_OK) == 0)
                break;
            continue;
        }
        // The module stays loaded until the program ends: its libraries keep state (the
        // application object of the pictures) that must not be unloaded under them.
        using Entry = const BatchOutputFunctions *(*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(module, "navorel_batch_output"));
        const BatchOutputFunctions *functions = entry != nullptr ? entry() : nullptr;
        if (functions == nullptr || functions->Version != BatchOutputVersion) {
            error = path + " is not the output module of this navorel-batch (version " +
                    (functions != nullptr ? std::to_string(functions->Version) : "unknown") +
                    ", needed " + std::to_string(BatchOutputVersion) + ")";
            return nullptr;
        }
        return functions;
    }
    error = need + ": " + reasons;
    return nullptr;
}

} // namespace navorel
