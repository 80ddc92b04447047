// Source geometry: fetching a node's mesh with its pivot and preview
// substitutes, the box proxy, the choice of a row's active mesh, the
// material-ID remap, and a row's collection and measurement.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "build/box_mesh.h"
#include "build/box_proxy.h"
#include "build/node_mesh.h"
#include "build/row_source_meshes.h"
#include "build/source_objects.h"
#include "object/molding_fixture.h"

namespace {

using moldtest::MoldingScene;

// Holds a fetched mesh together with the flag that came with it, so the release also happens when
// a failed ASSERT leaves the test early. Both must come from the same GetNodeMesh call.
struct Fetched {
    Mesh* mesh = nullptr;
    int needDelete = 0;
    ~Fetched() { ReleaseNodeMesh(mesh, needDelete); }
};

QN_RowSettings PreviewSettings(int preview, int distribution = 1) {
    QN_RowSettings s;
    s.Preview = preview;
    s.Distribution = distribution;
    return s;
}

// Moves the mesh into a new TriObject and returns a node that refers to it. The node belongs to
// the session, so the session must outlive its use.
INode* MeshNode(qnhost::Session& s, Mesh m, const MCHAR* name = L"Src") {
    TriObject* tri = CreateNewTriObject();
    tri->GetMesh() = std::move(m);
    return s.CreateNode(tri, name);
}

// The side a face looks to, from its own vertices: the axis of the normal's
// largest component and its sign (0..2 positive, 3..5 negative).
int FaceSide(const Mesh& m, int f) {
    const Point3 a = m.verts[m.faces[f].v[0]], b = m.verts[m.faces[f].v[1]], c = m.verts[m.faces[f].v[2]];
    // The normal is not normalized, as only the largest component and its sign matter. A normal of
    // (0, 0, -2) gives axis 2 and the result 5. On a tie the lower axis wins, and a face without
    // area gives 0.
    const Point3 n = (b - a) ^ (c - a);
    int axis = 0;
    for (int k = 1; k < 3; ++k)
        if (std::fabs(n[k]) > std::fabs(n[axis])) axis = k;
    return n[axis] >= 0 ? axis : axis + 3;
}

TEST(BoxProxy, SourceOffTheOriginGivesACentredBoxStandingOnZeroWithSideMaterialsAndUnitSquareMapping) {
    qnhost::Session session;
    INode* node = MeshNode(session, qntest::MakeBox(Point3(3, 4, 5), Point3(13, 24, 35)));
    Fetched f;
    f.mesh = GetNodeMesh(node, 0, f.needDelete, PreviewSettings(QN_Preview::BoxProxy), false, nullptr, nullptr);
    ASSERT_TRUE(f.mesh);
    EXPECT_EQ(f.needDelete, 1);
    Mesh& m = *f.mesh;
    ASSERT_EQ(m.getNumVerts(), 8);
    ASSERT_EQ(m.getNumFaces(), 12);
    ASSERT_EQ(m.getNumTVerts(), 12);
    const qntest::Bounds b = qntest::PointBounds(m.verts, 8);
    // The source measures 10 x 20 x 30 and lies away from the origin. The proxy keeps that size
    // but is centred in X and Y and rises from Z = 0.
    EXPECT_EQ(b.lo, Point3(-5, -10, 0));
    EXPECT_EQ(b.hi, Point3(5, 10, 30));
    // Closed and wound outward: the volume of the box.
    EXPECT_NEAR(qntest::SignedVolume(m), 10.0 * 20.0 * 30.0, 1e-3);

    // Indexed by the result of FaceSide, so the entry for +Z is 0 and the one for -Z is 1.
    const MtlID sideMaterial[6] = {3, 5, 0, 2, 4, 1};  // +X, +Y, +Z, -X, -Y, -Z
    DWORD groups = 0;
    for (int fi = 0; fi < 12; ++fi) {
        const int side = FaceSide(m, fi);
        EXPECT_EQ(m.getFaceMtlIndex(fi), sideMaterial[side]) << "face " << fi;
        // Collects the smoothing groups of all faces. The check after the loop wants the six bits
        // from 2 to 64 and no other; bit 1 stays unused.
        groups |= m.faces[fi].getSmGroup();
        // Two outer edges visible, the diagonal hidden.
        EXPECT_EQ(m.faces[fi].getEdgeVis(0) + m.faces[fi].getEdgeVis(1) + m.faces[fi].getEdgeVis(2), 2);
        // Each corner maps to the unit-square corner of its block: the two
        // in-plane coordinates of the corner, scaled to 0..1.
        const int axis = side % 3;
        // The two axes that span the side: Y and Z for the X sides, X and Z for the Y sides, X and
        // Y for the Z sides.
        const int uAxis = axis == 0 ? 1 : 0, vAxis = axis == 2 ? 1 : 2;
        for (int c = 0; c < 3; ++c) {
            const Point3 p = m.verts[m.faces[fi].v[c]] - b.lo;
            const Point3 size = b.hi - b.lo;
            float u = p[uAxis] / size[uAxis], v = p[vAxis] / size[vAxis];
            // On -X, +Y and -Z the first axis runs from right to left when seen from outside, so u
            // is reversed there to keep the mapping from appearing mirrored.
            if (side == 3 || side == 1 || side == 5) u = 1 - u;
            const DWORD tv = m.tvFace[fi].t[c];
            // The 12 mapping vertices are three blocks of four, one block per axis, so opposite
            // sides share a block.
            EXPECT_EQ((int)tv / 4, axis);
            EXPECT_EQ(m.tVerts[tv], Point3(u, v, 0)) << "face " << fi << " corner " << c;
        }
    }
    EXPECT_EQ(groups, 2u | 4u | 8u | 16u | 32u | 64u);
}

TEST(BoxProxy, FlatSourceGivesAFlatBoxWithFiniteMapping) {
    qnhost::Session session;
    INode* node = MeshNode(session, qntest::MakeBox(Point3(0, 0, 2), Point3(10, 20, 2)));
    Fetched f;
    f.mesh = GetNodeMesh(node, 0, f.needDelete, PreviewSettings(QN_Preview::BoxProxy), false, nullptr, nullptr);
    ASSERT_TRUE(f.mesh);
    ASSERT_EQ(f.mesh->getNumFaces(), 12);
    // The source lies at Z = 2, but its flat proxy still stands on zero. All 12 faces are kept,
    // although the four upright sides have no area.
    for (int v = 0; v < 8; ++v) EXPECT_EQ(f.mesh->verts[v].z, 0.0f);
    for (int fi = 0; fi < 12; ++fi)
        for (int c = 0; c < 3; ++c) EXPECT_LT(f.mesh->tvFace[fi].t[c], 12u);
}

TEST(BoxProxy, NegativeHeightTurnsTheBoxDownwardsStillWoundOutward) {
    QN_BoxProxy proxy;
    // The box reaches from 0 down to -6. Turning it over would reverse the faces and give a volume
    // of -48; the positive 2 x 4 x 6 = 48 shows that the winding follows the sign of the height.
    proxy.ExtentX = 2, proxy.ExtentY = 4, proxy.ExtentZ = -6;
    proxy.BuildMesh(0);
    const qntest::Bounds b = qntest::PointBounds(proxy.BoxMesh.verts, 8);
    EXPECT_EQ(b.lo.z, -6.0f);
    EXPECT_EQ(b.hi.z, 0.0f);
    EXPECT_NEAR(qntest::SignedVolume(proxy.BoxMesh), 48.0, 1e-4);
}

TEST(NodeMesh, SourceWithoutVerticesGivesAnEmptyProxyAndSize) {
    qnhost::Session session;
    INode* node = MeshNode(session, Mesh());
    Fetched f;
    f.mesh = GetNodeMesh(node, 0, f.needDelete, PreviewSettings(QN_Preview::BoxProxy), false, nullptr, nullptr);
    // A source without vertices still gives a mesh, just an empty one, which callers must tell
    // apart from null. Its size has to be zero rather than the extent of a box that encloses
    // nothing.
    ASSERT_TRUE(f.mesh);
    EXPECT_EQ(f.mesh->getNumVerts(), 0);
    EXPECT_EQ(f.mesh->getNumFaces(), 0);
    EXPECT_EQ(MeshBoxSize(*f.mesh), Point3(0, 0, 0));
}

TEST(NodeMesh, NodesThatGiveNoMesh) {
    qnhost::Session session;
    INode* shape = session.CreateNode(moldtest::MakePathShape({fixtures::OpenLine(10)}), L"Shape");
    INode* helper = session.CreateNode(new srctest::HelperObject, L"Helper");
    auto* vanishing = new srctest::VanishingObject;
    // The object does have a mesh, so the null result at time 160 comes from the time and not from
    // missing geometry.
    vanishing->mesh = qntest::MakeBox(Point3(0, 0, 0), Point3(1, 1, 1));
    INode* gone = session.CreateNode(vanishing, L"Gone");
    struct Case {
        const char* what;
        INode* node;
        TimeValue t;
    } cases[] = {{"null node", nullptr, 0}, {"spline shape", shape, 0}, {"not geometry", helper, 0},
                 {"no object at t", gone, 160}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int needDelete = 7;
        // A marker value: a fetch that gives no mesh must leave the caller's pivot as it was.
        Point3 pivot(9, 9, 9);
        EXPECT_EQ(GetNodeMesh(c.node, c.t, needDelete, PreviewSettings(QN_Preview::Full), false, &pivot, nullptr),
                  nullptr);
        EXPECT_EQ(pivot, Point3(9, 9, 9));
    }
}

TEST(NodeMesh, HostMeshIsCopiedAndFreedAndTheViewCarriesTheQuality) {
    qnhost::Session session;
    auto* obj = new srctest::CopyingMeshObject;
    obj->mesh = qntest::MakeBox(Point3(0, 0, 0), Point3(2, 2, 2));
    INode* node = session.CreateNode(obj, L"Copying");
    for (bool fq : {false, true}) {
        Fetched f;
        f.mesh = GetNodeMesh(node, 0, f.needDelete, PreviewSettings(QN_Preview::Full), fq, nullptr, nullptr);
        ASSERT_TRUE(f.mesh);
        // The result is a copy of its own that the caller has to release, since the mesh handed
        // out by the host is already freed by then.
        EXPECT_EQ(f.needDelete, 1);
        EXPECT_EQ(f.mesh->getNumVerts(), 8);
        // The object notes the projection type of the view it was asked with: 1 for full quality
        // and -1 otherwise.
        EXPECT_EQ(obj->lastProjType, fq ? 1 : -1);
    }
    // The host's copy is freed by the fetch: the sanitizer build reports a
    // leak otherwise.
}

TEST(NodeMesh, PivotIsTheNegatedObjectOffsetInTheMeshCoordinates) {
    qnhost::Session session;
    INode* node = MeshNode(session, qntest::MakeBox(Point3(0, 0, 0), Point3(4, 6, 8)));
    node->SetObjOffsetPos(Point3(1, 2, 3));
    // The node is moved far from the origin so that any part of its world position leaking into
    // the pivot would show. The pivot must depend on the object offset alone: (1, 2, 3) gives (-1,
    // -2, -3).
    Matrix3 tm(1);
    tm.SetTrans(Point3(100, -50, 7));
    node->SetNodeTM(0, tm);
    Point3 pivot(9, 9, 9);
    Fetched f;
    f.mesh = GetNodeMesh(node, 0, f.needDelete, PreviewSettings(QN_Preview::Full), false, &pivot, nullptr);
    ASSERT_TRUE(f.mesh);
    EXPECT_NEAR(pivot.x, -1, 1e-5);
    EXPECT_NEAR(pivot.y, -2, 1e-5);
    EXPECT_NEAR(pivot.z, -3, 1e-5);
}

TEST(NodeMesh, GivenMeshIsTheSourceAndIsNeverFreed) {
    Mesh given = qntest::MakeBox(Point3(0, 0, 0), Point3(1, 2, 3));
    for (int preview : {QN_Preview::Full, QN_Preview::BasicCopy, QN_Preview::BoxProxy, QN_Preview::Empty}) {
        SCOPED_TRACE(preview);
        Fetched f;
        // The node may be null because the given mesh takes its place as the source.
        f.mesh = GetNodeMesh(nullptr, 0, f.needDelete, PreviewSettings(preview), false, nullptr, &given);
        ASSERT_TRUE(f.mesh);
        EXPECT_EQ(f.needDelete, preview == QN_Preview::Full ? 0 : 1);
        if (preview == QN_Preview::Full) {
            EXPECT_EQ(f.mesh, &given);
            // This is the local mesh itself, so the pointer is taken back before the destructor of
            // Fetched hands it to ReleaseNodeMesh.
            f.mesh = nullptr;
        }
        // The other previews work on meshes of their own; the source keeps its 8 vertices
        // whichever is chosen.
        EXPECT_EQ(given.getNumVerts(), 8);
    }
}

TEST(NodeMesh, BasicCopyIsOptimisedAbove400VerticesForCloneRowsOnly) {
    // The table counts quads: 19 a side means 20 x 20 = 400 vertices, which is not above the
    // limit, and 20 a side means 441. Distributions 0 and 4 keep the full copy even then.
    struct Case {
        int grid;          // quads per side
        int distribution;
        bool optimised;
    } cases[] = {{19, 1, false}, {20, 1, true}, {20, 0, false}, {20, 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grid << " quads, distribution " << c.distribution);
        Mesh grid = srctest::FlatGrid(c.grid);
        const int verts = grid.getNumVerts();
        Fetched f;
        f.mesh = GetNodeMesh(nullptr, 0, f.needDelete, PreviewSettings(QN_Preview::BasicCopy, c.distribution), false,
                             nullptr, &grid);
        ASSERT_TRUE(f.mesh);
        if (c.optimised) EXPECT_LT(f.mesh->getNumVerts(), verts);
        else EXPECT_EQ(f.mesh->getNumVerts(), verts);
    }
}

TEST(NodeMesh, FullQualityIgnoresThePreview) {
    Mesh given = qntest::MakeBox(Point3(0, 0, 0), Point3(1, 2, 3));
    // Starts at a value the fetch does not give, so the 0 checked below must have been written by
    // the call. The result is the local mesh, so nothing is to be released.
    int needDelete = 5;
    EXPECT_EQ(GetNodeMesh(nullptr, 0, needDelete, PreviewSettings(QN_Preview::Empty), true, nullptr, &given), &given);
    EXPECT_EQ(needDelete, 0);
}

// ---------------------------------------------------------------- active mesh

TEST(ActiveMesh, ChoiceByQualityPreviewAndRenderability) {
    Tab<QN_ObjROW> rows;
    rows.Append(QN_ObjROW());
    QN_ObjROW& r = rows[0];
    r.FullMesh = new Mesh;
    r.BasicMesh = new Mesh;
    r.BoxProxyMesh = new Mesh;
    // Without full quality the preview decides, and values outside 0..3, such as 7 and -1, fall
    // back to the full mesh. With full quality the preview is ignored and only the renderable flag
    // counts: a row that is not renderable gets the empty mesh. That flag has no effect in the
    // viewport, as the box proxy case shows.
    struct Case {
        bool fq;
        int preview;
        int renderable;
        Mesh* expected;
    } cases[] = {
        {false, 0, 1, r.FullMesh},  {false, 1, 1, r.BasicMesh}, {false, 2, 0, r.BoxProxyMesh},
        {false, 3, 1, r.EmptyMesh}, {false, 7, 1, r.FullMesh},  {false, -1, 1, r.FullMesh},
        {true, 3, 1, r.FullMesh},   {true, 0, 0, r.EmptyMesh},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "fq " << c.fq << " preview " << c.preview << " renderable " << c.renderable);
        // Cleared for each case, since previews 7 and -1 expect the same mesh one after the other
        // and the second could pass on a leftover pointer.
        r.ActiveMesh = nullptr;
        QN_RowSettings s = PreviewSettings(c.preview);
        s.isRenderable = c.renderable;
        SelectRowActiveMesh(&rows, 0, s, c.fq);
        EXPECT_EQ(r.ActiveMesh, c.expected);
    }
    SelectRowActiveMesh(&rows, 1, QN_RowSettings(), false);  // no such row: nothing happens
}

