// Conversion between Mesh and MNMesh, storage, copies and moves.
#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <tuple>
#include "mnmesh_fixtures.h"

using namespace mnfix;

namespace {

// The generator is a plain function pointer, so the lambdas in the table can't capture anything.
// Each call builds a fresh mesh, which keeps the tests from sharing state.
struct Fixture {
    const char* name;
    Mesh (*make)();
};

const Fixture kFixtures[] = {
    {"box", [] { return box(Point3(-1, -2, -3), Point3(4, 5, 6)); }},
    {"wavy grid", [] { return grid(7, 5, 10, 6, [](float x, float y) { return std::sin(x) * std::cos(y); }); }},
    {"jittered sphere", [] { return jitterSphere(7); }},
    {"sphere without uv", [] { Mesh m = jitterSphere(11); m.setMapSupport(1, FALSE); return m; }},
};

using Corner = std::tuple<float, float, float, float, float>;
using Key = std::tuple<float, float, float>;

// (position, texture coordinate) of every face corner.
std::multiset<Corner> corners(const Mesh& m) {
    // A multiset keeps repeats, so a corner that appears four times in one mesh and three times in
    // the other makes the comparison fail. Positions are used instead of indices, so renumbered
    // vertices don't matter.
    std::multiset<Corner> s;
    for (int i = 0; i < m.numFaces; ++i)
        for (int k = 0; k < 3; ++k) {
            Point3 p = m.verts[m.faces[i].v[k]];
            // A mesh without texture faces gets UVVert() at each corner, which leaves the
            // comparison to positions.
            UVVert t = m.tvFace ? m.tVerts[m.tvFace[i].t[k]] : UVVert();
            s.insert({p.x, p.y, p.z, t.x, t.y});
        }
    return s;
}

// Visible edges as unordered pairs of positions.
std::set<std::pair<Key, Key>> visibleEdges(const Mesh& m) {
    std::set<std::pair<Key, Key>> s;
    for (int i = 0; i < m.numFaces; ++i)
        for (int k = 0; k < 3; ++k) {
            if (!m.faces[i].getEdgeVis(k)) continue;
            Point3 a = m.verts[m.faces[i].v[k]], b = m.verts[m.faces[i].v[(k + 1) % 3]];
            Key ka{a.x, a.y, a.z}, kb{b.x, b.y, b.z};
            // The smaller key goes first. Two faces sharing an edge walk it in opposite
            // directions, and this makes both of them yield the same set entry.
            s.insert(ka < kb ? std::make_pair(ka, kb) : std::make_pair(kb, ka));
        }
    return s;
}

// Checks area, bounds, material areas, corners and visible edges. Pass true for sameCorners only
// when the triangles themselves should survive. After merging into polygons, triangulation may
// choose the other diagonal of a quad, which changes how often each corner is used.
void expectSameSurface(const Mesh& in, const Mesh& out, bool sameCorners) {
    EXPECT_NEAR(meshArea(out), meshArea(in), 1e-5 * meshArea(in));
    Box3 bi = const_cast<Mesh&>(in).getBoundingBox(), bo = const_cast<Mesh&>(out).getBoundingBox();
    EXPECT_TRUE(bi.pmin.Equals(bo.pmin, 0) && bi.pmax.Equals(bo.pmax, 0));
    auto ai = areaByMaterial(in), ao = areaByMaterial(out);
    ASSERT_EQ(ai.size(), ao.size());
    // The sizes already match, so a material missing from the output shows up here: ao[id] creates
    // it with area 0. The 1e-9 keeps the tolerance above zero for a material whose area is 0.
    for (auto& [id, a] : ai) EXPECT_NEAR(ao[id], a, 1e-5 * (a + 1e-9)) << "material " << id;
    EXPECT_EQ(out.numTVerts > 0, in.numTVerts > 0);
    auto ci = corners(in), co = corners(out);
    if (sameCorners) {
        EXPECT_EQ(ci, co);
    } else {
        // Every corner of the output is a corner of the input.
        for (auto& c : co) EXPECT_TRUE(ci.count(c)) << "corner not in the source";
    }
    EXPECT_EQ(visibleEdges(in), visibleEdges(out));
    EXPECT_TRUE(allFinite(out));
}

TEST(MNMeshConvert, RoundTripKeepsTheSurface) {
    for (const auto& fx : kFixtures) {
        SCOPED_TRACE(fx.name);
        Mesh in = fx.make();
        MNMesh mm;
        mm.SetFromTri(in);
        EXPECT_EQ(mm.numv, in.numVerts);
        EXPECT_EQ(mm.numf, in.numFaces);
        Mesh out;
        mm.OutToTri(out);
        expectSameSurface(in, out, true);
    }
}

TEST(MNMeshConvert, PolygonsKeepTheSurfaceAndMergeQuads) {
    for (const auto& fx : kFixtures) {
        SCOPED_TRACE(fx.name);
        Mesh in = fx.make();
        MNMesh mm(in);
        // The edges are built first. The later edgeProblems call also needs the mesh marked as
        // filled in, or it answers "not filled in" at once.
        mm.FillInMesh();
        mm.EliminateBadVerts();
        mm.MakePolyMesh();
        EXPECT_EQ(edgeProblems(mm), "");
        Mesh out;
        mm.OutToTri(out);
        expectSameSurface(in, out, false);
        // A polygon with n corners gives n - 2 triangles, so two triangles merged into a quad come
        // back as two and the total is unchanged.
        EXPECT_EQ(out.numFaces, in.numFaces);
    }
    // A flat grid becomes one polygon per material column: the quads with
    // invisible diagonals merge, the visible edges stay.
    MNMesh g(flatGrid(4, 3, 4, 3));
    g.FillInMesh();
    g.MakePolyMesh();
    // The 24 triangles pair up across their invisible diagonals into 4 * 3 = 12 quads. The visible
    // grid lines keep neighbouring quads apart, even where the material is the same.
    EXPECT_EQ(liveFaces(g), 12);
    for (int i = 0; i < g.numf; ++i)
        if (!g.F(i)->GetFlag(MN_DEAD)) { EXPECT_EQ(g.F(i)->deg, 4); }
}

TEST(MNMeshConvert, IllegalFacesAreLeftOutAndEmptyMeshesStayEmpty) {
    Mesh m = box(Point3(0, 0, 0), Point3(1, 1, 1));
    // TRUE keeps the twelve box faces while two slots are added for the illegal ones. The box has
    // 8 vertices, so index 99 names none.
    m.setNumFaces(14, TRUE);
    m.faces[12].setVerts(0, 0, 1);    // repeated vertex
    m.faces[13].setVerts(0, 1, 99);   // out of range
    MNMesh mm(m);
    EXPECT_EQ(mm.numf, 12);
    Mesh out;
    mm.OutToTri(out);
    EXPECT_EQ(out.numFaces, 12);

    MNMesh empty;
    Mesh none;
    empty.SetFromTri(none);
    empty.FillInMesh();
    empty.MakePolyMesh();
    // The target still holds the twelve box triangles from above, so the zero counts also show
    // that OutToTri replaces the old contents.
    empty.OutToTri(out);
    EXPECT_EQ(out.numVerts, 0);
    EXPECT_EQ(out.numFaces, 0);
}

TEST(MNMeshConvert, FillInMeshBuildsSharedEdgesAndBorders) {
    struct Case { const char* name; Mesh m; int edges; int borders; };
    // Box: 12 sides plus 6 diagonals make 18 edges, none open. Grid: 9 edges along X, 8 along Y
    // and 6 diagonals make 23, of which 2 * (3 + 2) = 10 lie on the rim.
    Case cases[] = {
        {"box", box(Point3(0, 0, 0), Point3(1, 1, 1)), 18, 0},
        {"grid 3x2", flatGrid(3, 2, 3, 2), 3 * 3 + 4 * 2 + 6, 10},
        {"single triangle", [] { Mesh t; t.setNumVerts(3); t.verts[1] = Point3(1, 0, 0); t.verts[2] = Point3(0, 1, 0); t.setNumFaces(1); t.faces[0].setVerts(0, 1, 2); return t; }(), 3, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        MNMesh mm(c.m);
        mm.FillInMesh();
        EXPECT_TRUE(mm.GetFlag(MN_MESH_FILLED_IN));
        EXPECT_EQ(mm.nume, c.edges);
        int borders = 0;
        for (int i = 0; i < mm.nume; ++i) {
            const MNEdge* e = mm.E(i);
            borders += e->f2 < 0;
            // Each edge is listed by its faces at the corner that starts it.
            for (int f : {e->f1, e->f2}) {
                // A negative index means no face on that side, as on a border edge, so there is no
                // corner to look up.
                if (f < 0) continue;
                int j = mm.F(f)->EdgeIndex(i);
                ASSERT_GE(j, 0);
                int a = mm.F(f)->vtx[j], b = mm.F(f)->vtx[(j + 1) % mm.F(f)->deg];
                // Either direction is accepted because the two faces of a shared edge normally run
                // along it in opposite ways, while the edge stores a single order of v1 and v2.
                EXPECT_TRUE((a == e->v1 && b == e->v2) || (a == e->v2 && b == e->v1));
            }
        }
        EXPECT_EQ(borders, c.borders);
        EXPECT_EQ(mm.IsClosed(), c.borders == 0);
    }
}

TEST(MNMeshConvert, BadVertsAreSplitIntoFans) {
    // Two triangles that touch only at vertex 0: one vertex, two fans.
    Mesh m;
    m.setNumVerts(6);
    m.verts[1] = Point3(1, 0, 0); m.verts[2] = Point3(0, 1, 0);
    m.verts[3] = Point3(-1, 0, 0); m.verts[4] = Point3(0, -1, 0);
    m.verts[5] = Point3(9, 9, 9);   // used by no face
    m.setNumFaces(2);
    m.faces[0].setVerts(0, 1, 2);
    m.faces[1].setVerts(0, 3, 4);
    MNMesh mm(m);
    mm.FillInMesh();
    EXPECT_TRUE(mm.EliminateBadVerts());
    EXPECT_EQ(edgeProblems(mm), "");
    EXPECT_NE(mm.F(0)->vtx[0], mm.F(1)->vtx[0]);
    EXPECT_EQ(mm.P(mm.F(0)->vtx[0]), mm.P(mm.F(1)->vtx[0]));
    // Vertex 5 is only marked dead at this point and keeps its index. It has to be checked before
    // CollapseDeadStructs closes the gap: 6 vertices plus 1 copy minus 1 dead leaves 6.
    EXPECT_TRUE(mm.V(5)->GetFlag(MN_DEAD));
    mm.CollapseDeadStructs();
    EXPECT_EQ(mm.numv, 6);   // 5 used, plus the copy of vertex 0
    Mesh out;
    mm.OutToTri(out);
    EXPECT_NEAR(meshArea(out), meshArea(m), 1e-6);
    // A manifold mesh has nothing to split.
    MNMesh b(box(Point3(0, 0, 0), Point3(1, 1, 1)));
    b.FillInMesh();
    EXPECT_FALSE(b.EliminateBadVerts());
}

TEST(MNMeshConvert, OutToTriEarClipsConcavePolygons) {
    // An L-shaped hexagon and a comb with collinear corners, as single faces.
    struct Case { const char* name; std::vector<Point3> pts; double area; };
    // The L is 2 * 1 + 1 * 1 = 3. The comb is a 3 * 1 base with two 1 * 1 prongs, so 5. The last
    // outline is a 2 * 2 square whose extra corners add no area.
    Case cases[] = {
        {"L", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 3.0},
        {"comb", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 2, 0}, {2, 2, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 5.0},
        {"square with collinear corners", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 1, 0}}, 4.0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        MNMesh mm;
        std::vector<int> vv;
        for (auto& p : c.pts) vv.push_back(mm.NewVert(p));
        mm.NewFace(-1, (int)vv.size(), vv.data());
        Mesh out;
        mm.OutToTri(out);
        // Collinear corners count too: the comb's 10 corners must give 8 triangles.
        EXPECT_EQ(out.numFaces, (int)vv.size() - 2);
        // meshArea adds unsigned areas, so triangles that overlap or spill into a notch would push
        // the sum above the outline's area.
        EXPECT_NEAR(meshArea(out), c.area, 1e-6);
        // Every triangle faces +Z (none folded over).
        for (int i = 0; i < out.numFaces; ++i) {
            Point3 a = out.verts[out.faces[i].v[0]], b = out.verts[out.faces[i].v[1]], d = out.verts[out.faces[i].v[2]];
            // Zero is allowed because a triangle over collinear corners has no area and so no
            // direction.
            EXPECT_GE(((b - a) ^ (d - a)).z, 0.0f);
        }
        // Inner diagonals are used by two triangles and drop out of the count, which leaves one
        // open edge per corner of the outline.
        EXPECT_EQ(openEdges(out), (int)vv.size());
    }
}

TEST(MNMeshStorage, CopiesAreIndependentAndMovesEmptyTheSource) {
    MNMesh a(box(Point3(0, 0, 0), Point3(1, 1, 1)));
    a.FillInMesh();
    a.MakePolyMesh();
    MNMesh b(a);
    // The three writes reach a vertex, a face's corner array and a map vertex. If the copy shared
    // any of these arrays, the change would show in a.
    b.P(0) = Point3(5, 5, 5);
    b.F(0)->vtx[0] = 3;
    b.M(1)->V(0)->x = 7;
    EXPECT_EQ(a.P(0), Point3(0, 0, 0));
    EXPECT_NE(a.F(0)->vtx[0], 3);
    EXPECT_EQ(a.M(1)->V(0)->x, 0.0f);
    MNMesh c;
    c = a;
    EXPECT_EQ(c.numf, a.numf);
    EXPECT_EQ(c.nume, a.nume);
    EXPECT_EQ(polyArea(c), polyArea(a));

    MNMesh d(std::move(c));
    // Reading c after the move is deliberate: a moved-from mesh must report zero counts, not just
    // some valid state. The same holds for d and e below.
    EXPECT_EQ(c.numv, 0);
    EXPECT_EQ(c.numf, 0);
    EXPECT_EQ(c.nume, 0);
    EXPECT_EQ(d.numf, a.numf);
    MNMesh e;
    e = std::move(d);
    EXPECT_EQ(d.numf, 0);
    EXPECT_EQ(e.numf, a.numf);
    Tab<MNMesh> tab;
    tab.Append(std::move(e));
    EXPECT_EQ(e.numf, 0);
    EXPECT_EQ(tab[0].numf, a.numf);
}

TEST(MNMeshStorage, ManyThreadsCopyOneMeshAtOnce) {
    MNMesh src(grid(40, 40, 10, 10, [](float x, float y) { return x * y; }));
    src.FillInMesh();
    src.MakePolyMesh();
    const double area = polyArea(src);
    std::vector<double> got(8, 0);
    std::vector<std::thread> ts;
    for (int t = 0; t < 8; ++t)
        ts.emplace_back([&, t] {
            const MNMesh& s = src;
            for (int k = 0; k < 20; ++k) {
                MNMesh c(s);
                Mesh out;
                c.OutToTri(out);
                got[(size_t)t] = meshArea(out);
            }
        });
    for (auto& t : ts) t.join();
    for (double g : got) EXPECT_NEAR(g, area, 1e-6 * area);
}

TEST(MNMeshStorage, FlagsBoundsAndTransform) {
    MNMesh mm(box(Point3(0, 0, 0), Point3(2, 3, 4)));
    mm.V(1)->SetFlag(MN_SEL | MN_USER);
    EXPECT_TRUE(mm.V(1)->GetFlag(0x1000001));
    EXPECT_TRUE(mm.V(1)->GetFlag(MN_USER));
    mm.ClearVFlags(0x1000001);
    EXPECT_FALSE(mm.V(1)->GetFlag(MN_SEL | MN_USER));
    mm.F(2)->SetFlag(0x2000000);
    mm.F(3)->SetFlag(0x4000000);
    // Clears one bit on the whole mesh. Face 3 carries a different bit, which must survive.
    mm.ClearFFlags(0x2000000);
    EXPECT_FALSE(mm.F(2)->GetFlag(0x2000000));
    EXPECT_TRUE(mm.F(3)->GetFlag(0x4000000));

    Box3 b = mm.getBoundingBox();
    EXPECT_EQ(b.pmin, Point3(0, 0, 0));
    EXPECT_EQ(b.pmax, Point3(2, 3, 4));
    Matrix3 tm(1);
    tm.Translate(Point3(10, 0, 0));
    mm.Transform(tm);
    EXPECT_EQ(mm.getBoundingBox().pmin, Point3(10, 0, 0));
    // Vertex 0 is the low corner, but each of its coordinates is shared by three other corners, so
    // the minimum stays put once it is dead.
    mm.V(0)->SetFlag(MN_DEAD);
    EXPECT_EQ(mm.getBoundingBox().pmin, Point3(10, 0, 0));   // still other corners there
    MNMesh empty;
    EXPECT_TRUE(empty.getBoundingBox().IsEmpty());
}

TEST(MNMeshConvert, AddTriAppendsAndFillsMissingTextureCoordinates) {
    Mesh a = box(Point3(0, 0, 0), Point3(1, 1, 1), true);
    Mesh b = box(Point3(5, 0, 0), Point3(7, 1, 1), false);
    // Both orders matter: either the appended mesh lacks coordinates, or the mesh already there
    // lacks them and has to be filled in afterwards.
    for (bool uvFirst : {true, false}) {
        SCOPED_TRACE(uvFirst);
        MNMesh mm(uvFirst ? a : b);
        mm.AddTri(uvFirst ? b : a);
        EXPECT_EQ(mm.numv, 16);
        EXPECT_EQ(mm.numf, 24);
        Mesh out;
        mm.OutToTri(out);
        EXPECT_NEAR(meshArea(out), meshArea(a) + meshArea(b), 1e-5);
        ASSERT_EQ(out.numTVFaces, 24);
        // Faces of the box without coordinates use (0, 0, 0); the other
        // box keeps its own.
        for (int f = 0; f < out.numFaces; ++f) {
            // Box b spans x from 5 to 7 and box a from 0 to 1, so one vertex tells the source box
            // whichever was added first.
            bool fromB = out.verts[out.faces[f].v[0]].x >= 5;
            for (int k = 0; k < 3; ++k) {
                UVVert uv = out.tVerts[out.tvFace[f].t[k]];
                if (fromB) { EXPECT_EQ(uv, UVVert(0, 0, 0)); }
            }
        }
        EXPECT_EQ(corners(out).size(), 72u);
    }
}

TEST(MNMeshConvert, CollinearVertsGoUnlessTheTextureBends) {
    // A rectangle with extra corners in the middle of its bottom edge.
    for (bool bend : {false, true}) {
        SCOPED_TRACE(bend);
        MNMesh mm;
        Point3 p[6] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0.5f, 0}};
        int vv[6];
        for (int i = 0; i < 6; ++i) vv[i] = mm.NewVert(p[i]);
        mm.SetMapNum(2);
        // Map 1 must be live before NewFace is called, or it would not get a face of its own.
        mm.M(1)->ClearFlag(MN_DEAD);
        for (int i = 0; i < 6; ++i) mm.M(1)->NewVert(UVVert(p[i].x / 2, p[i].y + (bend && i == 1 ? 0.25f : 0.0f), 0));
        mm.NewFace(-1, 6, vv);   // an active map gets its face along
        ASSERT_EQ(mm.M(1)->numf, 1);
        mm.FillInMesh();
        mm.MakePolyMesh(0, TRUE);
        EXPECT_EQ(edgeProblems(mm), "");
        EXPECT_EQ(mm.numf, 1);
        // Corners 1 and 5 both lie on straight sides. Without the bend both go, 6 - 2 = 4. With
        // it, corner 1 has v = 0.25 where a straight run would give 0, so it stays and only corner
        // 5 goes.
        EXPECT_EQ(mm.F(0)->deg, bend ? 5 : 4);
        EXPECT_NEAR(polyArea(mm), 2.0, 1e-6);
        Mesh out;
        mm.OutToTri(out);
        EXPECT_NEAR(meshArea(out), 2.0, 1e-6);
    }
}

