// The render mesh and the conversions, on an object that really builds:
// two rows of box copies along a line.
#include <gtest/gtest.h>

#include "animtbl.h"
#include "object/row_modes.h"
#include "polyobj.h"
#include "tests/object/molding_fixture.h"
#include "viewport_driver.h"

namespace {

struct RenderScene : moldtest::MoldingScene {
    RenderScene() {
        SetPath({fixtures::OpenLine(100.0f)});
        AddRows(2);
        for (int r = 0; r < 2; ++r) {
            pb()->SetValue(pb_Distribution, 0, QN_Distribution::Even, r);
            pb()->SetValue(pb_Filling, 0, QN_Filling::ByRepeat, r);
            pb()->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 3 + r, r);
        }
        obj->OwnNode = objNode;
    }
    Mesh* Render(int projType, BOOL& needDelete, TimeValue t = 0) {
        View v = qnhost::MakeRenderView(projType);
        return obj->GetRenderMesh(t, objNode, v, needDelete);
    }
};

bool SameVerts(const Mesh& a, const Mesh& b) {
    if (a.getNumVerts() != b.getNumVerts() || a.getNumFaces() != b.getNumFaces()) return false;
    for (int i = 0; i < a.getNumVerts(); ++i)
        if (!(a.verts[i] == b.verts[i])) return false;
    return true;
}

constexpr float kSentinel = 12345.0f;

TEST(RenderMeshTest, SuspendedAnswersTheSameMeshAndBuildsNothing) {
    RenderScene sc;
    sc.obj->Suspended = 1;
    BOOL needDelete = 7;
    Mesh* m = sc.Render(PROJ_PERSPECTIVE, needDelete);
    EXPECT_EQ(m, &sc.obj->RenderMesh);
    // Never left for the caller to free, not even while suspended.
    EXPECT_EQ(needDelete, FALSE);
    EXPECT_EQ(m->getNumVerts(), 0);
    EXPECT_EQ(sc.obj->FullQualityMesh.getNumVerts(), 0);
}

TEST(RenderMeshTest, FreshRenderRebuildsAtFullQualityOnceThenCopiesNothing) {
    RenderScene sc;
    sc.obj->FullQualityFresh = 1;  // as the before-rendering notification leaves it
    BOOL needDelete = 7;
    Mesh* m = sc.Render(PROJ_PERSPECTIVE, needDelete);
    EXPECT_EQ(m, &sc.obj->RenderMesh);
    EXPECT_EQ(needDelete, FALSE);
    ASSERT_GT(m->getNumVerts(), 0);
    EXPECT_TRUE(SameVerts(*m, sc.obj->FullQualityMesh));
    EXPECT_FALSE(sc.obj->FullQualityFresh);
    EXPECT_TRUE(sc.obj->LastBuildFullQuality);

    // The same frame again: no row is rebuilt (the full-quality mesh keeps a
    // mark) and nothing is copied.
    sc.obj->FullQualityMesh.verts[0].x = kSentinel;
    const Mesh before = *m;
    sc.Render(PROJ_PERSPECTIVE, needDelete);
    EXPECT_EQ(sc.obj->FullQualityMesh.verts[0].x, kSentinel);
    EXPECT_TRUE(SameVerts(sc.obj->RenderMesh, before));
}

TEST(RenderMeshTest, ViewportQualityRequestNeverLeavesViewportGeometryForTheRenderer) {
    RenderScene sc;
    sc.obj->FullQualityFresh = 1;
    BOOL needDelete = FALSE;
    sc.Render(PROJ_PARALLEL, needDelete);
    const Mesh fullQuality = sc.obj->RenderMesh;
    ASSERT_GT(fullQuality.getNumVerts(), 0);

    // Another object fetches this one as a source: viewport quality.
    for (int r = 0; r < 2; ++r) sc.obj->RowTable[r].Dirty = 1;
    sc.obj->RowsDirty = 1;
    sc.obj->BuildMesh(0, -1, false);
    ASSERT_GT(sc.obj->ViewportMesh.getNumVerts(), 0);
    sc.obj->ViewportMesh.verts[0].x = kSentinel;
    sc.Render(-1, needDelete);
    EXPECT_EQ(sc.obj->RenderMesh.verts[0].x, kSentinel);
    EXPECT_EQ(needDelete, FALSE);

    // The next frame of the renderer, nothing changed: full quality again.
    sc.Render(PROJ_PERSPECTIVE, needDelete);
    EXPECT_TRUE(SameVerts(sc.obj->RenderMesh, sc.obj->FullQualityMesh));
    EXPECT_NE(sc.obj->RenderMesh.verts[0].x, kSentinel);
}

