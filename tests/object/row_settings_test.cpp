#include "object/row_settings.h"
#include "object/knot.h"
#include "object/transform_params.h"

#include <gtest/gtest.h>

// A settings copy goes to the path object and to engine workers: the name
// must be its own, the tables it points to must stay shared.
TEST(RowSettings, CopyOwnsItsNameAndSharesItsTables) {
    Tab<BitArray> selections;
    QN_RowSettings a;
    a.DistributionSelSet = L"corners";
    a.SelSetSelections = &selections;
    a.Offset = Point3(1, 2, 3);

    QN_RowSettings b(a);
    QN_RowSettings c;
    c = a;
    a.DistributionSelSet = L"changed";

    for (const QN_RowSettings* s : {&b, &c}) {
        EXPECT_EQ(s->DistributionSelSet, L"corners");
        EXPECT_EQ(s->SelSetSelections, &selections);
        EXPECT_EQ(s->Offset, Point3(1, 2, 3));
    }
}

TEST(TransformParams, StartsAllZeroIncludingMirrorSigns) {
    qnTransformParams p;
    EXPECT_EQ(p.MirrorSign, Point3(0, 0, 0));
    EXPECT_EQ(p.TargetSize, Point3(0, 0, 0));
    EXPECT_EQ(p.UseObjectSize, 0);
}