// ---------------------------------------------------------------- material IDs

TEST(MaterialRemap, IdsWrapByModulusAndNeverLeaveTheTable) {
    // The modulus is the highest index used, so IDs wrap after modulus + 1 values: with 2, face ID
    // 3 takes entry 3 % 3 = 0, which is 10. With 0 every ID takes the first entry. A modulus of 5
    // with two entries wraps at the table's length instead, so ID 2 takes entry 0 again.
    struct Case {
        int modulus;
        std::vector<std::uint16_t> map;
        std::vector<MtlID> expected;  // for face IDs 0, 1, 2, 3, 4
    } cases[] = {
        {2, {10, 11, 12}, {10, 11, 12, 10, 11}},
        {0, {7, 8}, {7, 7, 7, 7, 7}},
        {5, {20, 21}, {20, 21, 20, 21, 20}},  // modulus past the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modulus);
        Tab<QN_ObjROW> rows;
        // Two rows are needed, because a table with a single row is not remapped.
        rows.Append(QN_ObjROW());
        rows.Append(QN_ObjROW());
        rows[0].MaterialIDModulus = (std::uint16_t)c.modulus;
        for (std::uint16_t v : c.map) rows[0].MaterialIDMap->AppendCopy(v);
        Mesh m;
        m.setNumFaces(5);
        for (int f = 0; f < 5; ++f) m.setFaceMtlIndex(f, (MtlID)f);
        RemapMaterialIDs(&rows, &m, true, 0);
        for (int f = 0; f < 5; ++f) EXPECT_EQ(m.getFaceMtlIndex(f), c.expected[f]) << "face " << f;
    }
}

