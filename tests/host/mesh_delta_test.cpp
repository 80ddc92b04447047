#include <gtest/gtest.h>

#include <cmath>

#include "host_faults.h"
#include "mesh.h"
#include "mesh_fixtures.h"

namespace {

Matrix3 SomeTransform() {
    Matrix3 tm(1);
    tm.RotateZ(0.7f);
    tm.Scale(Point3(2, 1, 3));
    tm.Translate(Point3(5, -1, 2));
    return tm;
}

Mesh Marked(Mesh m, MtlID mat, DWORD sm) {
    for (int f = 0; f < m.numFaces; ++f) {
        m.faces[f].setMatID(mat);
        m.faces[f].setSmGroup(sm);
    }
    return m;
}

struct AttachCase {
    const char* name;
    bool targetUV, sourceUV;
};

TEST(MeshDeltaAttach, AppendsTransformedAndKeepsTextureFacesValid) {
    const AttachCase cases[] = {
        {"both textured", true, true},
        {"target only", true, false},
        {"source only", false, true},
        {"neither", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh target0 = Marked(meshfix::Grid(2, 1, c.targetUV), 3, 4);
        const Mesh source = Marked(meshfix::Grid(1, 2, c.sourceUV), 7, 8);
        Mesh target = target0, src = source;
        Matrix3 tm = SomeTransform();
        MeshDelta md(target);
        md.AttachMesh(target, src, tm, 0);
        EXPECT_EQ(target.numFaces, target0.numFaces);  // nothing happens before Apply
        md.Apply(target);

        ASSERT_EQ(target.numVerts, target0.numVerts + source.numVerts);
        ASSERT_EQ(target.numFaces, target0.numFaces + source.numFaces);
        EXPECT_TRUE(meshfix::WellFormed(target));
        for (int v = 0; v < source.numVerts; ++v)
            EXPECT_TRUE(target.verts[target0.numVerts + v].Equals(source.verts[v] * tm, 1e-5f));
        for (int f = 0; f < source.numFaces; ++f) {
            const Face& got = target.faces[target0.numFaces + f];
            for (int k = 0; k < 3; ++k) EXPECT_EQ(got.v[k], source.faces[f].v[k] + (DWORD)target0.numVerts);
            EXPECT_EQ(got.getMatID(), 7);
            EXPECT_EQ(got.smGroup, 8u);
            EXPECT_EQ(got.flags & EDGE_ALL, source.faces[f].flags & EDGE_ALL);
        }
        for (int f = 0; f < target0.numFaces; ++f) EXPECT_EQ(target.faces[f], target0.faces[f]);

        const bool uv = c.targetUV || c.sourceUV;
        EXPECT_EQ(target.tvFace != nullptr, uv);
        if (!uv) continue;
        // Each side keeps its own coordinates; the side without any reads
        // (0,0,0) at every corner.
        auto check = [&](const Mesh& part, bool hasUV, int faceBase) {
            for (int f = 0; f < part.numFaces; ++f)
                for (int k = 0; k < 3; ++k) {
                    const UVVert got = target.tVerts[target.tvFace[faceBase + f].t[k]];
                    const UVVert want = hasUV ? part.tVerts[part.tvFace[f].t[k]] : UVVert(0, 0, 0);
                    EXPECT_TRUE(got.Equals(want, 0.0f)) << "face " << faceBase + f;
                }
        };
        check(target0, c.targetUV, 0);
        check(source, c.sourceUV, target0.numFaces);
    }
}

TEST(MeshDeltaAttach, AttachingAMeshToItselfReadsASnapshot) {
    Mesh m = meshfix::Grid(3, 2, true);
    const Mesh orig = m;
    Matrix3 shift(1);
    shift.SetTrans(Point3(3, 0, 0));
    MeshDelta md(m);
    md.AttachMesh(m, m, shift, 0);
    md.Apply(m);
    ASSERT_EQ(m.numVerts, 2 * orig.numVerts);
    ASSERT_EQ(m.numFaces, 2 * orig.numFaces);
    ASSERT_EQ(m.numTVerts, 2 * orig.numTVerts);
    for (int v = 0; v < orig.numVerts; ++v) {
        EXPECT_EQ(m.verts[v], orig.verts[v]);
        EXPECT_EQ(m.verts[orig.numVerts + v], orig.verts[v] + Point3(3, 0, 0));
    }
    EXPECT_TRUE(meshfix::WellFormed(m));
    EXPECT_NEAR(meshfix::Area(m), 12.0, 1e-5);
    EXPECT_EQ(m.getBoundingBox().pmax, Point3(6, 2, 0));  // the box cache follows
}

TEST(MeshDeltaAttach, MaterialOffsetAndFaults) {
    qnhost::ScopedFaults reset;
    Mesh m = Marked(meshfix::Grid(1, 1, false), 1, 1), a = Marked(meshfix::Grid(1, 1, false), 2, 1);
    Matrix3 id(1);
    MeshDelta md;
    md.AttachMesh(m, a, id, 10);
    md.Apply(m);
    EXPECT_EQ(m.faces[2].getMatID(), 12);
    EXPECT_EQ(m.faces[0].getMatID(), 1);

    qnhost::ThrowOnMeshOp(qnhost::MeshOp::AttachMesh);
    MeshDelta md2;
    EXPECT_THROW(md2.AttachMesh(m, a, id, 0), std::runtime_error);
    md2.Apply(m);
    EXPECT_EQ(m.numFaces, 4);  // the failed attach recorded nothing
}

TEST(MeshDeltaDetach, CopiesChosenFacesAndDeletesThemOnApply) {
    // Two separate quads; a third, isolated vertex stays untouched.
    Mesh m = meshfix::Grid(1, 1, true);
    Matrix3 shift(1);
    shift.SetTrans(Point3(5, 0, 0));
    Mesh second = m;
    MeshDelta join;
    join.AttachMesh(m, second, shift, 0);
    join.Apply(m);
    m.setNumVerts(m.numVerts + 1, TRUE);
    m.verts[m.numVerts - 1] = Point3(9, 9, 9);
    const int verts = m.numVerts;

    struct Case { const char* name; bool faceSet, elem; int pick; int faces; };
    const Case cases[] = {
        {"one face", true, false, 2, 1},
        {"its element", true, true, 2, 2},
        {"by vertex", false, false, 4, 2},   // vertex 4 is the second quad's corner used by both faces
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh work = m;
        BitArray set(c.faceSet ? work.numFaces : work.numVerts);
        set.Set(c.pick);
        Mesh out;
        MeshDelta md(work);
        md.Detach(work, &out, set, c.faceSet, TRUE, c.elem);
        EXPECT_EQ(out.numFaces, c.faces);
        EXPECT_EQ(out.numVerts, c.faces == 1 ? 3 : 4);
        EXPECT_TRUE(meshfix::WellFormed(out));
        EXPECT_NEAR(meshfix::Area(out), 0.5 * c.faces, 1e-6);
        for (int v = 0; v < out.numVerts; ++v) EXPECT_GE(out.verts[v].x, 5.0f);
        EXPECT_EQ(work.numFaces, 4);  // not yet applied
        md.Apply(work);
        EXPECT_EQ(work.numFaces, 4 - c.faces);
        EXPECT_TRUE(meshfix::WellFormed(work));
        EXPECT_NEAR(meshfix::Area(work) + meshfix::Area(out), 2.0, 1e-6);
        // The isolated vertex is kept; the detached faces' own vertices go.
        EXPECT_EQ(work.verts[work.numVerts - 1], Point3(9, 9, 9));
        EXPECT_EQ(work.numVerts, verts - (c.faces == 1 ? 1 : 4));
    }
}

// Signed distance of each face corner from the plane x + y = 2.
float Dist(const Point3& p) { return (p.x + p.y - 2.0f) / std::sqrt(2.0f); }

TEST(MeshDeltaSlice, CutsAlongThePlaneAndKeepsTheFrontSide) {
    struct Case { const char* name; bool sep, remove; };
    const Case cases[] = {{"cut only", false, false}, {"separate", true, false}, {"remove", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = meshfix::Grid(4, 3, true);
        const int origVerts = m.numVerts;
        MeshDelta md(m);
        md.Slice(m, Point3(1, 1, 0), 2.0f, c.sep, c.remove);  // x + y = 2
        md.Apply(m);
        EXPECT_TRUE(meshfix::WellFormed(m));
        // No face straddles the plane.
        int front = 0, back = 0;
        for (int f = 0; f < m.numFaces; ++f) {
            float lo = 1e9f, hi = -1e9f;
            for (int k = 0; k < 3; ++k) {
                const float d = Dist(m.verts[m.faces[f].v[k]]);
                lo = std::min(lo, d);
                hi = std::max(hi, d);
            }
            EXPECT_FALSE(lo < -1e-5f && hi > 1e-5f) << "face " << f;
            (hi > 1e-5f ? front : back) += 1;
        }
        // Area in front of x + y = 2 in the 4 x 3 rectangle: 12 - 2.
        const double frontArea = meshfix::Area(m, [&](int f) {
            const Face& fc = m.faces[f];
            return Dist(m.verts[fc.v[0]]) + Dist(m.verts[fc.v[1]]) + Dist(m.verts[fc.v[2]]) > 0;
        });
        EXPECT_NEAR(frontArea, 10.0, 1e-4);
        EXPECT_NEAR(meshfix::Area(m), c.remove ? 10.0 : 12.0, 1e-4);
        if (c.remove) { EXPECT_EQ(back, 0); }
        // The plane runs through grid vertices (0,2), (1,1), (2,0): no new
        // vertex there; only the two diagonals it crosses between them
        // ((0,1)-(1,2) and (1,0)-(2,1)) get one.
        if (!c.sep && !c.remove) { EXPECT_EQ(m.numVerts, origVerts + 2); }
        // Texture coordinates are still the planar map of the positions.
        for (int f = 0; f < m.numFaces; ++f)
            for (int k = 0; k < 3; ++k) {
                const Point3 p = m.verts[m.faces[f].v[k]];
                EXPECT_TRUE(m.tVerts[m.tvFace[f].t[k]].Equals(Point3(p.x / 4, p.y / 3, 0), 1e-5f));
            }
        if (c.sep) {
            // Front and back share no vertex.
            std::vector<int> owner(m.numVerts, 0);
            for (int f = 0; f < m.numFaces; ++f) {
                const Face& fc = m.faces[f];
                const int side = Dist(m.verts[fc.v[0]]) + Dist(m.verts[fc.v[1]]) + Dist(m.verts[fc.v[2]]) > 0 ? 1 : 2;
                for (int k = 0; k < 3; ++k) {
                    EXPECT_NE(owner[fc.v[k]] | side, 3) << "vertex " << fc.v[k];
                    owner[fc.v[k]] |= side;
                }
            }
        }
    }
}

TEST(MeshDeltaSlice, CrossingEdgesGetSharedVerticesAndTheMeshStaysConnected) {
    // A plane between grid lines: every crossed edge gets one new vertex,
    // shared by both faces on it, so a closed box stays closed.
    Mesh m = meshfix::Cube(3, 1.0f);
    MeshDelta md;
    md.Slice(m, Point3(0, 0, 2), 0.5f, false, false);  // z = 0.25
    md.Apply(m);
    EXPECT_TRUE(meshfix::Closed(m));
    EXPECT_TRUE(meshfix::WellFormed(m));
    EXPECT_NEAR(meshfix::Volume(m), 8.0, 1e-4);
    int onPlane = 0;
    for (int v = 0; v < m.numVerts; ++v) onPlane += std::fabs(m.verts[v].z - 0.25f) < 1e-6f;
    // Per side 4 vertical edges (shared with the next side at the corners)
    // and 3 diagonals cross: 4 x 3 + 4 x 3.
    EXPECT_EQ(onPlane, 24);
}

TEST(MeshDeltaSlice, EditsRecordedTogetherSeeEachOther) {
    // Attach a shifted copy, then slice through the attached part only: the
    // slice must see the attachment recorded before it.
    Mesh m = meshfix::Grid(2, 2, false);
    Matrix3 shift(1);
    shift.SetTrans(Point3(10, 0, 0));
    Mesh copy = m;
    MeshDelta md(m);
    md.AttachMesh(m, copy, shift, 0);
    md.Slice(m, Point3(1, 0, 0), 11.0f, false, true);  // keep x >= 11
    EXPECT_EQ(m.numFaces, 8);
    md.Apply(m);
    EXPECT_FALSE(md.HasOps());
    EXPECT_NEAR(meshfix::Area(m), 2.0, 1e-5);
    const Box3 b = m.getBoundingBox();
    EXPECT_TRUE(b.pmin.Equals(Point3(11, 0, 0), 1e-6f) && b.pmax.Equals(Point3(12, 2, 0), 1e-6f));
}

TEST(MeshDeltaSlice, DegenerateRequestsChangeNothing) {
    Mesh m = meshfix::Grid(2, 2, false);
    const Mesh orig = m;
    Mesh empty;
    MeshDelta md;
    md.Slice(m, Point3(0, 0, 0), 1.0f, true, true);  // no normal
    md.Apply(m);
    md.Slice(empty, Point3(1, 0, 0), 0.0f, true, true);
    md.Apply(empty);
    EXPECT_EQ(empty.numVerts, 0);
    ASSERT_EQ(m.numFaces, orig.numFaces);
    for (int f = 0; f < m.numFaces; ++f) EXPECT_EQ(m.faces[f], orig.faces[f]);

    // Only the faces of fslice are cut.
    BitArray only(m.numFaces);
    only.Set(0);
    md.Slice(m, Point3(1, 0, 0), 0.5f, false, true, &only);
    md.Apply(m);
    EXPECT_NEAR(meshfix::Area(m), 4.0 - 0.125, 1e-5);  // face 0 loses its x < 0.5 part
}

}  // namespace
