// Parameter evaluation of a row: the conversion rules, the stops, the
// object state it keeps current and the selection tables from the path.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "molding_fixture.h"
#include "object/row_evaluation.h"

using namespace moldtest;

namespace {

// Writes parameters into the block, calls EvaluateParameters with a time and a row, and reads the
// outcome from the object: its Settings and TransformParams records, validity, row table and path
// watcher. Each test gets a new scene with two box rows and a path of two splines, a closed
// rectangle and an open line. The two records belong to the object and not to a row, so an
// evaluation replaces what the last one left. The selection tables also need the path shape, which
// has to be evaluated beforehand.
class RowEvaluation : public ::testing::Test {
protected:
    // Has to stay the first member: obj and pb are initialized from it, in the order of
    // declaration.
    MoldingScene scene;
    QuarnelMoldingObject* obj = scene.obj;
    IParamBlock2* pb = scene.pb();
    INode* path = nullptr;

    void SetUp() override {
        scene.AddRow(MakeBoxNode(scene.session, L"A"));
        scene.AddRow(MakeBoxNode(scene.session, L"B"));
        path = scene.SetPath({fixtures::Rectangle(10, 20), fixtures::OpenLine(5)});
        // Target sizes are used as given unless the row keeps its object size.
        for (int r = 0; r < 2; ++r) pb->SetValue(QN_ROW_TAB(pb_UseObjectSize), 0, 0, r);
    }
};

// One rule as a pair of functions: set changes the block before the evaluation, check looks at the
// object after it. std::function lets a check capture a value, as the degrees case does with
// rad180.
struct Case {
    const char* what;
    std::function<void(IParamBlock2*)> set;            // writes row 1
    std::function<void(const QuarnelMoldingObject&)> check;
};

// Runs the rules on one scene with row 1 under test. Each pass puts other values in row 0, applies
// set, evaluates, checks and restores the defaults, so a case lists only the parameters it needs.
TEST_F(RowEvaluation, ConversionRules) {
    // Computed in float with the factor the evaluation has to use, because the X angle is compared
    // exactly.
    const float rad180 = 180.0f * 0.017453292f;
    const Case cases[] = {
        {"Length 0.005 becomes the minimum",
         [](IParamBlock2* p) { p->SetValue(QN_ROW_TAB(pb_Length), 0, 0.005f, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_FLOAT_EQ(o.TransformParams.TargetSize.x, 0.01f); }},
        {"Length -0.005 becomes the minimum",
         [](IParamBlock2* p) { p->SetValue(QN_ROW_TAB(pb_Length), 0, -0.005f, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_FLOAT_EQ(o.TransformParams.TargetSize.x, 0.01f); }},
        {"Length -1 keeps the source length",
         [](IParamBlock2* p) { p->SetValue(QN_ROW_TAB(pb_Length), 0, -1.0f, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.TransformParams.TargetSize.x, -1.0f); }},
        {"Width 0 and Height stay as given",
         [](IParamBlock2* p) {
             p->SetValue(QN_ROW_TAB(pb_Width), 0, 0.0f, 1);
             // Also below 0.01, yet expected unchanged: the minimum that turns a Length of 0.005
             // or -0.005 into 0.01 does not hold for Width and Height.
             p->SetValue(QN_ROW_TAB(pb_Height), 0, 0.004f, 1);
         },
         [](const QuarnelMoldingObject& o) {
             EXPECT_EQ(o.TransformParams.TargetSize.y, 0.0f);
             EXPECT_EQ(o.TransformParams.TargetSize.z, 0.004f);
         }},
        {"object size replaces the target sizes",
         [](IParamBlock2* p) {
             p->SetValue(QN_ROW_TAB(pb_UseObjectSize), 0, 1, 1);
             p->SetValue(QN_ROW_TAB(pb_Length), 0, 0.005f, 1);
             // The x of 0.001 is below the Length minimum and still has to come through, so with
             // the object size on, neither the Length of 0.005 nor the minimum has a say.
             p->SetValue(pb_MeasuredSizes, 0, Point3(0.001f, 2, 3), 1);
         },
         [](const QuarnelMoldingObject& o) {
             EXPECT_EQ(o.TransformParams.TargetSize, Point3(0.001f, 2, 3));
             EXPECT_EQ(o.TransformParams.UseObjectSize, 1);
         }},
        {"degrees to radians",
         [](IParamBlock2* p) {
             p->SetValue(QN_ROW_TAB(pb_RotationX), 0, 180.0f, 1);
             p->SetValue(QN_ROW_TAB(pb_RotationZ), 0, -90.0f, 1);
         },
         [rad180](const QuarnelMoldingObject& o) {
             EXPECT_EQ(o.TransformParams.Rotation.x, rad180);
             EXPECT_FLOAT_EQ(o.TransformParams.Rotation.x, 3.1415927f);
             EXPECT_EQ(o.TransformParams.Rotation.y, 0.0f);
             EXPECT_FLOAT_EQ(o.TransformParams.Rotation.z, -1.5707964f);
         }},
        {"Interpolation above 100 reads as 0",
         [](IParamBlock2* p) { p->SetValue(QN_ROW_TAB(pb_Interpolation), 0, 101, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.Settings.Interpolation, 0); }},
        {"Interpolation 100 stays",
         [](IParamBlock2* p) { p->SetValue(QN_ROW_TAB(pb_Interpolation), 0, 100, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.Settings.Interpolation, 100); }},
        {"CutType 3 is 1",
         [](IParamBlock2* p) { p->SetValue(pb_CutType, 0, 3, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.Settings.CutType, 1); }},
        {"CutType 2 is 0",
         [](IParamBlock2* p) { p->SetValue(pb_CutType, 0, 2, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.Settings.CutType, 0); }},
        {"CutType 1 stays",
         [](IParamBlock2* p) { p->SetValue(pb_CutType, 0, 1, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.Settings.CutType, 1); }},
        {"CutType 3 stays on a Distribution 3 type 0 row",
         [](IParamBlock2* p) {
             p->SetValue(pb_CutType, 0, 3, 1);
             p->SetValue(pb_Distribution, 0, 3, 1);
             // Distribution 3 and type 0 are needed together to keep the value. In the cases
             // without both, 2 and 3 are lowered by 2, to 0 and 1.
             p->SetValue(pb_DistributionType, 0, 0, 1);
         },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.Settings.CutType, 3); }},
        {"CutType 2 stays on a Distribution 3 type 0 row",
         [](IParamBlock2* p) {
             p->SetValue(pb_CutType, 0, 2, 1);
             p->SetValue(pb_Distribution, 0, 3, 1);
             p->SetValue(pb_DistributionType, 0, 0, 1);
         },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.Settings.CutType, 2); }},
        {"CutType 2 on Distribution 3 type 1 is 0",
         [](IParamBlock2* p) {
             p->SetValue(pb_CutType, 0, 2, 1);
             p->SetValue(pb_Distribution, 0, 3, 1);
             p->SetValue(pb_DistributionType, 0, 1, 1);
         },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.Settings.CutType, 0); }},
        {"no mirror",
         [](IParamBlock2*) {},
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.TransformParams.MirrorSign, Point3(1, 1, 1)); }},
        {"MirrorYZ flips X",
         [](IParamBlock2* p) { p->SetValue(QN_ROW_TAB(pb_MirrorYZ), 0, 1, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.TransformParams.MirrorSign, Point3(-1, 1, 1)); }},
        {"MirrorXZ flips Y",
         [](IParamBlock2* p) { p->SetValue(QN_ROW_TAB(pb_MirrorXZ), 0, 1, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.TransformParams.MirrorSign, Point3(1, -1, 1)); }},
        {"MirrorXY flips Z",
         [](IParamBlock2* p) { p->SetValue(QN_ROW_TAB(pb_MirrorXY), 0, 1, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.TransformParams.MirrorSign, Point3(1, 1, -1)); }},
        {"AlignType 1 is flat",
         [](IParamBlock2* p) { p->SetValue(QN_ROW_TAB(pb_AlignType), 0, 1, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.Settings.AlignTypeFlat, 1); }},
        {"AlignType 0 is not flat",
         [](IParamBlock2* p) { p->SetValue(QN_ROW_TAB(pb_AlignType), 0, 0, 1); },
         [](const QuarnelMoldingObject& o) { EXPECT_EQ(o.Settings.AlignTypeFlat, 0); }},
        {"local rotation goes to both records",
         [](IParamBlock2* p) { p->SetValue(QN_ROW_TAB(pb_UseLocalRotation), 0, 1, 1); },
         [](const QuarnelMoldingObject& o) {
             // The parameter is copied into both records, so a change to how it is read must keep
             // the two equal.
             EXPECT_EQ(o.Settings.UseLocalRotation, 1);
             EXPECT_EQ(o.TransformParams.UseLocalRotation, 1);
         }},
        {"offsets, distance and pivot",
         [](IParamBlock2* p) {
             p->SetValue(QN_ROW_TAB(pb_OffsetX), 0, 1.5f, 1);
             p->SetValue(QN_ROW_TAB(pb_OffsetZ), 0, -3.0f, 1);
             p->SetValue(QN_ROW_TAB(pb_OffsetStart), 0, 2.0f, 1);
             // Only the corner variant is set. OffsetEnd has to stay 0, which catches a mix-up of
             // the two.
             p->SetValue(QN_ROW_TAB(pb_OffsetEndCorner), 0, 4.0f, 1);
             p->SetValue(QN_ROW_TAB(pb_Distance), 0, -7.0f, 1);
             p->SetValue(QN_ROW_TAB(pb_PivotAlign), 0, 8, 1);
             p->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 33, 1);
             p->SetValue(QN_ROW_TAB(pb_WeldTreshold), 0, 0.25f, 1);
         },
         [](const QuarnelMoldingObject& o) {
             EXPECT_EQ(o.Settings.Offset, Point3(1.5f, 0, -3.0f));
             EXPECT_EQ(o.Settings.OffsetStart, 2.0f);
             EXPECT_EQ(o.Settings.OffsetEnd, 0.0f);
             EXPECT_EQ(o.Settings.OffsetEndCorner, 4.0f);
             EXPECT_EQ(o.Settings.Distance, -7.0f);
             EXPECT_EQ(o.Settings.PivotAlign, 8);
             EXPECT_EQ(o.Settings.RepeatX, 33);
             EXPECT_EQ(o.Settings.WeldTreshold, 0.25f);
         }},
        {"table-only settings of the row",
         [](IParamBlock2* p) {
             // These IDs are tables in their own right, so they take a row index but no
             // QN_ROW_TAB.
             p->SetValue(pb_Distribution, 0, 4, 1);
             p->SetValue(pb_DistributionType, 0, 2, 1);
             p->SetValue(pb_Filling, 0, 2, 1);
             p->SetValue(pb_CutTypeCorner, 0, 1, 1);
             p->SetValue(pb_UseGeometryLinkPivot, 0, 2, 1);
             p->SetValue(pb_CornerType, 0, 1, 1);
             // A single value for the whole object, hence no row index. The walk over the row
             // tables does not reach it, so the loop resets it separately.
             p->SetValue(pb_ProcessSplinesSeparately, 0, 0);
         },
         [](const QuarnelMoldingObject& o) {
             EXPECT_EQ(o.Settings.Distribution, 4);
             EXPECT_EQ(o.Settings.DistributionType, 2);
             EXPECT_EQ(o.Settings.Filling, 2);
             EXPECT_EQ(o.Settings.CutTypeCorner, 1);
             EXPECT_EQ(o.Settings.UseGeometryLinkPivot, 2);
             EXPECT_EQ(o.Settings.CornerType, 1);
             EXPECT_EQ(o.Settings.ProcessSplinesSeparately, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Row 0 holds other values, so that a read of the wrong row shows.
        pb->SetValue(QN_ROW_TAB(pb_Length), 0, 123.0f, 0);
        pb->SetValue(pb_CutType, 0, 3, 0);
        pb->SetValue(QN_ROW_TAB(pb_MirrorXY), 0, 1, 0);
        c.set(pb);
        obj->EvaluateParameters(0, 1);
        // An evaluation that stops early leaves values of the previous case in Settings, and the
        // check would then judge those.
        ASSERT_EQ(obj->Settings.Evaluated, 1);
        c.check(*obj);
        // Back to the defaults for the next case.
        ForEachRowTable([&](ParamID id) { pb->Reset(id, -1); });
        pb->Reset(pb_ProcessSplinesSeparately);
        // The reset has just put UseObjectSize back to its default of 1, under which the next case
        // would have its Length, Width and Height ignored.
        for (int r = 0; r < 2; ++r) pb->SetValue(QN_ROW_TAB(pb_UseObjectSize), 0, 0, r);
    }
}

// Fills a local record through ReadTransformParams instead of the object's own and expects the
// same conversions, so both ways of reading a row have to stay in step.
TEST_F(RowEvaluation, AnotherRowsTransformParamsFollowTheSameRules) {
    pb->SetValue(QN_ROW_TAB(pb_RotationY), 0, 180.0f, 0);
    pb->SetValue(QN_ROW_TAB(pb_Length), 0, -0.004f, 0);
    pb->SetValue(QN_ROW_TAB(pb_Width), 0, -1.0f, 0);
    pb->SetValue(QN_ROW_TAB(pb_Height), 0, 9.0f, 0);
    pb->SetValue(QN_ROW_TAB(pb_MirrorXZ), 0, 1, 0);
    qnTransformParams tp;
    // Set before the call and expected unchanged after it: the explicit ratio is the caller's, and
    // the read leaves it alone.
    tp.ExplicitRatio = Point3(2, 3, 4);
    tp.UseExplicitRatio = 1;
    ReadTransformParams(pb, tp, 0, 0);
    EXPECT_EQ(tp.Rotation.y, 180.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(tp.TargetSize.x, 0.01f);
    EXPECT_EQ(tp.TargetSize.y, -1.0f);
    EXPECT_EQ(tp.TargetSize.z, 9.0f);
    EXPECT_EQ(tp.MirrorSign, Point3(1, -1, 1));
    EXPECT_EQ(tp.ExplicitRatio, Point3(2, 3, 4));
    EXPECT_EQ(tp.UseExplicitRatio, 1);

    pb->SetValue(QN_ROW_TAB(pb_UseObjectSize), 0, 1, 1);
    pb->SetValue(pb_MeasuredSizes, 0, Point3(4, 5, 6), 1);
    // The row comes before the time here, the reverse of EvaluateParameters. The record is reused,
    // so the sizes of row 0 have to be overwritten.
    ReadTransformParams(pb, tp, 1, 0);
    EXPECT_EQ(tp.TargetSize, Point3(4, 5, 6));
    EXPECT_EQ(tp.UseObjectSize, 1);

    // A row that does not exist leaves the record as it was.
    qnTransformParams untouched;
    untouched.TargetSize = Point3(7, 7, 7);
    // With two rows, 5 lies past the end and -1 before the start; both calls must return without
    // writing.
    ReadTransformParams(pb, untouched, 5, 0);
    ReadTransformParams(pb, untouched, -1, 0);
    EXPECT_EQ(untouched.TargetSize, Point3(7, 7, 7));
}

TEST_F(RowEvaluation, RowsThatDoNotExistAreNotEvaluated) {
    for (int row : {2, 3, -1, -100}) {
        SCOPED_TRACE(row);
        // -77 is outside the range of RepeatX, 0 to 10000, so finding it afterwards shows that the
        // entry was not read.
        obj->Settings.RepeatX = -77;
        // Set beforehand, so that the 0 expected below proves that the call itself clears the
        // flag.
        obj->Settings.Evaluated = 1;
        obj->EvaluateParameters(0, row);
        EXPECT_EQ(obj->Settings.Evaluated, 0);
        EXPECT_EQ(obj->Settings.RepeatX, -77) << "no per-row entry read";
    }
    obj->EvaluateParameters(0, 1);
    EXPECT_EQ(obj->Settings.Evaluated, 1);
    EXPECT_EQ(obj->Settings.RepeatX, 100);
}

// For a suspended object the evaluation stops after a few values of the whole object.
// MaterialType, ShadeSelected and LinkToSpline are still read, while the dummy size and the row's
// entries keep what the object had.
TEST_F(RowEvaluation, SuspendedObjectReadsOnlyTheGlobals) {
    // Each of the four values written here differs from its default, so a parameter that was read
    // can be told from one that was not.
    pb->SetValue(pb_MaterialType, 0, 1);
    pb->SetValue(pb_ShadeSelected, 0, 0);
    pb->SetValue(pb_LinkToSpline, 0, 1);
    pb->SetValue(pb_DummySize, 0, 4.0f);
    obj->SetUpdateState(false, true);
    obj->Settings.RepeatX = -77;
    obj->EvaluateParameters(0, 0);
    EXPECT_EQ(obj->Settings.Evaluated, 0);
    EXPECT_EQ(obj->CombinedMaterialOn, 0);
    EXPECT_EQ(obj->ShadeSelected, 0);
    EXPECT_EQ(obj->LinkToSpline, 1);
    EXPECT_EQ(obj->DummySize, 0.0f);
    EXPECT_EQ(obj->Settings.RepeatX, -77);
}

// The dummy size is not simply copied: 8 in the block reaches the object, while 0 leaves the size
// it already has, be it the -1 at the start or the 8 taken over before.
TEST_F(RowEvaluation, ZeroDummySizeKeepsTheIconSize) {
    obj->DummySize = -1.0f;  // a mouse creation not yet sized
    obj->EvaluateParameters(0, 0);
    EXPECT_EQ(obj->DummySize, -1.0f);
    pb->SetValue(pb_DummySize, 0, 8.0f);
    obj->EvaluateParameters(0, 0);
    EXPECT_EQ(obj->DummySize, 8.0f);
    pb->SetValue(pb_DummySize, 0, 0.0f);
    obj->EvaluateParameters(0, 0);
    EXPECT_EQ(obj->DummySize, 8.0f);
}

// An evaluation holds for its own time alone, even with nothing animated, so the interval both
// starts and ends at 960.
TEST_F(RowEvaluation, ValidityIsTheEvaluatedInstant) {
    obj->EvaluateParameters(960, 0);
    EXPECT_EQ(obj->Settings.Evaluated, 1);
    EXPECT_EQ(obj->Validity, Interval(960, 960));
    EXPECT_EQ(obj->LastEvalTime, 960);
    EXPECT_EQ(obj->ObjectValidity(960), Interval(960, 960));
}

// An evaluation points the watcher at the node in the Surface parameter. It has to register once
// and to leave the old node, or the object would go on hearing from a path it no longer uses.
TEST_F(RowEvaluation, PathWatcherFollowsTheSurface) {
    obj->EvaluateParameters(0, 0);
    EXPECT_EQ(obj->PathNode, path);
    EXPECT_EQ(obj->PathWatcher.GetTarget(), path);
    EXPECT_EQ(obj->PathWatcher.GetCallback(), &WatchedRefNotifyProc);
    // The callback is a free function, so the user data is its way back to the object.
    EXPECT_EQ(obj->PathWatcher.GetUserData(), obj);
    // The watcher is a dependent of the path node, once.
    int seen = 0;
    // Adds 1 for each dependent that is the watcher, so a double registration would give 2.
    for (ReferenceMaker* d : path->GetDependents()) seen += d == &obj->PathWatcher;
    EXPECT_EQ(seen, 1);

    // Another path: the watcher moves with it and leaves the old one.
    INode* other = scene.session.CreateNode(MakePathShape({fixtures::LPolyline()}), L"Other");
    pb->SetValue(pb_Surface, 0, other);
    obj->EvaluateParameters(0, 0);
    EXPECT_EQ(obj->PathWatcher.GetTarget(), other);
    for (ReferenceMaker* d : path->GetDependents()) EXPECT_NE(d, &obj->PathWatcher);
    // Evaluating creates no undo records.
    EXPECT_EQ(scene.session.UndoSteps(), 0);
}

TEST_F(RowEvaluation, PathThatIsNotAValidNodeStops) {
    pb->SetValue(pb_Surface, 0, (INode*)nullptr);
    obj->EvaluateParameters(0, 0);
    EXPECT_EQ(obj->Settings.Evaluated, 0);
    // The stop comes after PathNode has taken over the new value, so the object does not hold on
    // to the former path.
    EXPECT_EQ(obj->PathNode, nullptr);
    // A node without an object is not valid either.
    INode* empty = scene.session.CreateNode(MakePathShape({fixtures::Rectangle()}), L"Empty");
    empty->SetObjectRef(nullptr);
    pb->SetValue(pb_Surface, 0, empty);
    obj->EvaluateParameters(0, 0);
    EXPECT_EQ(obj->Settings.Evaluated, 0);
}

TEST_F(RowEvaluation, SelectionTablesFromThePathsNamedSets) {
    // EvaluateParameters does not evaluate the path shape itself. Without this call both tables
    // would come out empty, as the end of the test shows.
    ASSERT_EQ(obj->EvalPathShape(0), 1);
    // Rectangle (4 knots) and open line (2 knots): 6 knots in the shape.
    const int shapeBits = 3 * 6;
    struct SelCase { const wchar_t* set; bool named; };
    const SelCase cases[] = {{L"Knot1", true}, {L"NoSuchSet", false}, {L"", false}};
    for (const SelCase& c : cases) {
        SCOPED_TRACE(std::wstring(c.set).size());
        pb->SetValue(pb_DistributionSelSet, 0, c.set, 0);
        obj->EvaluateParameters(0, 0);
        ASSERT_EQ(obj->Settings.Evaluated, 1);
        EXPECT_EQ(obj->Settings.DistributionSelSet, c.set);
        const Tab<BitArray>& sel = *obj->Settings.SelSetSelections;
        // One bit array per spline, and the path has two.
        ASSERT_EQ(sel.Count(), 2);
        for (int s = 0; s < 2; ++s) {
            if (c.named) {
                EXPECT_EQ(sel[s].NumberSet(), 1) << s;
                // With three bits per knot, the knot itself is the second of them: 3 * 1 + 1 = 4.
                // Both splines have a knot 1, so the named set gives one bit in each.
                EXPECT_EQ(sel[s][4], 1) << s;  // knot 1
            } else {
                // Without a matching set the arrays are still sized, and by the shape instead of
                // the spline: 18 bits in each, not 12 for the rectangle and 6 for the line.
                EXPECT_EQ(sel[s].GetSize(), shapeBits) << s;
                EXPECT_EQ(sel[s].NumberSet(), 0) << s;
            }
        }
        const Tab<BitArray>& vsel = *obj->Settings.VertexSelections;
        ASSERT_EQ(vsel.Count(), 2);
        EXPECT_EQ(vsel[0].NumberSet(), 1);
        // In this table a knot takes a single bit, so knot 1 is bit 1 and not bit 4. The name of
        // the set has no influence on it, so the same result is expected in each pass.
        EXPECT_EQ(vsel[0][1], 1);
        EXPECT_EQ(vsel[1].NumberSet(), 0);
    }
    // Without an evaluated path shape both tables stay empty.
    obj->ReleasePathShape();
    obj->EvaluateParameters(0, 0);
    EXPECT_EQ(obj->Settings.SelSetSelections->Count(), 0);
    EXPECT_EQ(obj->Settings.VertexSelections->Count(), 0);
}

TEST_F(RowEvaluation, LockedSizeAndRowsFollowTheNodeList) {
    pb->SetValue(pb_LockedSizes, 0, Point3(3, 4, 5), 1);
    obj->EvaluateParameters(0, 1);
    ASSERT_EQ(obj->RowTable.Count(), 2);
    EXPECT_EQ(obj->RowTable[1].LockedSize, Point3(3, 4, 5));
    // A node list that grew behind the rows' back.
    INode* c = MakeBoxNode(scene.session, L"C");
    // Cuts the rows back to one while the node list keeps its two, which leaves the same mismatch
    // as a list that grew.
    obj->RowTable.Delete(1, 1);
    // The parameter tables can fall behind as well as the rows; one evaluation has to bring both
    // back to the length of the node list.
    pb->SetCount(QN_ROW_TAB(pb_Length), 1);
    obj->EvaluateParameters(0, 0);
    EXPECT_EQ(obj->RowTable.Count(), 2);
    EXPECT_EQ(pb->Count(QN_ROW_TAB(pb_Length)), 2);
    (void)c;
}

TEST_F(RowEvaluation, RowIntAndFloatReadTheTableEntry) {
    // The proxy is not what a row reads: with the rollups loading the proxies
    // it is written alone.
    obj->UISyncGuard = 1;
    pb->SetValue(pb_RepeatX, 0, 5);
    obj->UISyncGuard = 0;
    pb->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 42, 1);
    pb->SetValue(QN_ROW_TAB(pb_OffsetY), 0, 2.0f, 1);
    int i = 0;
    float f = 0;
    EXPECT_TRUE(obj->GetRowInt(pb_RepeatX, 0, i, 1));
    EXPECT_EQ(i, 42);
    // The last argument is a factor on the value read: 2.0 * 0.5 = 1.0.
    EXPECT_TRUE(obj->GetRowFloat(pb_OffsetY, 0, f, 1, 0.5f));
    EXPECT_EQ(f, 1.0f);
    f = -3;
    // Row 9 does not exist, so the answer is false and the output keeps the caller's -3. A caller
    // has to look at the result or preset a usable value.
    EXPECT_FALSE(obj->GetRowFloat(pb_OffsetY, 0, f, 9, 1.0f));
    EXPECT_EQ(f, -3.0f);
    // Reads of a row never narrow the object's validity.
    obj->Validity = FOREVER;
    // FOREVER is the widest interval, so a read that passed the object's validity on to be
    // narrowed would show as a change here.
    obj->GetRowFloat(pb_OffsetY, 0, f, 1, 1.0f);
    EXPECT_EQ(obj->Validity, FOREVER);
}

}  // namespace