TEST(MaterialRemap, NothingChangesWithoutTheCombinedMaterialOrWithOneRow) {
    for (int rowsCount : {1, 2}) {
        for (bool combined : {false, true}) {
            // Leaves out the one combination in which the remap does take place.
            if (rowsCount == 2 && combined) continue;
            Tab<QN_ObjROW> rows;
            for (int i = 0; i < rowsCount; ++i) rows.Append(QN_ObjROW());
            // With this map a remap would turn both faces to 9, so the IDs 0 and 1 prove that it
            // did not run.
            rows[0].MaterialIDModulus = 1;
            rows[0].MaterialIDMap->AppendCopy((std::uint16_t)9);
            Mesh m;
            m.setNumFaces(2);
            m.setFaceMtlIndex(1, 1);
            RemapMaterialIDs(&rows, &m, combined, 0);
            EXPECT_EQ(m.getFaceMtlIndex(0), 0);
            EXPECT_EQ(m.getFaceMtlIndex(1), 1);
        }
    }
}

// ---------------------------------------------------------------- rows

TEST(CollectSourceRow, CandidatesMeasuredSizeAndPivotOfARow) {
    MoldingScene sc;
    INode* node = MeshNode(sc.session, qntest::MakeBox(Point3(2, 0, 0), Point3(12, 20, 30)));
    node->SetObjOffsetPos(Point3(0, 0, 5));
    sc.AddRow(node);
    sc.SetPath({fixtures::OpenLine(100)});
    ASSERT_EQ(sc.obj->RowTable.Count(), 1);
    sc.obj->CollectSourceRow(0, 0, false, false);
    // The row is looked up after the collection, so the checks read the table as the call left it.
    QN_ObjROW& r = sc.obj->RowTable[0];
    EXPECT_EQ(r.Node, node);
    ASSERT_TRUE(r.FullMesh && r.BasicMesh && r.BoxProxyMesh);
    EXPECT_EQ(r.ActiveMesh, r.FullMesh);
    // The size is the extent of the box, 12 - 2 = 10 in X, and not the position of its far corner.
    EXPECT_EQ(r.MeasuredSize, Point3(10, 20, 30));
    EXPECT_EQ(r.SourceChanged, 0);
    EXPECT_NEAR(r.SourcePivot.z, -5, 1e-5);
    EXPECT_EQ(r.BoxProxyMesh->getNumVerts(), 8);
    EXPECT_EQ(r.Watcher->GetTarget(), node);
}

