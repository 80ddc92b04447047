/*
 * Checks the helpers that append one mesh to another under a transform, empty a mesh, and simplify
 * a large one. Inputs are small boxes and flat grids, whose vertex counts, bounds and signed
 * volume are known in advance, so results can be compared with plain numbers. Host failures are
 * provoked through qnhost, and the tests then ask only that nothing is thrown and that face
 * corners still index existing vertices. The tests that arm faults or count host operations first
 * declare a ScopedFaults object.
 */
#include "build/mesh_helpers.h"
#include "build/box_mesh.h"

#include "host_faults.h"

#include <gtest/gtest.h>

using qntest::MakeBox;
using qntest::PointBounds;
using qntest::SignedVolume;

namespace {

// A flat n x n grid of vertices in the XY plane, two faces per cell.
Mesh MakeGrid(int n) {
    Mesh m;
    m.setNumVerts(n * n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) m.verts[j * n + i] = Point3((float)i, (float)j, 0.0f);
    // A side of 21 vertices has 20 x 20 cells, which gives 441 vertices and 800 faces.
    m.setNumFaces(2 * (n - 1) * (n - 1));
    int f = 0;
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i) {
            // Corners run counter-clockwise from the lower left, so both faces look towards +Z.
            // For n = 21 the first cell is 0, 1, 22, 21. The diagonal a-c is the last edge of one
            // face and the first of the other, and is hidden in both.
            int a = j * n + i, b = a + 1, c = a + n + 1, d = a + n;
            m.faces[f].setVerts(a, b, c);
            m.faces[f++].setEdgeVisFlags(1, 1, 0);
            m.faces[f].setVerts(a, c, d);
            m.faces[f++].setEdgeVisFlags(0, 1, 1);
        }
    return m;
}

Matrix3 Shift(Point3 p) {
    Matrix3 tm(1);
    tm.SetTrans(p);
    return tm;
}

}  // namespace

TEST(AttachMeshWithTM, EmptyTargetBecomesTheTransformedSource) {
    Mesh source = MakeBox(Point3(0, 0, 0), Point3(1, 2, 3));
    Mesh target;
    Matrix3 tm = Shift(Point3(10, 0, 0));
    // With a rotation as well as a shift, a helper that only moved the vertices would fail the
    // comparison below. Neither changes the volume, which stays 1 x 2 x 3 = 6, and its positive
    // sign shows that the winding survived.
    tm.RotateZ(0.5f);
    AttachMeshWithTM(&target, &source, &tm);
    ASSERT_EQ(target.numVerts, source.numVerts);
    ASSERT_EQ(target.numFaces, source.numFaces);
    ASSERT_EQ(target.numTVerts, source.numTVerts);
    for (int i = 0; i < source.numVerts; ++i) EXPECT_TRUE(target.verts[i].Equals(source.verts[i] * tm, 1e-5f));
    for (int f = 0; f < source.numFaces; ++f) {
        EXPECT_EQ(target.faces[f], source.faces[f]);
        EXPECT_EQ(target.tvFace[f], source.tvFace[f]);
    }
    for (int i = 0; i < source.numTVerts; ++i) EXPECT_EQ(target.tVerts[i], source.tVerts[i]);
    EXPECT_NEAR(SignedVolume(target), 6.0, 1e-4);
}

TEST(AttachMeshWithTM, EmptySourceChangesNothing) {
    Mesh target = MakeBox(Point3(0, 0, 0), Point3(1, 1, 1));
    Mesh empty;
    Matrix3 tm = Shift(Point3(5, 5, 5));
    AttachMeshWithTM(&target, &empty, &tm);
    EXPECT_EQ(target.numVerts, 8);
    // Vertex 7 is the far corner. It would be at (6, 6, 6) if the transform had been applied to
    // the target instead of the source.
    EXPECT_EQ(target.verts[7], Point3(1, 1, 1));
    Mesh none;
    AttachMeshWithTM(&none, &empty, &tm);
    EXPECT_EQ(none.numVerts, 0);
}

TEST(AttachMeshWithTM, AppendsTheSourceUnderTheTransform) {
    Mesh target = MakeBox(Point3(0, 0, 0), Point3(1, 1, 1));
    Mesh source = MakeBox(Point3(0, 0, 0), Point3(2, 2, 2));
    Matrix3 tm = Shift(Point3(5, 0, 0));
    AttachMeshWithTM(&target, &source, &tm);
    ASSERT_EQ(target.numVerts, 16);
    ASSERT_EQ(target.numFaces, 24);
    EXPECT_NEAR(SignedVolume(target), 1.0 + 8.0, 1e-4);
    auto b = PointBounds(target.verts, target.numVerts);
    EXPECT_EQ(b.lo, Point3(0, 0, 0));
    // The source spans 0 to 2 and is shifted by 5 in X, so it ends at 7. The target's 12 faces
    // stay in front, which is why source face f - 12 is compared with face f below.
    EXPECT_EQ(b.hi, Point3(7, 2, 2));
    for (int f = 12; f < 24; ++f) EXPECT_EQ(target.faces[f].getMatID(), source.faces[f - 12].getMatID());
}

