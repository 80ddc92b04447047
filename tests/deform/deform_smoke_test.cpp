/*
 * Deforms a box tile along a straight line, as triangle and as polygon mesh, and checks the single
 * piece's bounds.
 */
#include "deform/deform_rig.h"

using namespace deformtest;

TEST(DeformPass, StraightLineGivesOneSquarePieceAlongThePath) {
    for (bool full : {false, true}) {
        Rig rig(fixtures::ShapeOf({fixtures::OpenLine(35)}), BoxTile());
        rig.Run(full);
        ASSERT_EQ(rig.PieceCount(full), 1) << full;
        qntest::Bounds b = BoundsOf(PiecePoints(rig, full));
        EXPECT_NEAR(b.lo.x, 0, 1e-3) << full;
        // Unscaled whole tiles of 10 would end at 30 or 40, not 35.
        EXPECT_NEAR(b.hi.x, 35, 1e-3) << full;
        EXPECT_NEAR(b.lo.y, -1, 1e-4);
        EXPECT_NEAR(b.hi.y, 1, 1e-4);
        EXPECT_NEAR(b.lo.z, -1, 1e-4);
        EXPECT_NEAR(b.hi.z, 1, 1e-4);
    }
}