TEST(CollectSourceRow, ARowWhoseSourceStopsGivingAMeshDropsItsActiveMesh) {
    MoldingScene sc;
    INode* node = MeshNode(sc.session, qntest::MakeBox(Point3(0, 0, 0), Point3(1, 1, 1)));
    sc.AddRow(node);
    sc.SetPath({fixtures::OpenLine(100)});
    // The first collection fills the row, so the second has old candidates and a measured size of
    // (1, 1, 1) to replace.
    sc.obj->CollectSourceRow(0, 0, false, false);
    ASSERT_TRUE(sc.obj->RowTable[0].ActiveMesh);
    // The node now holds a shape: no mesh, and no pointer into the freed
    // candidates.
    node->SetObjectRef(moldtest::MakePathShape({fixtures::OpenLine(5)}));
    sc.obj->CollectSourceRow(0, 0, false, false);
    QN_ObjROW& r = sc.obj->RowTable[0];
    EXPECT_EQ(r.ActiveMesh, nullptr);
    EXPECT_EQ(r.FullMesh, nullptr);
    // Without a mesh the row falls back to a size of 50 each way instead of keeping the last
    // measured one, and it is marked as changed.
    EXPECT_EQ(r.MeasuredSize, Point3(50, 50, 50));
    EXPECT_EQ(r.SourceChanged, 1);
}

