// The driver's meshes: built-in shapes are closed solids wound outward with
// the volume of the shape; OBJ files read with their polygons, texture
// coordinates and materials; written OBJ reads back to the same floats.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tools/morlex/input_error.h"
#include "tools/morlex/obj_reader.h"
#include "tools/morlex/obj_writer.h"
#include "tools/morlex/primitives.h"
#include "morlex_fixture.h"

namespace {

// Signed volume by the divergence theorem: positive when the faces are
// wound with their normals outward.
double SignedVolume(const Mesh& m) {
    double v = 0;
    for (int i = 0; i < m.numFaces; ++i) {
        const Point3& a = m.verts[m.faces[i].v[0]];
        const Point3& b = m.verts[m.faces[i].v[1]];
        const Point3& c = m.verts[m.faces[i].v[2]];
        v += (double)a.x * ((double)b.y * c.z - (double)b.z * c.y) - (double)a.y * ((double)b.x * c.z - (double)b.z * c.x) +
             (double)a.z * ((double)b.x * c.y - (double)b.y * c.x);
    }
    return v / 6;
}

// Every directed edge appears once and its reverse once: a closed, consistently wound surface.
bool ClosedAndConsistent(const Mesh& m) {
    std::map<std::pair<DWORD, DWORD>, int> edges;
    for (int i = 0; i < m.numFaces; ++i)
        for (int k = 0; k < 3; ++k) ++edges[{m.faces[i].v[k], m.faces[i].v[(k + 1) % 3]}];
    for (const auto& [e, n] : edges)
        if (n != 1 || !edges.count({e.second, e.first})) return false;
    return true;
}

TEST(MorlexShapes, ClosedOutwardSolidsOfTheRightVolume) {
    const std::vector<Point2> lShape = {{-2.0f, 0.0f}, {2.0f, 0.0f}, {2.0f, 2.0f}, {0.0f, 2.0f}, {0.0f, 6.0f}, {-2.0f, 6.0f}};  // area 16
    std::vector<Point2> clockwise(lShape.rbegin(), lShape.rend());
    struct Case {
        const char* name;
        Mesh mesh;
        double volume;
    } cases[] = {
        {"box", morlex::MakeBox(Point3(2, 3, 8), 4), 48},
        {"cylinder", morlex::MakeCylinder(1, 5, 6, 0), 0.5 * 6 * std::sin(2 * M_PI / 6) * 5},
        {"L profile", morlex::MakeExtrusion(lShape, 10, 0), 160},
        {"L profile, clockwise", morlex::MakeExtrusion(clockwise, 10, 0), 160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(SignedVolume(c.mesh), c.volume, 1e-4 * c.volume);
        EXPECT_TRUE(ClosedAndConsistent(c.mesh));
        ASSERT_TRUE(c.mesh.mapSupport(1));
        for (int i = 0; i < c.mesh.numFaces; ++i)
            for (int k = 0; k < 3; ++k) ASSERT_LT(c.mesh.tvFace[i].t[k], (DWORD)c.mesh.numTVerts);
    }
    const Mesh box = morlex::MakeBox(Point3(2, 3, 8), 4);
    EXPECT_EQ(box.faces[0].getMatID(), 4);
    Mesh copy = box;
    const Box3 b = copy.getBoundingBox();
    EXPECT_EQ(b.pmin, Point3(-1, -1.5f, 0));
    EXPECT_EQ(b.pmax, Point3(1, 1.5f, 8));
    EXPECT_EQ(morlex::MakeExtrusion({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}}, 5, 0).numFaces, 0);  // no area
}

TEST(MorlexObjReader, PolygonsTextureCoordinatesAndMaterials) {
    const std::string text =
        "# a quad and a triangle\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 2 0 0\n"
        "vt 0 0\nvt 1 0\nvt 1 1\n"
        "f 1 2 3 4\n"              // before any usemtl: the unnamed material, ID 0
        "usemtl wood\ns 3\n"
        "f 2/1 5/2 -3/3\n"         // -3: the third vertex from the end so far (3)
        "usemtl stone\nf 1 2 5\n"
        "usemtl wood\nf 3 4 1\n";
    const morlex::ObjMesh obj = morlex::ReadObjText(text, "t.obj");
    const Mesh& m = obj.mesh;
    ASSERT_EQ(m.numVerts, 5);
    ASSERT_EQ(m.numFaces, 5);  // the quad as two triangles
    EXPECT_EQ(obj.materialNames, (std::vector<std::string>{"", "wood", "stone"}));
    const int ids[] = {0, 0, 1, 2, 1};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m.faces[i].getMatID(), ids[i]) << i;
    // The quad's diagonal 1-3 is hidden on both halves.
    EXPECT_EQ(m.faces[0].v[0], 0u);
    EXPECT_EQ(m.faces[0].v[2], 2u);
    EXPECT_FALSE(m.faces[0].getEdgeVis(2));
    EXPECT_FALSE(m.faces[1].getEdgeVis(0));
    EXPECT_TRUE(m.faces[1].getEdgeVis(1));
    EXPECT_EQ(m.faces[2].v[2], 2u);
    EXPECT_EQ(m.faces[2].getSmGroup(), 3u);
    // Texture vertices: the three of the file and the zero one for corners without.
    ASSERT_EQ(m.numTVerts, 4);
    EXPECT_EQ(m.tvFace[2].t[0], 0u);
    EXPECT_EQ(m.tvFace[2].t[2], 2u);
    EXPECT_EQ(m.tvFace[0].t[0], 3u);
    EXPECT_EQ(m.tVerts[3], Point3(0, 0, 0));
}

TEST(MorlexObjWriter, WrittenMeshReadsBackExactly) {
    Mesh m = morlex::MakeCylinder(1.1f, 3.3f, 7, 2);
    for (int i = 0; i < m.numFaces; i += 3) m.faces[i].setMatID(5);
    m.verts[0] = Point3(0.1f, 1e-7f, 123456.79f);
    morlextest::Folder dir;
    std::string error;
    ASSERT_TRUE(morlex::WriteObj(dir.Path("c.obj"), m, {"", "", "stone"}, "c.mtl", &error)) << error;
    const std::string text = dir.Read("c.obj");
    EXPECT_NE(text.find("mtllib c.mtl\n"), std::string::npos);
    EXPECT_NE(text.find("usemtl stone\n"), std::string::npos);
    EXPECT_NE(text.find("usemtl material_5\n"), std::string::npos);
    const morlex::ObjMesh back = morlex::ReadObjText(text, "c.obj");
    ASSERT_EQ(back.mesh.numVerts, m.numVerts);
    for (int i = 0; i < m.numVerts; ++i) EXPECT_EQ(back.mesh.verts[i], m.verts[i]) << i;
    ASSERT_EQ(back.mesh.numFaces, m.numFaces);
    ASSERT_EQ(back.mesh.numTVerts, m.numTVerts + 1);
    // Faces come grouped by material ID: ID 2 first, then 5.
    EXPECT_EQ(back.materialNames, (std::vector<std::string>{"stone", "material_5"}));
    int switches = 0;
    for (int i = 1; i < back.mesh.numFaces; ++i)
        switches += back.mesh.faces[i].getMatID() != back.mesh.faces[i - 1].getMatID();
    EXPECT_EQ(switches, 1);
    EXPECT_FALSE(morlex::WriteObj(dir.Path("no/such/folder/c.obj"), m, {}, "", &error));
}

}  // namespace
