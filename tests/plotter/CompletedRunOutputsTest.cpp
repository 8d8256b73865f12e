/*
 * Takes one CompletedRunOutputs through a whole cycle: run start, run, run end, then the next
 * start. RunStudy is not handed the object, so the test itself brackets the run with RunStarts and
 * RunEnds, as any user of the class must. Between the two starts the outputs are offered, and
 * after the second each request gives null or false with a message.
 */
#include "GisStudy.h"

#include "plotter/CompletedRunOutputs.h"

#include <gtest/gtest.h>

#include <string>

namespace navorel {
namespace {

// The outputs of the completed run without any window: what a run of geographic trials
// offers once it has completed, and that a run starting drops all of it.
TEST(CompletedRunOutputs, OfferTheCompletedRunOnlyUntilTheNextStarts) {
    testing::StudyFolder study;
    testing::WriteStudy(study, true);
    CompletedRunOutputs outputs;
    outputs.RunStarts();
    testing::RunStudy(study, true);
    outputs.RunEnds();
    ASSERT_TRUE(outputs.Available());

    std::string zone, error;
    ASSERT_TRUE(outputs.TrialZoneText(zone, error)) << error;
    EXPECT_EQ(zone, "33N");
    // Two different refusals: a well-formed zone that contradicts the trials' 33N, and "33", which
    // lacks the hemisphere letter. The first must leave no file behind.
    EXPECT_FALSE(outputs.ExportForGis(study / "other.geojson", "34N", error));
    EXPECT_NE(error.find("zone 33N, not 34N"), std::string::npos) << error;
    EXPECT_FALSE(outputs.ExportForGis(study / "bad.geojson", "33", error));
    EXPECT_EQ(error, "'33' is not a UTM zone such as 33N or 33S.");
    EXPECT_FALSE(study.Exists("other.geojson"));
    EXPECT_EQ(outputs.KeptSweptAreas(), nullptr) << "computed only when asked for";
    ASSERT_TRUE(outputs.ExportForGis(study / "study.geojson", "", error)) << error;
    EXPECT_TRUE(study.Exists("study.geojson"));
    const SweptAreas *swept = outputs.KeptSweptAreas();
    ASSERT_NE(swept, nullptr) << "the export's swept areas are kept for the plot";
    // Comparing addresses, not contents, shows that the kept areas are handed back and not
    // computed again.
    EXPECT_EQ(outputs.ComputedSweptAreas(error), swept);
    ASSERT_NE(outputs.ToleranceBounds(), nullptr);
    EXPECT_EQ(outputs.ToleranceBounds()->Axes.size(), 2u);

    // From here swept must not be read, because the new start drops the areas it points to.
    outputs.RunStarts();
    EXPECT_FALSE(outputs.Available());
    EXPECT_EQ(outputs.KeptSweptAreas(), nullptr);
    EXPECT_EQ(outputs.ToleranceBounds(), nullptr);
    EXPECT_EQ(outputs.ComputedSweptAreas(error), nullptr);
    EXPECT_EQ(error, "The swept areas are there once a run has completed.");
    EXPECT_FALSE(outputs.ExportForGis(study / "during.geojson", "", error));
    EXPECT_EQ(error, "The study can be exported when the run has finished.");
    EXPECT_FALSE(outputs.SaveReport(study / "during.pdf", {}, error));
    EXPECT_EQ(error, "The report can be saved once a run has completed.");
    EXPECT_FALSE(study.Exists("during.geojson"));
    EXPECT_FALSE(study.Exists("during.pdf"));
}

} // namespace
} // namespace navorel