TEST(CollectSourceRow, EmptySourceMeasuresZeroNotNegative) {
    MoldingScene sc;
    sc.AddRow(MeshNode(sc.session, Mesh()));
    sc.SetPath({fixtures::OpenLine(100)});
    sc.obj->CollectSourceRow(0, 0, false, false);
    // An empty mesh counts as a source, unlike a missing one: it measures zero and does not take
    // the fallback of 50.
    EXPECT_EQ(sc.obj->RowTable[0].MeasuredSize, Point3(0, 0, 0));
    ASSERT_TRUE(sc.obj->RowTable[0].BoxProxyMesh);
    EXPECT_EQ(sc.obj->RowTable[0].BoxProxyMesh->getNumVerts(), 0);
}

TEST(StoreMeasuredSize, FillsOnlyTheTargetSizesThatKeepTheSourceSize) {
    MoldingScene sc;
    sc.AddRows(2);
    IParamBlock2* pb = sc.pb();
    sc.obj->SelectedRow = 1;
    pb->SetValue(QN_ROW_TAB(pb_Width), 0, 5.0f, 1);
    // The row's size differs from the size passed in the call so that the two can be told apart:
    // the size table gets the argument (11, 21, 31), while length and height are filled from the
    // row, 10 and 30.
    sc.obj->RowTable[1].MeasuredSize = Point3(10, 20, 30);
    // A negative entry marks a dimension that follows the source. Only X and Z are filled here;
    // the 5 in Y stays, both here and in the row's width.
    sc.obj->TransformParams.TargetSize = Point3(-1, 5, -1);
    sc.obj->StoreMeasuredSize(Point3(11, 21, 31), 0, 1);
    EXPECT_EQ(pb->GetPoint3(pb_MeasuredSizes, 0, 1), Point3(11, 21, 31));
    EXPECT_EQ(pb->GetFloat(QN_ROW_TAB(pb_Length), 0, 1), 10.0f);
    EXPECT_EQ(pb->GetFloat(QN_ROW_TAB(pb_Width), 0, 1), 5.0f);
    EXPECT_EQ(pb->GetFloat(QN_ROW_TAB(pb_Height), 0, 1), 30.0f);
    EXPECT_EQ(pb->GetFloat(pb_Length, 0), 10.0f);  // the selected row's proxy
    EXPECT_EQ(sc.obj->TransformParams.TargetSize, Point3(10, 5, 30));
    // Row 0 is not selected: its proxy stays.
    sc.obj->TransformParams.TargetSize = Point3(-1, -1, -1);
    sc.obj->RowTable[0].MeasuredSize = Point3(3, 3, 3);
    sc.obj->StoreMeasuredSize(Point3(3, 3, 3), 0, 0);
    EXPECT_EQ(pb->GetFloat(QN_ROW_TAB(pb_Length), 0, 0), 3.0f);
    EXPECT_EQ(pb->GetFloat(pb_Length, 0), 10.0f);
}

