#pragma once
// navorel-import csv: every export read first, then one trial file per export written into
// the study's Trials folder (all or none), and the commands that run them printed.

#include "import/CsvImport.h"

#include <ostream>
#include <string>
#include <vector>

namespace navorel {

struct CsvImportRequest {
    CsvOptions Options;
    std::vector<std::string> Inputs;
    std::string Study = "."; // the study folder; trials go to its Trials folder
    std::string Ship;        // for the printed commands; may be empty
    std::string Scenario = "imported";
    bool Overwrite = false; // replace trial files that exist with other content
    bool Strict = false;    // refuse an export with any row that cannot be read
};

// Exit status 0 when the trials were written, 1 when an input was refused (nothing is
// written then). The summary and the commands go to out, messages to err.
int RunCsvImport(const CsvImportRequest &request, std::ostream &out, std::ostream &err);

} // namespace navorel
