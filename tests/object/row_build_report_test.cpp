// The row build report: served by ID, one status per row, a status moves
// with its row when the row table grows, and a row that does not exist
// reads as not built.
#include "molding_fixture.h"

namespace {

TEST(RowBuildReport, ServedByIdAndFollowsTheRows) {
    moldtest::MoldingScene scene;
    scene.AddRows(2);
    auto* report = static_cast<IQN_RowBuildReport*>(scene.obj->GetInterface(QN_ROW_BUILD_REPORT_INTERFACE_ID));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetID(), QN_ROW_BUILD_REPORT_INTERFACE_ID);
    ASSERT_EQ(report->RowCount(), 2);
    EXPECT_EQ(report->RowBuildStatus(0).Outcome, QN_RowBuildOutcome::NotBuilt);

    QN_RowBuildStatus limit;
    limit.Outcome = QN_RowBuildOutcome::FaceLimit;
    limit.NeededFaces = 12000000;
    limit.FaceLimit = 10000000;
    scene.obj->RowTable[1].BuildStatus = limit;
    // Growing the table moves the rows into new storage.
    scene.obj->SyncRowCount(40);
    ASSERT_EQ(report->RowCount(), 40);
    const QN_RowBuildStatus s = report->RowBuildStatus(1);
    EXPECT_EQ(s.Outcome, QN_RowBuildOutcome::FaceLimit);
    EXPECT_EQ(s.NeededFaces, 12000000);
    EXPECT_EQ(s.FaceLimit, 10000000);
    for (int row : {-1, 40, 1 << 30}) EXPECT_EQ(report->RowBuildStatus(row).Outcome, QN_RowBuildOutcome::NotBuilt);
}

}  // namespace