TEST(MNMeshStorage, FlagSetsDeletionAndTriangulation) {
    Mesh src = box(Point3(0, 0, 0), Point3(1, 1, 1));
    MNMesh mm(src);
    mm.FillInMesh();
    mm.MakePolyMesh();
    ASSERT_EQ(mm.numf, 6);
    // The sides at the low corner: -Z, -Y, -X (materials 0, 2, 4).
    for (int f = 0; f < mm.numf; ++f) mm.F(f)->SetFlag(MN_USER, mm.F(f)->material % 2 == 0);
    BitArray fs;
    EXPECT_TRUE(mm.getFacesByFlag(fs, MN_USER));
    EXPECT_EQ(fs.NumberSet(), 3);
    BitArray vs(mm.numv);
    vs.Set(2);
    vs.Set(5);
    mm.VertexSelect(vs);
    BitArray back;
    EXPECT_TRUE(mm.getVertexSel(back));
    EXPECT_EQ(back, vs);

    // Triangulation works on a copy, since the deletion further down needs mm with its six quads
    // and their flags.
    MNMesh tri = mm;
    tri.Triangulate();
    EXPECT_EQ(tri.numf, 12);
    EXPECT_EQ(edgeProblems(tri), "");
    Mesh out;
    tri.OutToTri(out);
    EXPECT_NEAR(meshArea(out), 6.0, 1e-6);
    int visible = 0;
    for (int e = 0; e < tri.nume; ++e) visible += !tri.E(e)->GetFlag(MN_EDGE_INVIS);
    // Splitting six quads adds six invisible diagonals, so only the 12 sides of the box count as
    // visible.
    EXPECT_EQ(visible, 12);

    // The three flagged sides meet at the low corner. Each of the other seven vertices also
    // belongs to a remaining side, so 8 - 1 = 7 are left, along with three unit squares of area.
    mm.DeleteFlaggedFaces(MN_USER);
    EXPECT_EQ(mm.numf, 3);
    EXPECT_EQ(mm.numv, 7);   // the low corner was used by the deleted sides only
    EXPECT_EQ(edgeProblems(mm), "");
    EXPECT_NEAR(polyArea(mm), 3.0, 1e-6);
    for (int v = 0; v < mm.numv; ++v) EXPECT_NE(mm.P(v), Point3(0, 0, 0));
}

}  // namespace
