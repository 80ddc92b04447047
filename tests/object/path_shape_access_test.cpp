// The object's access to its path: the node evaluated into a spline shape
// (owned or not, turned to start at a corner by model version), and the
// names of its named vertex selection sets; and the node validity test.
#include <gtest/gtest.h>

#include <cstdint>

#include "molding_fixture.h"
#include "object/node_validity.h"

using namespace moldtest;

namespace {

// A closed spline whose knot 0 is smooth and knot 2 a corner.
Spline3D SmoothStartWithCorner() {
    Spline3D s(KTYPE_CORNER, KTYPE_BEZIER);
    const Point3 p[] = {Point3(0, -5, 0), Point3(10, 0, 0), Point3(10, 10, 0), Point3(0, 15, 0), Point3(-10, 5, 0)};
    for (int i = 0; i < 5; ++i) s.AddKnot(SplineKnot(i == 2 ? KTYPE_CORNER : KTYPE_AUTO, LTYPE_CURVE, p[i], p[i], p[i]));
    s.SetClosed(1);
    s.ComputeBezPoints();
    return s;
}

// An object that converts to a spline shape (and is not one).
class ConvertingShape : public ShapeObject {
public:
    int conversions = 0;
    Class_ID ClassID() override { return Class_ID(0x51AB0101, 0x1); }
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
    int CanConvertToType(Class_ID obtype) override { return obtype == splineShapeClassID; }
    Object* ConvertToType(TimeValue, Class_ID obtype) override {
        if (obtype != splineShapeClassID) return nullptr;
        ++conversions;
        return MakeCountedShape({fixtures::Rectangle()});
    }
};

class PathAccess : public ::testing::Test {
protected:
    MoldingScene scene;
    QuarnelMoldingObject* obj = scene.obj;
};

TEST_F(PathAccess, SplineShapeNodeIsUsedDirectly) {
    INode* path = scene.SetPath({fixtures::Rectangle()});
    obj->PathNode = path;
    SplineShape* shape = nullptr;
    BOOL owned = TRUE;
    EXPECT_EQ(obj->FindPathShape(&shape, &owned, 0), 1);
    EXPECT_EQ(shape, path->GetObjectRef());
    EXPECT_FALSE(owned);
}

TEST_F(PathAccess, ConvertedShapeIsOwnedAndReleasedOnTheNextEvaluation) {
    const int before = CountedShape::alive;
    auto* conv = new ConvertingShape;
    INode* path = scene.session.CreateNode(conv, L"Conv");
    obj->PathNode = path;
    ASSERT_EQ(obj->EvalPathShape(0), 1);
    ASSERT_NE(obj->PathShapeObject, nullptr);
    EXPECT_NE(obj->PathShapeObject, conv);
    EXPECT_EQ(obj->PathShapeOwned, 1);
    EXPECT_EQ(obj->NotifyCallbackActive, 1);
    EXPECT_EQ(CountedShape::alive, before + 1);
    // The next evaluation frees the owned one and converts again.
    ASSERT_EQ(obj->EvalPathShape(0), 1);
    EXPECT_EQ(conv->conversions, 2);
    EXPECT_EQ(obj->PathShapeOwned, 1);
    EXPECT_EQ(CountedShape::alive, before + 1);
    // A path that no longer gives a shape leaves none behind.
    obj->PathNode = nullptr;
    EXPECT_EQ(obj->EvalPathShape(0), 0);
    EXPECT_EQ(CountedShape::alive, before);
}

TEST_F(PathAccess, NoShapeNoResult) {
    SplineShape* shape = nullptr;
    BOOL owned = FALSE;
    obj->PathNode = nullptr;
    EXPECT_EQ(obj->FindPathShape(&shape, &owned, 0), 0);
    obj->PathNode = reinterpret_cast<INode*>((std::uintptr_t)0xCCCCCCCCCCCCCCCCull);
    EXPECT_EQ(obj->FindPathShape(&shape, &owned, 0), 0);
    // A box is not a shape and does not convert to one.
    obj->PathNode = MakeBoxNode(scene.session, L"Box");
    EXPECT_EQ(obj->FindPathShape(&shape, &owned, 0), 0);
    // A failed evaluation leaves the object without a shape, an owned one
    // released (pointer and flag both cleared).
    obj->PathShapeObject = MakePathShape({fixtures::Rectangle()});
    obj->PathShapeOwned = 1;
    EXPECT_EQ(obj->EvalPathShape(0), 0);
    EXPECT_EQ(obj->PathShapeObject, nullptr);
    EXPECT_EQ(obj->PathShapeOwned, 0);
}

TEST_F(PathAccess, ClosedSplinesStartAtTheirFirstCornerFromModelVersion16) {
    INode* path = scene.SetPath({SmoothStartWithCorner()});
    obj->PathNode = path;
    const Point3 corner = static_cast<SplineShape*>(path->GetObjectRef())->shape.GetSpline(0)->GetKnotPoint(2);

    scene.pb()->SetValue(pb_ModelVersion, 0, 16);
    SplineShape* shape = nullptr;
    BOOL owned = FALSE;
    ASSERT_EQ(obj->FindPathShape(&shape, &owned, 0), 1);
    ASSERT_TRUE(owned);
    EXPECT_NE(shape, path->GetObjectRef());
    EXPECT_EQ(shape->shape.GetSpline(0)->GetKnotPoint(0), corner);
    shape->DeleteThis();

    scene.pb()->SetValue(pb_ModelVersion, 0, 15);
    ASSERT_EQ(obj->FindPathShape(&shape, &owned, 0), 1);
    EXPECT_FALSE(owned);
    EXPECT_EQ(shape, path->GetObjectRef());
}

TEST_F(PathAccess, SelectionSetNamesAreCopiedFromThePath) {
    obj->CollectSelectionSetNames();  // without a shape: nothing
    EXPECT_EQ(obj->SelectionSetNames.Count(), 0);

    SplineShape* shape = MakePathShape({fixtures::Rectangle()});
    ShapeVSel more;
    more.SetSize(shape->shape);
    shape->shape.vselSet.AppendSet(more, 2, MSTR(L"Second set"));
    INode* path = scene.session.CreateNode(shape, L"Path");
    obj->PathNode = path;
    ASSERT_EQ(obj->EvalPathShape(0), 1);
    obj->CollectSelectionSetNames();
    ASSERT_EQ(obj->SelectionSetNames.Count(), 2);
    EXPECT_STREQ(obj->SelectionSetNames[0], L"Knot1");
    EXPECT_STREQ(obj->SelectionSetNames[1], L"Second set");
    // The copies are the object's own.
    EXPECT_NE((const wchar_t*)obj->SelectionSetNames[0], shape->shape.vselSet.GetName(0).data());

    // A refill replaces the list.
    shape->shape.vselSet.RemoveSet(MSTR(L"Knot1"));
    obj->CollectSelectionSetNames();
    ASSERT_EQ(obj->SelectionSetNames.Count(), 1);
    EXPECT_STREQ(obj->SelectionSetNames[0], L"Second set");
}

TEST(NodeValidity, UsableNodeWithAnObject) {
    qnhost::Session session;
    INode* box = MakeBoxNode(session, L"Box");
    EXPECT_TRUE(inode_is_valid(box));
    EXPECT_FALSE(inode_is_valid(nullptr));
    EXPECT_FALSE(inode_is_valid(reinterpret_cast<INode*>((std::uintptr_t)0x12345678CCCCCCCCull)));
    INode* empty = MakeBoxNode(session, L"Empty");
    empty->SetObjectRef(nullptr);
    EXPECT_FALSE(inode_is_valid(empty));
}

}  // namespace
