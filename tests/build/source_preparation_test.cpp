// Source preparation: the alignment point of a row's source lands on the
// origin, and rows linked by geometry are assembled onto their parent.
#include <gtest/gtest.h>

#include <cmath>

#include "build/box_mesh.h"
#include "build/node_mesh.h"
#include "build/source_alignment.h"
#include "build/source_preparation.h"
#include "object/molding_fixture.h"

namespace {

using moldtest::MoldingScene;
constexpr float kDeg = 0.017453292f;

qnTransformParams KeepSize() {
    qnTransformParams p;
    p.TargetSize = Point3(-1, -1, -1);
    p.MirrorSign = Point3(1, 1, 1);
    return p;
}

QN_RowSettings Align(int mode, int index) {
    QN_RowSettings s;
    s.UseGeometryLinkPivot = mode;
    s.PivotAlign = index;
    return s;
}

void ExpectNear(const Point3& a, const Point3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

qntest::Bounds MeshBounds(const Mesh& m) { return qntest::PointBounds(m.verts, m.numVerts); }

// A source well away from the origin: 10 x 20 x 30 from (3, 4, 5).
Mesh OffsetBox() { return qntest::MakeBox(Point3(3, 4, 5), Point3(13, 24, 35)); }

TEST(AlignSourceMesh, BoxGridPutsTheChosenPointOnTheOrigin) {
    const Tab<int> none;
    struct Case {
        int index;
        Point3 lo, hi;  // where the aligned box lies
    } cases[] = {
        {4, Point3(-5, -10, -15), Point3(5, 10, 15)},  // the box centre
        {6, Point3(-5, -20, -30), Point3(5, 0, 0)},    // (Y max, Z max) on the origin
        {2, Point3(-5, 0, 0), Point3(5, 20, 30)},      // (Y min, Z min)
        {9, Point3(-5, -10, -15), Point3(5, 10, 15)},  // outside the grid: the centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Mesh m = OffsetBox();
        Point3 pivot(0, 0, 0);
        AlignSourceMesh(m, KeepSize(), nullptr, 0, Align(QN_GeometryLinkPivot::BoxGrid, c.index), pivot, none, false);
        const qntest::Bounds b = MeshBounds(m);
        ExpectNear(b.lo, c.lo);
        ExpectNear(b.hi, c.hi);
    }
}

TEST(AlignSourceMesh, ByPivotPutsThePivotOnTheOriginAlsoInTheRotatedFrame) {
    const Tab<int> none;
    for (int local : {0, 1}) {
        SCOPED_TRACE(local);
        Mesh m = OffsetBox();
        qnTransformParams p = KeepSize();
        p.Rotation = Point3(20 * kDeg, 35 * kDeg, 50 * kDeg);
        p.UseLocalRotation = local;
        const Point3 sourcePivot(7, 9, 11);
        Point3 pivot = sourcePivot;
        AlignSourceMesh(m, p, nullptr, 0, Align(QN_GeometryLinkPivot::Point, 4), pivot, none, false);
        ExpectNear(pivot, Point3(0, 0, 0), 1e-3f);
        // The source corner at the pivot's offset lands where the rotation
        // takes that offset: distances from the pivot are kept.
        const Point3 corner = Point3(3, 4, 5) - sourcePivot;
        EXPECT_NEAR(Length(m.verts[0]), Length(corner), 1e-3f);
    }
}

TEST(AlignSourceMesh, ChildWithMirroredXTakesTheMirroredGridPoint) {
    QN_RowSettings s = Align(QN_GeometryLinkPivot::BoxGrid, 0);
    qnTransformParams p = KeepSize();
    p.MirrorSign = Point3(-1, 1, 1);
    MirrorAlignIndex(p, s);
    EXPECT_EQ(s.PivotAlign, 2);
    p.MirrorSign = Point3(1, 1, -1);
    s.PivotAlign = 1;
    MirrorAlignIndex(p, s);
    EXPECT_EQ(s.PivotAlign, 7);
    p.MirrorSign = Point3(-1, 1, -1);
    s.PivotAlign = 3;
    MirrorAlignIndex(p, s);
    EXPECT_EQ(s.PivotAlign, 5);
}

// An L profile in the XZ plane (a foot along X at Z 0..1, a post at X 0..1
// up to Z 10), one unit deep in Y.
Mesh LProfile() {
    Mesh m;
    const Point3 p[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 1}, {1, 0, 1}, {1, 0, 10}, {0, 0, 10}};
    m.setNumVerts(12);
    for (int i = 0; i < 6; ++i) {
        m.verts[i] = p[i];
        m.verts[i + 6] = p[i] + Point3(0, 1, 0);
    }
    m.setNumFaces(1);
    m.faces[0].setVerts(0, 1, 2);
    return m;
}

TEST(GeometryGrid, SnapsToTheVerticesOnTheChosenSide) {
    Mesh m = LProfile();
    Point3 point;
    // "PivotAlign" 0, not tall: the vertices at high X (the foot's end),
    // their minimum.
    GetAlignPointFromGeometry(&m, Align(QN_GeometryLinkPivot::GeometryGrid, 0), point, QN_GRID_ACROSS_X, false, false);
    ExpectNear(point, Point3(10, 0, 0));
    // Tall: the vertices at the bottom (Z 0), their maximum.
    GetAlignPointFromGeometry(&m, Align(QN_GeometryLinkPivot::GeometryGrid, 0), point, QN_GRID_ACROSS_X, false, true);
    ExpectNear(point, Point3(10, 1, 0));
    // "PivotAlign" 1: the top (Z 10), its middle: the post's top.
    GetAlignPointFromGeometry(&m, Align(QN_GeometryLinkPivot::GeometryGrid, 1), point, QN_GRID_ACROSS_X, false, false);
    ExpectNear(point, Point3(0.5f, 0.5f, 10));
}

TEST(GeometryGrid, AFlatProfilePicksTheRightSide) {
    // Flat along X: every vertex lies on both X sides. "PivotAlign" 2, not
    // tall, selects along X and answers the minimum of the selection.
    Mesh m;
    m.setNumVerts(4);
    m.verts[0] = Point3(5, 0, 0), m.verts[1] = Point3(5, 4, 0), m.verts[2] = Point3(5, 4, 6), m.verts[3] = Point3(5, 0, 6);
    Point3 point;
    GetAlignPointFromGeometry(&m, Align(QN_GeometryLinkPivot::GeometryGrid, 2), point, QN_GRID_ACROSS_X, false, false);
    ExpectNear(point, Point3(5, 0, 0));
    GetAlignPointFromGeometry(&m, Align(QN_GeometryLinkPivot::GeometryGrid, 6), point, QN_GRID_ACROSS_X, false, false);
    ExpectNear(point, Point3(5, 4, 6));
}

TEST(ApplyRotationScale, ForwardThenBackRestoresAndAMirrorKeepsTheMeshWoundOutward) {
    qnTransformParams p = KeepSize();
    p.Rotation = Point3(10 * kDeg, -25 * kDeg, 70 * kDeg);
    p.MirrorSign = Point3(-1, 1, 1);
    const Mesh original = OffsetBox();
    Mesh m = original;
    ApplyRotationScale(&m, p, 1.0f);
    EXPECT_NEAR(qntest::SignedVolume(m), 6000.0, 0.1);
    EXPECT_GT(std::fabs(m.verts[0].x - original.verts[0].x), 1e-3f);
    ApplyRotationScale(&m, p, -1.0f);
    EXPECT_NEAR(qntest::SignedVolume(m), 6000.0, 0.1);
    for (int i = 0; i < 8; ++i) ExpectNear(m.verts[i], original.verts[i], 1e-3f);
    for (int f = 0; f < 12; ++f) EXPECT_EQ(m.faces[f].v[0], original.faces[f].v[0]);
}

// ---------------------------------------------------------------- assembly

struct LinkedScene : MoldingScene {
    std::vector<INode*> nodes;
    explicit LinkedScene(int rows) {
        for (int i = 0; i < rows; ++i) {
            TriObject* tri = CreateNewTriObject();
            // Row i: a cube of side 2 + i from (10 i, 0, 0).
            tri->GetMesh() = qntest::MakeBox(Point3(10.0f * i, 0, 0), Point3(10.0f * i + 2 + i, 2.0f + i, 2.0f + i));
            nodes.push_back(session.CreateNode(tri, (L"R" + std::to_wstring(i)).c_str()));
            AddRow(nodes.back());
        }
        SetPath({fixtures::OpenLine(100)});
        for (int i = 0; i < rows; ++i) pb()->SetValue(pb_UseGeometryLinkPivot, 0, QN_GeometryLinkPivot::Point, i);
    }
    void LinkByGeometry(int child, int parent) {
        pb()->SetValue(pb_Distribution, 0, 2, child);
        pb()->SetValue(pb_DistributionType, 0, 4, child);
        pb()->SetValue(pb_DistributionGeometry, 0, nodes[(size_t)parent], child);
    }
    void CollectAll() {
        for (int i = 0; i < (int)nodes.size(); ++i) obj->CollectSourceRow(i, 0, false, false);
    }
};

TEST(LinkedGeometry, ChildrenAreCollectedByNodeTypeAndDistribution) {
    LinkedScene sc(4);
    sc.LinkByGeometry(1, 0);
    sc.LinkByGeometry(3, 0);
    sc.pb()->SetValue(pb_Distribution, 0, 2, 2);  // type not 4: not a child
    Tab<int> children;
    CollectLinkedChildren(sc.pb(), 0, 0, children);
    ASSERT_EQ(children.Count(), 2);
    EXPECT_EQ(children[0], 1);
    EXPECT_EQ(children[1], 3);
}

TEST(LinkedGeometry, TwoChildrenSitOnTheParentPivotAndTurnWithTheParent) {
    LinkedScene sc(3);
    sc.LinkByGeometry(1, 0);
    sc.LinkByGeometry(2, 0);
    sc.CollectAll();
    // The children's old results are dropped: they are drawn with the parent.
    sc.obj->RowTable[1].ResultMesh = new Mesh;
    QN_ObjROW& parent = sc.obj->RowTable[0];
    Mesh m(*parent.FullMesh);
    Point3 pivot = parent.SourcePivot;
    qnTransformParams p = KeepSize();
    p.MirrorSign = Point3(1, -1, 1);
    QN_RowSettings s = Align(QN_GeometryLinkPivot::Point, 4);
    PrepareSourceMesh(m, p, sc.pb(), 0, 0, false, s, pivot, &sc.obj->RowTable, 0);
    ASSERT_EQ(m.getNumVerts(), 24);
    EXPECT_EQ(sc.obj->RowTable[1].ResultMesh, nullptr);
    // Every cube's pivot (its node's pivot, the scene origin in its own
    // coordinates) is on the origin; each cube then extends from it by its
    // own size, mirrored in Y with the whole assembly.
    for (int c = 0; c < 3; ++c) {
        const qntest::Bounds b = qntest::PointBounds(m.verts + 8 * c, 8);
        const float side = 2.0f + c;
        ExpectNear(b.lo, Point3(10.0f * c, -side, 0));
        ExpectNear(b.hi, Point3(10.0f * c + side, 0, side));
    }
    // Mirrored but still wound outward: positive volume of the three cubes.
    EXPECT_NEAR(qntest::SignedVolume(m), 8.0 + 27.0 + 64.0, 1e-2);
}

TEST(LinkedGeometry, RowsLinkedToEachOtherEnd) {
    LinkedScene sc(2);
    sc.LinkByGeometry(1, 0);
    sc.LinkByGeometry(0, 1);
    sc.CollectAll();
    Mesh m(*sc.obj->RowTable[0].FullMesh);
    Point3 pivot = sc.obj->RowTable[0].SourcePivot;
    PrepareSourceMesh(m, KeepSize(), sc.pb(), 0, 0, false, Align(QN_GeometryLinkPivot::Point, 4), pivot, &sc.obj->RowTable, 0);
    // Each level adds the other cube until the depth bound.
    EXPECT_GT(m.getNumVerts(), 8);
    EXPECT_LE(m.getNumVerts(), 8 * 5);
}

TEST(LinkedGeometry, ChildPlacedOnTheParentBoxGridPlusItsOffset) {
    LinkedScene sc(2);
    sc.LinkByGeometry(1, 0);
    sc.pb()->SetValue(pb_UseGeometryLinkPivot, 0, QN_GeometryLinkPivot::BoxGrid, 1);
    sc.pb()->SetValue(QN_ROW_TAB(pb_PivotAlign), 0, 2, 1);  // X max, Z max of the parent
    sc.pb()->SetValue(QN_ROW_TAB(pb_OffsetZ), 0, 1.5f, 1);
    sc.CollectAll();
    Mesh m(*sc.obj->RowTable[0].FullMesh);
    Point3 pivot = sc.obj->RowTable[0].SourcePivot;
    PrepareSourceMesh(m, KeepSize(), sc.pb(), 0, 0, false, Align(QN_GeometryLinkPivot::Point, 4), pivot, &sc.obj->RowTable, 0);
    ASSERT_EQ(m.getNumVerts(), 16);
    // The parent cube 0..2 stays; the child (side 3) hangs from the
    // parent's (X max, Z max) corner lifted by 1.5, its own grid point 2 on
    // an exchanged X grid being (X min, Z min): it extends to +X and +Z.
    const qntest::Bounds child = qntest::PointBounds(m.verts + 8, 8);
    ExpectNear(child.lo, Point3(2, -0.5f, 3.5f));
    ExpectNear(child.hi, Point3(5, 2.5f, 6.5f));
}

}  // namespace
