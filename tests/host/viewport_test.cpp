// The headless viewport: projection and real hit tests of the graphics
// window, the retained-mode display data of a mesh, and the key state.
#include <gtest/gtest.h>

#include "Graphics/IMeshDisplay2.h"
#include "Graphics/RenderItemHandleDecorator.h"
#include "Graphics/StandardMaterialHandle.h"
#include "gfx.h"
#include "host/mesh_fixtures.h"
#include "host_input.h"
#include "inode.h"
#include "stdmat.h"
#include "triobj.h"
#include "session.h"
#include "viewport_driver.h"
#include "windows.h"

using namespace MaxSDK::Graphics;

namespace {

// One unit-square grid cell per quad; the default view maps world (x, y) to
// the pixel (320 + x, 240 - y).
IPoint2 PixelOf(float x, float y) { return IPoint2((int)std::lround(320 + x), (int)std::lround(240 - y)); }

// Runs one point pick with a radius of 4 pixels through the given object transform. The window is
// new on each call, so it has the default view that PixelOf assumes and no hit left from an
// earlier case.
BOOL PointHits(Mesh& m, const Matrix3& tm, IPoint2 p) {
    GraphicsWindow gw;
    gw.setTransform(tm);
    HitRegion hr;
    MakeHitRegion(hr, HITTYPE_POINT, TRUE, 4, &p);
    return m.select(&gw, nullptr, &hr, FALSE);
}

TEST(GraphicsWindowTest, PointRegionHitsWithinFourPixelsOfAFace) {
    Mesh m = meshfix::Grid(10, 10, false);  // covers x, y in [0, 10]
    Matrix3 moved;
    moved.SetTrans(Point3(100, 50, 0));  // the object transform places it
    // The moved grid covers x 100 to 110 and y 50 to 60. PixelOf rounds halves away from zero:
    // 115.5 becomes column 436, 6 px past the edge at 430, and 45.5 becomes row 195, 5 px below
    // the edge at 190.
    struct Case { float x, y; BOOL hit; } cases[] = {
        {105, 55, TRUE},   // inside
        {114, 55, TRUE},   // 4 px right of the edge
        {115.5f, 55, FALSE},
        {105, 45.5f, FALSE},
        {5, 5, FALSE},     // where the untransformed mesh would be
    };
    for (const Case& c : cases) EXPECT_EQ(PointHits(m, moved, PixelOf(c.x, c.y)), c.hit) << c.x << "," << c.y;
}

TEST(GraphicsWindowTest, PickingDrawsHitAndWindowRegionsNeedTheWholeShape) {
    GraphicsWindow gw;
    // The corners are pixels (300,220) and (340,260), so the box covers world x and y from -20 to
    // 20.
    IPoint2 corners[2] = {PixelOf(-20, 20), PixelOf(20, -20)};
    HitRegion box;
    MakeHitRegion(box, HITTYPE_BOX, FALSE, 0, corners);  // window selection
    gw.setHitRegion(&box);
    gw.setRndLimits(GW_PICK);
    gw.clearHitCode();
    // The far end falls on column 360, outside the box that stops at 340. With crossing off, a
    // segment that is only partly inside does not count.
    Point3 crossing[2] = {Point3(0, 0, 0), Point3(40, 0, 0)};
    gw.segment(crossing, 1);
    EXPECT_FALSE(gw.checkHitCode());
    // The hit code was just found clear, so a hit from here on comes from this segment alone.
    Point3 inside[2] = {Point3(-5, 0, 0), Point3(5, 0, 0)};
    gw.segment(inside, 1);
    EXPECT_TRUE(gw.checkHitCode());

    // Not picking: drawing is recorded in world space but hits nothing.
    GraphicsWindow draw;
    Matrix3 tm;
    tm.SetTrans(Point3(0, 0, 7));
    draw.setTransform(tm);
    // The marker at the origin falls inside this box, so the absence of a hit is due to the
    // missing GW_PICK and not to its place.
    draw.setHitRegion(&box);
    draw.clearHitCode();
    Point3 origin(0, 0, 0);
    draw.marker(&origin, X_MRKR);
    EXPECT_FALSE(draw.checkHitCode());
    ASSERT_EQ(draw.HostRecords().back().kind, GraphicsWindow::Record::Marker);
    // The marker was given at z = 0, so 7 shows that the transform was applied before recording.
    EXPECT_FLOAT_EQ(draw.HostRecords().back().points[0].z, 7.0f);
}

TEST(GraphicsWindowTest, PerspectiveViewHidesWhatIsBehindTheEye) {
    GraphicsWindow gw;
    Matrix3 worldToView;
    worldToView.SetTrans(Point3(0, 0, -100));  // eye 100 units above the origin, looking down
    gw.HostSetView(worldToView, PROJ_PERSPECTIVE, 1.0f, 640, 480);
    Point3 s;
    // The origin lies on the view axis, so it lands in the middle of the 640 by 480 window, and z
    // carries its distance of 100 from the eye.
    ASSERT_TRUE(gw.WorldToScreen(Point3(0, 0, 0), s));
    EXPECT_FLOAT_EQ(s.x, 320.0f);
    EXPECT_FLOAT_EQ(s.y, 240.0f);
    EXPECT_FLOAT_EQ(s.z, 100.0f);
    // World z = 150 becomes 50 in view space. The view looks down the negative axis, so that point
    // is behind the eye.
    EXPECT_FALSE(gw.WorldToScreen(Point3(0, 0, 150), s));
}

TEST(MeshDisplayTest, ItemsPerMaterialIDShadedWithTheNodesSubMaterials) {
    qnhost::Session session;
    Mesh m = meshfix::Grid(2, 1, false);  // four faces
    m.faces[0].setMatID(0);
    m.faces[1].setMatID(0);
    m.faces[2].setMatID(3);  // 3 mod 2 slots -> slot 1
    m.faces[3].setMatID(1);
    MultiMtl* multi = NewDefaultMultiMtl();
    multi->SetNumSubMtls(2);
    StdMat2* red = NewDefaultStdMat();
    red->SetDiffuse(Color(1.0f, 0.0f, 0.0f), 0);
    StdMat2* blue = NewDefaultStdMat();
    blue->SetDiffuse(Color(0.0f, 0.0f, 1.0f), 0);
    multi->SetSubMtl(0, red);
    multi->SetSubMtl(1, blue);
    INode* node = session.Core().CreateObjectNode(CreateNewTriObject());
    node->SetMtl(multi);

    auto* display = static_cast<IMeshDisplay2*>(m.GetInterface(IMesh_DISPLAY2_INTERFACE_ID));
    ASSERT_NE(display, nullptr);
    GenerateMeshRenderItemsContext ctx;
    ctx.GenerateDefaultContext(UpdateDisplayContext());
    ASSERT_TRUE(display->PrepareDisplay(ctx));
    UpdateNodeContext nodeCtx(node);
    IRenderItemContainer items;
    ASSERT_TRUE(display->GetRenderItems(ctx, nodeCtx, items));
    auto resolved = qnhost::ViewportDriver::Resolve(items, Matrix3());
    ASSERT_EQ(resolved.size(), 3u);  // IDs 0, 1, 3
    // ID 0 has two faces with three corners each.
    EXPECT_EQ(resolved[0].triangles.size(), 6u);
    EXPECT_EQ(resolved[0].colour, AColor(1, 0, 0, 1));
    EXPECT_EQ(resolved[1].colour, AColor(0, 0, 1, 1));
    // ID 3 shares slot 1 with ID 1 and so its blue, but it stays an item of its own: items are
    // split by material ID, not by the material found for it.
    EXPECT_EQ(resolved[2].colour, AColor(0, 0, 1, 1));

    // The items keep the geometry they were made from; a changed mesh gives
    // new geometry at the next preparation.
    m.setVert(0, Point3(-5, 0, 0));
    // The invalidation and the new preparation are both done before the two containers are
    // compared: the old items must still show x = 0 for the moved vertex, and the newly fetched
    // ones -5.
    m.InvalidateGeomCache();
    display->PrepareDisplay(ctx);
    EXPECT_FLOAT_EQ(qnhost::ViewportDriver::Resolve(items, Matrix3())[0].triangles[0].x, 0.0f);
    IRenderItemContainer fresh;
    display->GetRenderItems(ctx, nodeCtx, fresh);
    EXPECT_FLOAT_EQ(qnhost::ViewportDriver::Resolve(fresh, Matrix3())[0].triangles[0].x, -5.0f);

    // A copy starts without display data; a move takes it along.
    Mesh moved(std::move(m));
    // The same interface pointer shows that the display data changed owner and was not built
    // again.
    EXPECT_EQ(moved.GetInterface(IMesh_DISPLAY2_INTERFACE_ID), display);
}

TEST(MeshDisplayTest, DecoratorDrawsTheWrappedGeometryWithItsOwnSettings) {
    Mesh m = meshfix::Grid(1, 1, false);
    auto* display = static_cast<IMeshDisplay2*>(m.GetInterface(IMesh_DISPLAY2_INTERFACE_ID));
    GenerateMeshRenderItemsContext ctx;
    UpdateNodeContext nodeCtx;
    RenderItemHandleArray items;
    display->GetRenderItems(ctx, nodeCtx, items);
    ASSERT_EQ(items.GetNumberOfRenderItems(), 1u);

    StandardMaterialHandle red;
    // A default-constructed handle holds no material yet, so Initialize comes before the colour is
    // set.
    EXPECT_FALSE(red.IsValid());
    red.Initialize();
    red.SetDiffuse(AColor(0.4f, 0, 0, 1));
    RenderItemHandle inner = items.GetRenderItem(0);
    // The wrapped item gets a group different from the decorator's, so that the checks can tell
    // whose setting was resolved and that the inner item kept its own.
    inner.SetVisibilityGroup(RenderItemVisible_Wireframe);
    RenderItemHandleDecorator deco;
    ASSERT_TRUE(deco.Initialize(inner));
    deco.SetCustomMaterial(red);
    deco.SetVisibilityGroup(RenderItemVisible_Gizmo);
    deco.SetTransparentHint(true);
    IRenderItemContainer out;
    out.AddRenderItem(deco);
    auto r = qnhost::ViewportDriver::Resolve(out, Matrix3());
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].decorator);
    EXPECT_TRUE(r[0].transparentHint);
    EXPECT_EQ(r[0].group, RenderItemVisible_Gizmo);
    EXPECT_EQ(r[0].colour, AColor(0.4f, 0, 0, 1));
    EXPECT_EQ(r[0].triangles.size(), 6u);
    EXPECT_EQ(inner.GetVisibilityGroup(), RenderItemVisible_Wireframe);
}

TEST(KeyStateTest, ReportsDownAndPressedSinceTheLastCall) {
    // The key state is shared by the whole process, so the test releases every key at the start
    // and again at the end.
    qnhost::ReleaseAllKeys();
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
    qnhost::SetKeyDown(VK_CONTROL, true);
    // 0x8000 means the key is down, and 1 that it was pressed since the last call. Reading clears
    // the low bit, so the second call gives 0x8000. The mask removes the sign extension, as the
    // result is a signed short and negative when the key is down.
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0xFFFF, 0x8001);
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL) & 0xFFFF, 0x8000);
    qnhost::SetKeyDown(VK_CONTROL, false);
    EXPECT_EQ(GetAsyncKeyState(VK_CONTROL), 0);
    EXPECT_EQ(GetAsyncKeyState(-3), 0);
    qnhost::ReleaseAllKeys();
}

}  // namespace
