// Copies laid over the deformer runs of the path layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "clone_fixture.h"
#include "deform/spline_path.h"

using namespace clonetest;

namespace {

// A path layout of one record whose runs start at the given path distances
// of the rig's (single, open) spline and end at the next one.
void LayOutRuns(Rig& rig, QN_SplinePath& path, const std::vector<float>& bounds, int skipped = -1) {
    rig->ComputePathRange();
    QN_PathRecord rec;
    rec.Spline = rig.shape.GetSpline(0);
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        QN_SegmentDeformer d;
        QN_Knot k = rig->RangeStart;
        rig->WalkKnot(k, bounds[i], false, false);
        d.StartKnot = k;
        d.RunLength = bounds[i + 1] - bounds[i];
        d.Skip = (int)i == skipped ? 1 : 0;
        rec.Deformers.push_back(d);
    }
    rec.DeformerCount = (int)rec.Deformers.size();
    path.Records.push_back(rec);
    path.RecordCount = 1;
    rig->PathObject = &path;
}

std::vector<float> SortedPathPositions(Rig& rig) {
    std::vector<float> out;
    for (const QN_Knot& k : rig->Placements) {
        EXPECT_LT(Dist(k.Knot.Knot(), PointAtPathDistance(rig.shape, k.PathPos)), 1e-3f);
        out.push_back(k.PathPos);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(CloneOverRuns, CountFollowsTheRemainingBudgetAndTheLastRunTakesTheRest) {
    Rig rig(fixtures::ShapeOf({XLine({0, 30})}));
    QN_SplinePath path;
    LayOutRuns(rig, path, {0, 12, 22, 30});  // runs of 12, 10 and 8
    rig->Settings.Filling = 2;
    rig->Settings.RepeatX = 7;
    rig->DistributeOverPathRecords();
    // 3 on the longest run (7 left over 3 runs does not divide), 2 on the
    // next, and the last run takes the 2 that are left; each run's copies
    // divide it evenly.
    const std::vector<float> want = {3, 6, 9, 12 + 10.0f / 3, 12 + 20.0f / 3, 22 + 8.0f / 3, 22 + 16.0f / 3};
    const std::vector<float> got = SortedPathPositions(rig);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-3) << i;
}

TEST(CloneOverRuns, SkippedRunsTakeNothing) {
    Rig rig(fixtures::ShapeOf({XLine({0, 30})}));
    QN_SplinePath path;
    LayOutRuns(rig, path, {0, 12, 22, 30}, 0);
    rig->Settings.Filling = 1;
    rig->Settings.Distance = 2.0f;
    rig->Settings.RepeatX = 100;
    rig->DistributeOverPathRecords();
    ASSERT_FALSE(rig->Placements.empty());
    for (float d : SortedPathPositions(rig)) EXPECT_GT(d, 12.0f);
}

TEST(CloneOverRuns, SpacingFillingIsBounded) {
    Rig rig(fixtures::ShapeOf({XLine({0, 30})}));
    QN_SplinePath path;
    LayOutRuns(rig, path, {0, 12, 22, 30});
    rig->Settings.Filling = 1;
    rig->Settings.Distance = 1e-4f;  // 300,000 copies as asked
    rig->Settings.RepeatX = 1;
    rig->DistributeOverPathRecords();
    EXPECT_EQ(rig->Placements.Count(), kMaxClonesPerPass);

    rig->Placements.ZeroCount();
    rig->Settings.Distance = 0.0f;  // no spacing: nothing
    rig->DistributeOverPathRecords();
    EXPECT_EQ(rig->Placements.Count(), 0);
}

}  // namespace
