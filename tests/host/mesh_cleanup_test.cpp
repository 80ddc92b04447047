/*
 * Damages three faces of a small textured grid and checks that either cleanup removes the right
 * ones, while texture faces and the face selection shift along with the survivors.
 */
#include <gtest/gtest.h>

#include "mesh.h"
#include "mesh_fixtures.h"

namespace {

TEST(MeshCleanup, RemovesBadFacesAndKeepsTextureAndSelectionInStep) {
    struct Case { const char* name; bool illegal; int removed; };
    // Faces 1 and 3 repeat a corner and go in both cases. Face 4 has three different corners, one
    // beyond the 8 vertices, so only RemoveIllegalFaces drops it.
    for (const Case& c : {Case{"illegal", true, 3}, Case{"degenerate", false, 2}}) {
        SCOPED_TRACE(c.name);
        Mesh m = meshfix::Grid(3, 1, true);   // faces 0..5
        m.faces[1].v[2] = m.faces[1].v[0];    // repeated index
        m.faces[3].v[1] = m.faces[3].v[2];    // repeated index
        m.faces[4].v[0] = 500;                // out of range
        m.faceSel.Set(5);
        const Face keep0 = m.faces[0], keep5 = m.faces[5];
        const TVFace tv5 = m.tvFace[5];
        const int removed = c.illegal ? m.RemoveIllegalFaces() : m.RemoveDegenerateFaces();
        EXPECT_EQ(removed, c.removed);
        ASSERT_EQ(m.numFaces, 6 - c.removed);
        EXPECT_EQ(m.numTVFaces, m.numFaces);
        EXPECT_EQ(m.faces[0], keep0);
        EXPECT_EQ(m.faces[m.numFaces - 1], keep5);
        EXPECT_EQ(m.tvFace[m.numFaces - 1], tv5);
        EXPECT_EQ(m.faceSel.GetSize(), m.numFaces);
        EXPECT_TRUE(m.faceSel[m.numFaces - 1]);
        EXPECT_EQ(m.faceSel.NumberSet(), 1);
        EXPECT_EQ(m.numVerts, 8);  // vertices are not touched
    }
}

}  // namespace