TEST(UpdateObjectSize, MeasuresTheSourceIntoTheRowAndTheSizeTable) {
    MoldingScene sc;
    sc.AddRow(MeshNode(sc.session, qntest::MakeBox(Point3(1, 1, 1), Point3(5, 7, 10))));
    sc.SetPath({fixtures::OpenLine(100)});
    sc.obj->CollectSourceRow(0, 0, false, false);
    // Wiped so that the size found afterwards must come from UpdateObjectSize and not from the
    // collection before it.
    sc.obj->RowTable[0].MeasuredSize = Point3(0, 0, 0);
    // The row shows a box proxy, but the size is the source's.
    sc.pb()->SetValue(QN_ROW_TAB(pb_Preview), 0, QN_Preview::BoxProxy, 0);
    sc.obj->UpdateObjectSize(0, 0);
    EXPECT_EQ(sc.obj->RowTable[0].MeasuredSize, Point3(4, 6, 9));
    EXPECT_EQ(sc.pb()->GetPoint3(pb_MeasuredSizes, 0, 0), Point3(4, 6, 9));
    sc.obj->UpdateObjectSize(4, 0);  // no such row
}

TEST(MeasureRowGeometry, FittedLengthAlongThePathOrMinusOne) {
    MoldingScene sc;
    sc.AddRow(MeshNode(sc.session, qntest::MakeBox(Point3(0, 0, 0), Point3(10, 4, 2))));
    IParamBlock2* pb = sc.pb();
    EXPECT_NEAR(sc.obj->MeasureRowGeometry(0, true), 10.0f, 1e-4);
    // With the object's own size switched off, the length parameter takes its place: 25 instead of
    // the box's 10.
    pb->SetValue(QN_ROW_TAB(pb_UseObjectSize), 0, 0, 0);
    pb->SetValue(QN_ROW_TAB(pb_Length), 0, 25.0f, 0);
    EXPECT_NEAR(sc.obj->MeasureRowGeometry(0, true), 25.0f, 1e-4);
    // A quarter turn about Z lays the width along the path unless the
    // rotation is zeroed.
    pb->SetValue(QN_ROW_TAB(pb_RotationZ), 0, 90.0f, 0);
    // The second argument zeroes the rotation. Here it is false, so the quarter turn counts and
    // the width of 4 lies along the path; with true the length of 25 is measured again.
    EXPECT_NEAR(sc.obj->MeasureRowGeometry(0, false), 4.0f, 1e-3);
    EXPECT_NEAR(sc.obj->MeasureRowGeometry(0, true), 25.0f, 1e-4);
    EXPECT_EQ(sc.obj->MeasureRowGeometry(3, true), -1.0f);
    INode* nothing = nullptr;
    // The row still exists but has no node, which gives -1 just like a row number past the table.
    pb->SetValue(pb_NodeList, 0, nothing, 0);
    EXPECT_EQ(sc.obj->MeasureRowGeometry(0, true), -1.0f);
}