TEST(AttachMeshWithTM, FailingHostAttachIsSwallowed) {
    qnhost::ScopedFaults reset;
    Mesh target = MakeBox(Point3(0, 0, 0), Point3(1, 1, 1));
    Mesh source = MakeBox(Point3(0, 0, 0), Point3(2, 2, 2));
    Matrix3 tm(1);
    qnhost::ThrowOnMeshOp(qnhost::MeshOp::AttachMesh);
    EXPECT_NO_THROW(AttachMeshWithTM(&target, &source, &tm));
    // The attach failed as a whole, so the target still has only its own 8 vertices.
    EXPECT_EQ(target.numVerts, 8);
    qnhost::ResetFaults();

    // A failure while applying leaves whatever the host got to, but a
    // usable mesh.
    qnhost::ThrowOnMeshOp(qnhost::MeshOp::Apply);
    EXPECT_NO_THROW(AttachMeshWithTM(&target, &source, &tm));
    for (int f = 0; f < target.numFaces; ++f)
        for (int c = 0; c < 3; ++c) EXPECT_LT(target.faces[f].v[c], (DWORD)target.numVerts);
}

TEST(ClearMesh, EmptiesEveryCount) {
    Mesh m = MakeBox(Point3(0, 0, 0), Point3(1, 1, 1));
    ClearMesh(&m);
    // Counts are not negative, so a sum of zero means that each of the four is zero.
    EXPECT_EQ(m.numVerts + m.numFaces + m.numTVerts + m.numTVFaces, 0);
}

// Who gets optimised: meshes above 400 vertices; deform rows only when
// forced. A host failure leaves the mesh usable and is not passed on.
TEST(OptimizeMesh, RunsOnlyAboveFourHundredVerticesAndForDeformRowsOnlyWhenForced) {
    // gridSide counts vertices, not cells: 20 gives exactly 400, which is not above the limit, so
    // even a forced call does nothing there. Distributions 0 and 4 are the ones that need force.
    struct Case {
        int gridSide;
        int distribution;
        bool force;
        bool runs;
    };
    const Case cases[] = {
        {20, 1, true, false},   // 400 vertices
        {21, 1, false, true},   // 441
        {21, 2, false, true},
        {21, 0, false, false},
        {21, 4, false, false},
        {21, 0, true, true},
        {21, 4, true, true},
    };
    qnhost::ScopedFaults reset;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gridSide << " D" << c.distribution << (c.force ? " forced" : ""));
        qnhost::ResetFaults();
        // The expected count is exactly 1 in four of the cases, so counting has to start afresh
        // for each of them.
        qnhost::CountMeshOps(true);
        Mesh grid = MakeGrid(c.gridSide);
        const int faces = grid.numFaces;
        QN_RowSettings settings;
        settings.Distribution = c.distribution;
        OptimizeMesh(&grid, settings, c.force);
        EXPECT_EQ(qnhost::MeshOpCalls(qnhost::MeshOp::Optimize), c.runs ? 1 : 0);
        if (c.runs) {
            // A flat grid simplifies and keeps its outline.
            EXPECT_LT(grid.numFaces, faces);
            auto b = PointBounds(grid.verts, grid.numVerts);
            EXPECT_EQ(b.lo, Point3(0, 0, 0));
            EXPECT_EQ(b.hi, Point3(c.gridSide - 1, c.gridSide - 1, 0));
        } else {
            EXPECT_EQ(grid.numFaces, faces);
        }
    }
}

TEST(OptimizeMesh, FailingHostOptimisationIsSwallowed) {
    qnhost::ScopedFaults reset;
    for (qnhost::MeshOp op : {qnhost::MeshOp::Optimize, qnhost::MeshOp::RemoveIllegalFaces,
                              qnhost::MeshOp::RemoveDegenerateFaces}) {
        qnhost::ThrowOnMeshOp(op);
        // 25 x 25 is 625 vertices, well past the limit of 400.
        Mesh grid = MakeGrid(25);
        QN_RowSettings settings;
        EXPECT_NO_THROW(OptimizeMesh(&grid, settings, false));
        for (int f = 0; f < grid.numFaces; ++f)
            for (int c = 0; c < 3; ++c) EXPECT_LT(grid.faces[f].v[c], (DWORD)grid.numVerts);
        qnhost::ResetFaults();
    }
}
