// A molding object made by the loaded module builds its meshes: a path node
// and two source nodes in a scene give one merged viewport mesh and one
// full-quality mesh along the path.
#include <gtest/gtest.h>

#include <cmath>

#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "plugin_module.h"
#include "session.h"
#include "shape.h"
#include "splshape.h"
#include "support/spline_fixtures.h"
#include "triobj.h"

namespace {

// Builds a small scene by hand and runs the molding object's mesh build on it twice, first for the
// viewport and then at full quality. A rectangle serves as the path, one box becomes a strip along
// it and another is repeated as posts. Both results are judged by vertex counts, which must add up
// over the two rows, and by how far the vertices stray from the rectangle's outline.
const Class_ID kMoldingClass(0x82E71661, 0x787F389B);

INode* BoxNode(qnhost::Session& s, const MCHAR* name, Point3 size) {
    TriObject* tri = CreateNewTriObject();
    Mesh& m = tri->GetMesh();
    m.setNumVerts(8);
    // The bits of the index choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. Vertex 5
    // (binary 101) is at (size.x, 0, size.z), so the box starts at the origin and is not centred
    // on it.
    for (int i = 0; i < 8; ++i)
        m.verts[i] = Point3((i & 1) ? size.x : 0.0f, (i & 2) ? size.y : 0.0f, (i & 4) ? size.z : 0.0f);
    // Each side lists its corners counter-clockwise seen from outside, so the normals point
    // outwards. A new order must keep that winding.
    static const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    m.setNumFaces(12);
    for (int q = 0; q < 6; ++q) {
        // A quad is split along the diagonal from its first to its third corner: {0, 2, 3, 1}
        // gives the triangles 0, 2, 3 and 0, 3, 1.
        m.faces[2 * q].setVerts(quads[q][0], quads[q][1], quads[q][2]);
        m.faces[2 * q + 1].setVerts(quads[q][0], quads[q][2], quads[q][3]);
    }
    return s.CreateNode(tri, name);
}

// A closed 100 x 60 rectangle of corner knots in the XY plane.
SplineShape* RectanglePath() { return fixtures::NewSplineShape(fixtures::Rectangle(100.0f, 60.0f)); }

// Distance of p from the rectangle's outline in XY.
float DistanceFromOutline(const Point3& p) {
    const float dx = std::min(std::fabs(p.x), std::fabs(p.x - 100.0f));
    const float dy = std::min(std::fabs(p.y), std::fabs(p.y - 60.0f));
    const bool insideX = p.x >= 0 && p.x <= 100, insideY = p.y >= 0 && p.y <= 60;
    // Inside, the nearest side counts: (50, 58) has dx 50 and dy 2, giving 2. Beyond a corner both
    // offsets count: (103, 64) has 3 and 4, giving 5.
    if (insideX && insideY) return std::min(dx, dy);
    if (insideX) return dy;
    if (insideY) return dx;
    return std::sqrt(dx * dx + dy * dy);
}

TEST(MoldingBuild, PathAndSourcesGiveAMergedViewportMeshAndAFullQualityMesh) {
    std::string error;
    auto module = qnhost::PluginModule::Load(QN_MODULE_PATH, &error);
    ASSERT_TRUE(module) << error;
    {
        qnhost::Session session;
        auto* obj = static_cast<QuarnelMoldingObject*>(
            static_cast<Object*>(module->CreateInstance(GEOMOBJECT_CLASS_ID, kMoldingClass, FALSE)));
        ASSERT_NE(obj, nullptr);
        session.CreateNode(obj, L"Molding");
        INode* path = session.CreateNode(RectanglePath(), L"Path");
        INode* strip = BoxNode(session, L"Moulding", Point3(10, 4, 6));
        INode* post = BoxNode(session, L"Post", Point3(2, 2, 8));
        IParamBlock2* pb = obj->GetParamBlock(0);
        ASSERT_NE(pb, nullptr);
        obj->SetUpdateState(true, false);
        pb->SetValue(pb_Surface, 0, path);
        // The order here fixes the rows: the strip is row 0 and the post row 1, which the last
        // argument of the SetValue calls below and the RowTable indices rely on.
        INode* nodes[] = {strip, post};
        pb->Append(pb_NodeList, 2, nodes);
        pb->SetValue(pb_Distribution, 0, QN_Distribution::Strip, 0);
        pb->SetValue(pb_Distribution, 0, QN_Distribution::Even, 1);
        pb->SetValue(pb_Filling, 0, QN_Filling::ByRepeat, 1);
        pb->SetValue(QN_ROW_TAB(pb_RepeatX), 0, 24, 1);

        ASSERT_TRUE(obj->BuildMesh(0, -1, false));
        const Mesh& vp = obj->ViewportMesh;
        // The posts alone make 192 vertices, so a strictly larger count means the strip added some
        // of its own.
        ASSERT_GT(vp.getNumVerts(), 24 * 8);
        // The posts are 24 boxes of 8 vertices after the strip's pieces.
        int stripVerts = 0;
        for (int i = 0; i < obj->RowTable[0].MeshPieces->Count(); ++i)
            stripVerts += (*obj->RowTable[0].MeshPieces)[i].getNumVerts();
        EXPECT_EQ(vp.getNumVerts(), stripVerts + 24 * 8);
        // The limit is about 2.829: half of the strip's 4 units across is 2, and a right-angled
        // mitre stretches that by the square root of 2. The distance ignores z, so only the finite
        // check looks at it.
        for (int i = 0; i < vp.getNumVerts(); ++i) {
            ASSERT_TRUE(std::isfinite(vp.verts[i].x) && std::isfinite(vp.verts[i].y) && std::isfinite(vp.verts[i].z));
            // Every vertex lies within the widest cross-section of the path
            // (and a corner's mitre reach).
            ASSERT_LE(DistanceFromOutline(vp.verts[i]), 2.0f * std::sqrt(2.0f) + 1e-3f) << i;
        }

        // No parameter changes between the two builds, so the rows and the object are marked dirty
        // by hand before the full-quality one.
        for (int r = 0; r < 2; ++r) obj->RowTable[r].Dirty = 1;
        obj->RowsDirty = 1;
        ASSERT_TRUE(obj->BuildMesh(0, -1, true));
        const Mesh& fq = obj->FullQualityMesh;
        ASSERT_TRUE(obj->RowTable[0].ResultMesh && obj->RowTable[1].ResultMesh);
        EXPECT_EQ(fq.getNumVerts(),
                  obj->RowTable[0].ResultMesh->getNumVerts() + obj->RowTable[1].ResultMesh->getNumVerts());
        EXPECT_EQ(obj->RowTable[1].ResultMesh->getNumVerts(), 24 * 8);
        EXPECT_GT(obj->RowTable[0].ResultMesh->getNumFaces(), 0);
        for (int i = 0; i < fq.getNumVerts(); ++i)
            ASSERT_LE(DistanceFromOutline(fq.verts[i]), 2.0f * std::sqrt(2.0f) + 1e-3f) << i;
        session.Reset();
    }
}

}  // namespace
