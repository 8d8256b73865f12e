#pragma once
// A small study for whole runs of the statistics tests: three axes along a fairway, six
// passages of a 24 m ship in UTM coordinates with a compass, a fairway edge.

#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace navorel::testing {

inline constexpr int StudyPassages = 6;

// A study of three axes along a fairway, six passages of a 24 m ship at different lateral
// offsets, and a fairway edge 40 m north. The edge runs east, as axes 1 and 2 do, so their
// stations all sample it; axis 3 runs west, and only its first station samples the edge's
// last point (its probability file shows axis 2's distances for the others).
inline void WriteStatisticsStudy(StudyFolder &study) {
    study.Write("viewer_Rirar10.cfg",
                "Statistics study\r\n\r\n\r\n\r\n-50 250 -60\r\n\r\n\r\n\r\n3\r\n\r\n"
                "0 200 0 10 10\r\n0 200 0 -10 10\r\n200 0 0 0 10\r\n\r\n\r\n\r\n\r\n\r\n"
                "1\r\nchart/edge.txt 2 2\r\n");
    study.Write("chart/edge.txt", "-5 40\r\n210 40\r\n");
    study.Write("ship.txt",
                "ship\r\nx y\r\n-12 -3\r\n10 -3\r\n14 0\r\n10 3\r\n-12 3\r\n-12 -3\r\n");
    const double bases[] = {-3, 2, 5, -6, 0, 4};
    for (int trial = 0; trial < 6; ++trial) {
        std::string text = "Time Heading Easting Northing\r\n";
        for (int i = 0; i < 40; ++i) {
            const double x = -30 + 6.5 * i;
            const double y = bases[trial] + 0.05 * x + 0.4 * std::sin(0.3 * i + trial);
            char line[100];
            std::snprintf(line, sizeof line, "%d %.3f %.3f %.3f\r\n", i, 87.14 + trial * 0.3, x, y);
            text += line;
        }
        study.Write("Trials/run" + std::to_string(trial + 1) + ".txt", text);
    }
}

// Runs the study in its folder with the collision option on or off; returns its Results.
inline std::map<std::string, std::string> RunStatisticsStudy(StudyFolder &study, bool collision) {
    WriteStatisticsStudy(study);
    State.TrialCount = 0;
    TestHost host;
    host.Coordinates = 0; // UTM
    host.Collision = collision ? 0 : 1;
    host.Ship = {true, {study / "ship.txt"}};
    host.Trials = {true, {}};
    for (int trial = 1; trial <= StudyPassages; ++trial)
        host.Trials.Files.push_back(study / ("Trials/run" + std::to_string(trial) + ".txt"));
    study.Enter();
    EXPECT_NO_THROW(StartClick(host));
    study.Leave();
    return study.Results();
}

} // namespace navorel::testing
