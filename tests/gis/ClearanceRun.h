#pragma once
// A START with the clearances on, in a study of three trials, and the fields of the CSV
// files it writes: shared by the clearance and fairway edge tests.

#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "gis/Clearances.h"
#include "state/ExtraOptions.h"
#include "state/Variables_graph.h"
#include "stats/RunExtras.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace navorel::testing {

// START in the study folder with the ship "ship.txt" and the UTM trials Trials/run1.txt to
// run3.txt, the clearances on and measured (or, without the computation, offered by no
// front end).
inline void StartWithClearances(StudyFolder &study, bool withComputation = true) {
    State.TrialCount = 0;
    ExtraOptions.Clearances = true;
    SetClearanceComputation(withComputation ? RunClearances : nullptr);
    TestHost host;
    host.Coordinates = 0; // UTM
    host.Ship = {true, {study / "ship.txt"}};
    host.Trials = {
        true, {study / "Trials/run1.txt", study / "Trials/run2.txt", study / "Trials/run3.txt"}};
    study.Enter();
    try {
        StartClick(host);
    } catch (...) {
        study.Leave();
        throw;
    }
    study.Leave();
}

// The field of a CSV file's row (row 0 its header) by its header name.
inline std::string CsvFieldOf(const std::string &file, std::size_t row, const std::string &name) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::string field;
        std::istringstream cells(line);
        while (std::getline(cells, field, ','))
            fields.push_back(field);
        if (!line.empty() && line.back() == ',')
            fields.emplace_back();
        rows.push_back(fields);
    }
    for (std::size_t c = 0; c < rows.at(0).size(); ++c)
        if (rows[0][c] == name)
            return rows.at(row).at(c);
    ADD_FAILURE() << "no column " << name;
    return "";
}

} // namespace navorel::testing