TEST(RenderMeshTest, ATimeChangeRebuildsTheChangedRowOnceAndTheSameTimeAgainNothing) {
    RenderScene sc;
    // Row 1 rises by 10 between time 0 and time 1600.
    AnimateOn();
    sc.pb()->SetValue(QN_ROW_TAB(pb_OffsetZ), 0, 0.0f, 1);
    sc.pb()->SetValue(QN_ROW_TAB(pb_OffsetZ), 1600, 10.0f, 1);
    AnimateOff();
    sc.obj->FullQualityFresh = 1;
    BOOL needDelete = FALSE;
    sc.Render(PROJ_PERSPECTIVE, needDelete, 0);
    const float top0 = sc.obj->RenderMesh.getBoundingBox().pmax.z;
    ASSERT_GT(sc.obj->RenderMesh.getNumVerts(), 0);

    sc.Render(PROJ_PERSPECTIVE, needDelete, 1600);
    EXPECT_NEAR(sc.obj->RenderMesh.getBoundingBox().pmax.z, top0 + 10.0f, 1e-3f);
    EXPECT_TRUE(SameVerts(sc.obj->RenderMesh, sc.obj->FullQualityMesh));

    // The same time again: no row is rebuilt, nothing copied.
    sc.obj->FullQualityMesh.verts[0].x = kSentinel;
    sc.Render(PROJ_PERSPECTIVE, needDelete, 1600);
    EXPECT_EQ(sc.obj->FullQualityMesh.verts[0].x, kSentinel);
    EXPECT_NE(sc.obj->RenderMesh.verts[0].x, kSentinel);
}

TEST(RenderMeshTest, EmptyResultGivesAnEmptyMeshAfterItsRetry) {
    moldtest::MoldingScene sc;  // no path: nothing can be built
    sc.AddRows(1);
    BOOL needDelete = 3;
    View v = qnhost::MakeRenderView(PROJ_PERSPECTIVE);
    Mesh* m = sc.obj->GetRenderMesh(0, sc.objNode, v, needDelete);
    EXPECT_EQ(m, &sc.obj->RenderMesh);
    EXPECT_EQ(m->getNumVerts(), 0);
    EXPECT_EQ(needDelete, FALSE);
}

TEST(ConversionTest, ClassesConvertedByTheObjectAndTheHostDefault) {
    RenderScene sc;
    sc.obj->OwnNode = nullptr;  // found again through the node-handle query
    struct Case { Class_ID id; bool poly; } cases[] = {
        {triObjectClassID, false}, {defObjectClassID, false}, {mapObjectClassID, false}, {polyObjectClassID, true}};
    for (const Case& c : cases) {
        EXPECT_TRUE(sc.obj->CanConvertToType(c.id));
        Object* out = sc.obj->ConvertToType(0, c.id);
        ASSERT_NE(out, nullptr);
        ASSERT_NE(out, sc.obj);
        const int verts = sc.obj->FullQualityMesh.getNumVerts();
        ASSERT_GT(verts, 0);
        if (c.poly) {
            ASSERT_EQ(out->ClassID(), polyObjectClassID);
            EXPECT_EQ(static_cast<PolyObject*>(out)->mm.VNum(), verts);
            EXPECT_EQ(static_cast<PolyObject*>(out)->mm.FNum(), sc.obj->FullQualityMesh.getNumFaces());
        } else {
            ASSERT_EQ(out->ClassID(), triObjectClassID);
            EXPECT_TRUE(SameVerts(static_cast<TriObject*>(out)->mesh, sc.obj->FullQualityMesh));
        }
        out->DeleteThis();
    }
    EXPECT_EQ(sc.obj->OwnNode, sc.objNode);
    EXPECT_EQ(sc.obj->LastNode, sc.objNode);
    // Any other class: the host's default, and no claim to convert.
    EXPECT_EQ(sc.obj->ConvertToType(0, splineShapeClassID), nullptr);
    EXPECT_FALSE(sc.obj->CanConvertToType(splineShapeClassID));
    // While edits are not accepted, nothing converts.
    sc.obj->AcceptsEdits = 0;
    for (const Case& c : cases) EXPECT_FALSE(sc.obj->CanConvertToType(c.id));
}

TEST(ConversionTest, AfterAViewportBuildRebuildsAtFullQualityAndFillsAnEmptyViewport) {
    RenderScene sc;
    ASSERT_TRUE(sc.obj->BuildMesh(0, -1, false));
    ASSERT_FALSE(sc.obj->LastBuildFullQuality);
    ASSERT_EQ(sc.obj->FullQualityMesh.getNumVerts(), 0);
    sc.obj->ViewportMesh.FreeAll();
    Object* out = sc.obj->ConvertToType(0, triObjectClassID);
    ASSERT_NE(out, nullptr);
    EXPECT_GT(sc.obj->FullQualityMesh.getNumVerts(), 0);
    EXPECT_TRUE(SameVerts(static_cast<TriObject*>(out)->mesh, sc.obj->FullQualityMesh));
    EXPECT_TRUE(SameVerts(sc.obj->ViewportMesh, sc.obj->FullQualityMesh));
    EXPECT_FALSE(sc.obj->RowsDirty);
    EXPECT_FALSE(sc.obj->UpdateRequested);
    out->DeleteThis();

    // While the combined material is being built the current result is
    // converted as it is, without a build.
    sc.obj->FullQualityMesh.verts[0].x = kSentinel;
    sc.obj->MaterialGuard = 1;
    out = sc.obj->ConvertToType(0, triObjectClassID);
    EXPECT_EQ(static_cast<TriObject*>(out)->mesh.verts[0].x, kSentinel);
    sc.obj->MaterialGuard = 0;
    out->DeleteThis();
}

}  // namespace