TEST(RebuildRowSourceMesh, StaleResultIsMergedFromThePiecesOnce) {
    MoldingScene sc;
    sc.AddRows(1);
    QN_ObjROW& r = sc.obj->RowTable[0];
    r.MeshPieces->Append(qntest::MakeBox(Point3(0, 0, 0), Point3(1, 1, 1)));
    r.MeshPieces->Append(qntest::MakeBox(Point3(5, 0, 0), Point3(6, 1, 1)));
    // Only a row marked stale is merged. The call joins the two boxes into one mesh of 8 + 8 = 16
    // vertices and clears the mark, so the next call has nothing to do and keeps the same mesh.
    r.ResultStale = 1;
    sc.obj->RebuildRowSourceMesh(0);
    ASSERT_TRUE(r.ResultMesh);
    EXPECT_EQ(r.ResultMesh->getNumVerts(), 16);
    EXPECT_EQ(r.ResultStale, 0);
    Mesh* before = r.ResultMesh;
    sc.obj->RebuildRowSourceMesh(0);  // clean: kept as it is
    EXPECT_EQ(r.ResultMesh, before);
    // Row numbers outside the table must be ignored without touching a row.
    sc.obj->RebuildRowSourceMesh(-1);
    sc.obj->RebuildRowSourceMesh(5);
}

}  // namespace
