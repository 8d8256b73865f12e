#include "batch/BatchOutput.h"

namespace navorel {

// A build without the plotter: the program holds its output functions itself (the GIS
// export, and stand-ins that decline pictures and reports).
const BatchOutputFunctions *LoadBatchOutput(std::string &) { return navorel_batch_output(); }

} // namespace navorel
