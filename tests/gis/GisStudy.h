#pragma once
// The study of the GIS tests, and a START driven in it through the test host.

#include "StudyFolder.h"
#include "TestHost.h"

#include "app/RunSequence.h"
#include "gis/CompletedRun.h"
#include "state/Variables_graph.h"

#include <gtest/gtest.h>

#include <string>

namespace navorel::testing {

// Two axes (the second north-south), six chart features of which one has a type that is
// drawn by no one, a six-point ship contour and two trials of 30 records near 55.5 N 13.8 E,
// in UTM zone 33 grid metres or in latitude and longitude.
inline void WriteStudy(StudyFolder &study, bool geographic) {
    study.Write("viewer_Rirar10.cfg", "GIS study\r\n\r\n\r\n\r\n424000 425000 6150800\r\n\r\n\r\n"
                                      "\r\n2\r\n\r\n424200 424500 6151080 6151110 30\r\n"
                                      "424550 424550 6151000 6151200 20\r\n\r\n\r\n\r\n\r\n\r\n"
                                      "6\r\nchart/coast.txt 3 1\r\nchart/edge.txt 3 2\r\n"
                                      "chart/buoys.txt 2 3\r\nchart/beacon.txt 1 4\r\n"
                                      "chart/mole.txt 2 5\r\nchart/other.txt 2 7\r\n");
    // The coast is held relative to 408568.434 6098705.486.
    study.Write("chart/coast.txt", "15600 52400\r\n15700 52450\r\n15800 52420\r\n");
    study.Write("chart/edge.txt", "424100 6151150\r\n424400 6151160\r\n424700 6151150\r\n");
    study.Write("chart/buoys.txt", "424300 6151140\r\n424400 6151040\r\n");
    study.Write("chart/beacon.txt", "424600 6151050\r\n");
    study.Write("chart/mole.txt", "424150 6151000\r\n424180 6151030\r\n");
    study.Write("chart/other.txt", "424150 6151200\r\n424180 6151230\r\n");
    study.Write("ship.txt",
                "ship\r\nx y\r\n-12 -3\r\n10 -3\r\n14 0\r\n10 3\r\n-12 3\r\n-12 -3\r\n");
    std::string t1 = geographic ? "Time Heading Lat Lon\r\n" : "Time Heading Easting Northing\r\n";
    std::string t2 = t1;
    for (int i = 0; i < 30; ++i) {
        const std::string t = std::to_string(i);
        if (geographic) {
            t1 += t + " 90.0 55.5 " + std::to_string(13.8 + 0.0002 * i) + "\r\n";
            t2 += t + " 91.5 55.5001 " + std::to_string(13.7999 + 0.0002 * i) + "\r\n";
        } else {
            t1 += t + " 87.6 " + std::to_string(424200 + 12 * i) + " " +
                  std::to_string(6151090 + 0.5 * i) + "\r\n";
            t2 += t + " 92.0 " + std::to_string(424190 + 12.5 * i) + " " +
                  std::to_string(6151100 - 0.4 * i) + "\r\n";
        }
    }
    study.Write("Trials/run1.txt", t1);
    study.Write("Trials/run2.txt", t2);
}

// Drives a START in the study with the trials in the given coordinates and remembers it.
inline void RunStudy(StudyFolder &study, bool geographic) {
    State.TrialCount = 0;
    TestHost host;
    host.Coordinates = geographic ? 1 : 0;
    host.Ship = {true, {study / "ship.txt"}};
    host.Trials = {true, {study / "Trials/run1.txt", study / "Trials/run2.txt"}};
    study.Enter();
    ForgetCompletedRun();
    ASSERT_NO_THROW(StartClick(host));
    study.Leave();
}

} // namespace navorel::testing
