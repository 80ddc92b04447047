// The object in the viewports: render items and the selected row's
// highlight, the legacy display, "LinkToSpline", Ctrl-click row picking and
// the bounding boxes.
#include <gtest/gtest.h>

#include "Graphics/IDisplayManager.h"
#include "object/object_icon.h"
#include "tests/object/display_fixture.h"
#include "windows.h"

namespace {

using displaytest::DisplayScene;
using namespace MaxSDK::Graphics;

struct HighlightCase {
    const char* name;
    int rows;
    int shadeSelected;
    bool otherNodeSelected;  // a second node selected too
    bool selectedRowDirty;
    bool wire;
    bool highlightShown;
    bool highlightMeshPrepared;
};

class HighlightTest : public ::testing::TestWithParam<HighlightCase> {};

TEST_P(HighlightTest, SelectedRowIsHighlightedOnlyUnderTheRightConditions) {
    const HighlightCase& c = GetParam();
    DisplayScene sc;
    sc.BuiltRows(c.rows);
    sc.obj->SelectedRow = c.rows - 1;
    sc.obj->ShadeSelected = c.shadeSelected;
    sc.obj->RowTable[c.rows - 1].Dirty = c.selectedRowDirty ? 1 : 0;
    sc.session.Select(sc.objNode);
    if (c.otherNodeSelected) sc.session.Select(sc.obj->RowTable[0].Node, true);
    sc.driver.View().HostSetWire(c.wire);
    sc.obj->UIDirty = 1;

    auto update = sc.driver.UpdateNode(sc.objNode, 0);
    ASSERT_TRUE(update.prepared);
    ASSERT_TRUE(update.updated);
    EXPECT_FALSE(sc.obj->UIDirty);
    EXPECT_EQ(sc.obj->HighlightMesh.getNumVerts() > 0, c.highlightMeshPrepared);

    auto items = qnhost::ViewportDriver::Resolve(update.items, sc.objNode->GetObjectTM(0));
    size_t mainFaces = 0, highlightFaces = 0;
    for (const auto& item : items) {
        if (!item.decorator) {
            mainFaces += item.triangles.size() / 3;
            continue;
        }
        highlightFaces += item.triangles.size() / 3;
        // The selected row's geometry in the red, single-sided highlight
        // material, over the other items.
        for (const Point3& p : item.triangles) {
            ASSERT_GE(p.x, displaytest::kRowSpacing * (c.rows - 1) - 1e-4f);
            ASSERT_LE(p.x, displaytest::kRowSpacing * (c.rows - 1) + 10.0f + 1e-4f);
        }
        EXPECT_EQ(item.group, RenderItemVisible_Gizmo);
        EXPECT_TRUE(item.transparentHint);
        EXPECT_FALSE(item.material.twoSided);
        EXPECT_FLOAT_EQ(item.material.ambient.r, (c.wire ? 230.0f : 216.0f) / 255.0f);
        EXPECT_FLOAT_EQ(item.material.diffuse.r, 100.0f / 255.0f);
        EXPECT_FLOAT_EQ(item.material.specular.r, 209.0f / 255.0f);
        EXPECT_EQ(item.material.diffuse.g + item.material.diffuse.b, 0.0f);
        EXPECT_FLOAT_EQ(item.material.specularLevel, 0.1f);
        EXPECT_FLOAT_EQ(item.material.opacity, 1.0f);
    }
    EXPECT_EQ(mainFaces, (size_t)sc.obj->ViewportMesh.getNumFaces());
    EXPECT_EQ(highlightFaces, c.highlightShown ? 200u : 0u);
    // In a wireframe viewport the wrapped highlight items are wireframe items.
    for (size_t i = 0; i < update.items.GetNumberOfRenderItems(); ++i) {
        auto d = update.items.GetRenderItem(i).HostData();
        if (d->decorated) {
            EXPECT_EQ(d->decorated->visibilityGroup, c.wire ? RenderItemVisible_Wireframe : RenderItemVisible_Shaded);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, HighlightTest,
    ::testing::Values(HighlightCase{"TwoRowsShaded", 2, 1, false, false, false, true, true},
                      HighlightCase{"OneRow", 1, 1, false, false, false, false, false},
                      HighlightCase{"ShadeSelectedOff", 2, 0, false, false, false, false, true},
                      HighlightCase{"TwoNodesSelected", 2, 1, true, false, false, false, false},
                      HighlightCase{"DirtySelectedRow", 2, 1, false, true, false, false, false},
                      HighlightCase{"Wireframe", 3, 1, false, false, true, true, true}),
    [](const ::testing::TestParamInfo<HighlightCase>& i) { return std::string(i.param.name); });

TEST(ViewportDisplayTest, NoItemsWithoutViewportGeometryOrWhileBeingDeleted) {
    DisplayScene sc;
    auto empty = sc.driver.UpdateNode(sc.objNode, 0);
    EXPECT_FALSE(empty.prepared);
    EXPECT_FALSE(empty.updated);
    EXPECT_EQ(empty.items.GetNumberOfRenderItems(), 0u);
    sc.BuiltRows(2);
    sc.obj->BeingDeleted = 1;
    EXPECT_FALSE(sc.driver.UpdateNode(sc.objNode, 0).updated);
    sc.obj->BeingDeleted = 0;
}

// What one Display call drew.
struct Drawn {
    int segments = 0, markers = 0, meshRenders = 0, meshFaces = 0;
    Box3 segmentBox;
};

Drawn Display(DisplayScene& sc, int flags = 0) {
    GraphicsWindow* gw = sc.driver.View().getGW();
    gw->HostClearRecords();
    EXPECT_EQ(sc.obj->Display(0, sc.objNode, &sc.driver.View(), flags), 0);
    Drawn d;
    for (const auto& r : gw->HostRecords()) {
        if (r.kind == GraphicsWindow::Record::Segment) {
            ++d.segments;
            for (const Point3& p : r.points) d.segmentBox += p;
        }
        if (r.kind == GraphicsWindow::Record::Marker) ++d.markers;
        if (r.kind == GraphicsWindow::Record::MeshRender) {
            ++d.meshRenders;
            d.meshFaces += r.faces;
        }
    }
    return d;
}

TEST(ViewportDisplayTest, EmptyListOrPathWithoutVerticesShowsOnlyIconAndMarker) {
    {
        DisplayScene sc;
        sc.SetPath({fixtures::OpenLine(100.0f)});
        sc.obj->DummySize = 25.0f;
        sc.session.ClearRedraws();
        Drawn d = Display(sc);
        EXPECT_EQ(d.markers, 1);
        EXPECT_EQ(d.meshRenders, 0);
        EXPECT_GT(d.segments, 0);
        // The icon lies in its box for "DummySize".
        Box3 icon = GetIconBox(25.0f);
        EXPECT_GE(d.segmentBox.pmin.x, icon.pmin.x);
        EXPECT_LE(d.segmentBox.pmax.y, icon.pmax.y);
        EXPECT_TRUE(sc.session.Redraws().empty());
    }
    {
        DisplayScene sc;
        sc.SetPath({});  // a shape without vertices
        sc.AddRows(2);
        sc.obj->DummySize = 25.0f;
        sc.obj->ShowIcon = 0;
        Drawn d = Display(sc);
        EXPECT_EQ(d.segments, 0);
        EXPECT_EQ(d.markers, 1);
        EXPECT_EQ(d.meshRenders, 0);
        EXPECT_TRUE(sc.obj->PathHasNoVertices);
    }
}

TEST(ViewportDisplayTest, LinkToSplineFollowsThePathNodeBeyondTheTolerance) {
    DisplayScene sc;
    INode* path = sc.SetPath({fixtures::OpenLine(100.0f)});
    sc.obj->LinkToSpline = 1;
    Matrix3 moved;
    moved.RotateZ(0.5f);
    moved.SetTrans(Point3(40, -20, 5));
    path->SetNodeTM(0, moved);
    Display(sc);
    EXPECT_TRUE(sc.objNode->GetNodeTM(0).Equals(path->GetObjectTM(0), 1e-6f));
    EXPECT_TRUE(sc.driver.View().getGW()->getTransform().Equals(path->GetObjectTM(0), 1e-6f));

    // Within 1e-6 of the path the node is left exactly where it is.
    Matrix3 near = path->GetObjectTM(0);
    near.SetTrans(near.GetTrans() + Point3(5e-7f, 0, 0));
    sc.objNode->SetNodeTM(0, near);
    Display(sc);
    EXPECT_EQ(sc.objNode->GetNodeTM(0).GetTrans().x, near.GetTrans().x);
}

TEST(ViewportDisplayTest, LegacyViewportsDrawEveryRowsViewportGeometryAndAskForOneRedraw) {
    DisplayScene sc;
    sc.SetPath({fixtures::OpenLine(100.0f)});
    sc.BuiltRows(2);
    // A viewport build leaves the rows' pieces and a stale, empty result.
    for (int r = 0; r < 2; ++r) {
        QN_ObjROW& row = sc.obj->RowTable[r];
        row.MeshPieces->Append(Mesh(*row.ResultMesh));
        row.ResultMesh->FreeAll();
        row.ResultStale = 1;
    }
    sc.obj->SelectedRow = 1;
    qnhost::SetRetainedModeEnabled(false);
    sc.obj->UIDirty = 1;
    sc.session.ClearRedraws();
    Drawn d = Display(sc);
    EXPECT_EQ(d.meshRenders, 2);
    EXPECT_EQ(d.meshFaces, 400);
    // The selected row in the sub-selection colour.
    bool redLine = false;
    for (const auto& r : sc.driver.View().getGW()->HostRecords())
        if (r.kind == GraphicsWindow::Record::MeshRender && r.color == GetUIColor(COLOR_SUBSELECTION)) redLine = true;
    EXPECT_TRUE(redLine);
    // One redraw request per display that changed something; legacy
    // viewports never run the item update that clears the flag, so the
    // display clears it itself (no endless redraw loop).
    EXPECT_EQ(sc.session.Redraws().size(), 1u);
    EXPECT_EQ(sc.session.Redraws()[0].flags, (DWORD)REDRAW_END);
    EXPECT_FALSE(sc.obj->UIDirty);
    // Retained mode keeps the flag for the item update, which clears it.
    qnhost::SetRetainedModeEnabled(true);
    sc.obj->UIDirty = 1;
    Display(sc);
    EXPECT_TRUE(sc.obj->UIDirty);
    sc.driver.UpdateNode(sc.objNode, 0);
    EXPECT_FALSE(sc.obj->UIDirty);
}

TEST(ViewportDisplayTest, CtrlClickOnARowSelectsItUndoablyOtherClicksChangeNothing) {
    DisplayScene sc;
    sc.BuiltRows(3);
    sc.session.Select(sc.objNode);
    sc.obj->SelectedRow = 0;
    sc.pb()->SetValue(pb_SelectedNodeIndex, 0, 0);
    const IPoint2 overRow2 = DisplayScene::Pixel(2 * displaytest::kRowSpacing + 5.0f, 5.0f);

    // Without Ctrl: a hit, but the selection stays.
    qnhost::SetKeyDown(VK_LBUTTON, true);
    EXPECT_NE(sc.driver.HitTest(sc.objNode, 0, overRow2), 0);
    EXPECT_EQ(sc.obj->SelectedRow, 0);
    // Ctrl held, but a box hit.
    qnhost::SetKeyDown(VK_CONTROL, true);
    EXPECT_NE(sc.driver.HitTest(sc.objNode, 0, overRow2, HITTYPE_BOX), 0);
    EXPECT_EQ(sc.obj->SelectedRow, 0);
    // Ctrl + left button, point click: row 2.
    const int undoSteps = sc.session.UndoSteps();
    EXPECT_NE(sc.driver.HitTest(sc.objNode, 0, overRow2), 0);
    EXPECT_EQ(sc.obj->SelectedRow, 2);
    EXPECT_EQ(sc.pb()->GetInt(pb_SelectedNodeIndex, 0), 2);
    EXPECT_TRUE(sc.obj->UIDirty);
    EXPECT_EQ(sc.session.UndoSteps(), undoSteps + 1);
    ASSERT_TRUE(sc.session.Undo());
    EXPECT_EQ(sc.pb()->GetInt(pb_SelectedNodeIndex, 0), 0);

    // A click where nothing lies hits nothing and selects nothing.
    sc.obj->SelectedRow = 1;
    EXPECT_EQ(sc.driver.HitTest(sc.objNode, 0, DisplayScene::Pixel(200.0f, 150.0f)), 0);
    EXPECT_EQ(sc.obj->SelectedRow, 1);
}

TEST(BoundBoxTest, FallbacksFromMeshesToPathToIcon) {
    DisplayScene sc;
    Box3 box;
    // A new object: the icon box of its size (s = 25).
    sc.obj->DummySize = 25.0f;
    sc.obj->GetLocalBoundBox(0, sc.objNode, &sc.driver.View(), box);
    EXPECT_EQ(box.pmin, Point3(-6.25f, -3.125f, 0.0f));
    EXPECT_EQ(box.pmax, Point3(6.25f, 12.5f, 0.0f));
    sc.obj->ShowIcon = 0;
    sc.obj->GetLocalBoundBox(0, sc.objNode, &sc.driver.View(), box);
    EXPECT_EQ(box.pmin, Point3(0, 0, 0));
    EXPECT_EQ(box.pmax, Point3(0, 0, 0));

    // A path but no mesh: the path's box, also with the node away from the
    // origin (the world box is the path's box, not moved a second time).
    INode* path = sc.SetPath({fixtures::OpenLine(100.0f)});
    Matrix3 away;
    away.SetTrans(Point3(500, 250, 0));
    sc.objNode->SetNodeTM(0, away);
    Box3 pathBox;
    path->EvalWorldState(0).obj->GetWorldBoundBox(0, path, &sc.driver.View(), pathBox);
    ASSERT_FALSE(pathBox.IsEmpty());
    sc.obj->GetWorldBoundBox(0, sc.objNode, &sc.driver.View(), box);
    EXPECT_TRUE(box.pmin.Equals(pathBox.pmin, 1e-3f));
    EXPECT_TRUE(box.pmax.Equals(pathBox.pmax, 1e-3f));

    // A full-quality mesh, then a viewport mesh, take over.
    sc.obj->FullQualityMesh = displaytest::RowGrid(1);
    sc.obj->GetLocalBoundBox(0, sc.objNode, &sc.driver.View(), box);
    EXPECT_EQ(box.pmin, Point3(30, 0, 0));
    sc.obj->ViewportMesh = displaytest::RowGrid(0);
    sc.obj->GetWorldBoundBox(0, sc.objNode, &sc.driver.View(), box);
    EXPECT_EQ(box.pmin, Point3(500, 250, 0));
    EXPECT_EQ(box.pmax, Point3(510, 260, 0));

    // No live viewport: an empty world box.
    sc.driver.View().HostSetAlive(false);
    sc.obj->GetWorldBoundBox(0, sc.objNode, &sc.driver.View(), box);
    EXPECT_TRUE(box.IsEmpty());
    sc.driver.View().HostSetAlive(true);
}

TEST(BoundBoxTest, DeformBoxThroughTheTransformWithTheIconAsLastResort) {
    DisplayScene sc;
    sc.obj->DummySize = 25.0f;
    Matrix3 tm;
    tm.Scale(Point3(2, 2, 2));
    tm.SetTrans(Point3(1, 1, 1));
    Box3 box;
    sc.obj->GetDeformBBox(0, box, &tm);
    EXPECT_EQ(box.pmin, Point3(-11.5f, -5.25f, 1.0f));
    EXPECT_EQ(box.pmax, Point3(13.5f, 26.0f, 1.0f));
    sc.obj->ViewportMesh = displaytest::RowGrid(1);
    sc.obj->GetDeformBBox(0, box, &tm);
    EXPECT_EQ(box.pmin, Point3(61, 1, 1));
    EXPECT_EQ(box.pmax, Point3(81, 21, 1));
    sc.obj->GetDeformBBox(0, box);
    EXPECT_EQ(box.pmax, Point3(40, 10, 0));
}

}  // namespace
