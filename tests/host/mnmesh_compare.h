// Entry-by-entry comparison of two polygon meshes for the tests.
#pragma once
#include <gtest/gtest.h>
#include "mnmesh.h"

// Every array of two polygon meshes, entry by entry.
inline void ExpectSamePolyMesh(const MNMesh& a, const MNMesh& b) {
    // A failed ASSERT returns from this helper only, not from the calling test. Checking the sizes
    // first lets every loop below index both meshes with the counts of a.
    ASSERT_EQ(a.numv, b.numv);
    ASSERT_EQ(a.nume, b.nume);
    ASSERT_EQ(a.numf, b.numf);
    ASSERT_EQ(a.MNum(), b.MNum());
    EXPECT_EQ(a.ExportFlags(), b.ExportFlags());
    for (int i = 0; i < a.numv; ++i) {
        ASSERT_EQ(a.V(i)->p, b.V(i)->p) << "vertex " << i;
        ASSERT_EQ(a.V(i)->ExportFlags(), b.V(i)->ExportFlags()) << "vertex " << i;
        ASSERT_EQ(a.V(i)->orig, b.V(i)->orig) << "vertex " << i;
    }
    for (int i = 0; i < a.nume; ++i) {
        const MNEdge &x = *a.E(i), &y = *b.E(i);
        // The faces are compared in order: an edge listing faces 3 and 5 does not match one
        // listing 5 and 3, so f1 and f2 must agree one by one.
        ASSERT_TRUE(x.v1 == y.v1 && x.v2 == y.v2 && x.f1 == y.f1 && x.f2 == y.f2 && x.ExportFlags() == y.ExportFlags())
            << "edge " << i;
    }
    for (int i = 0; i < a.numf; ++i) {
        const MNFace &x = *a.F(i), &y = *b.F(i);
        // Must come before the corner loop, which runs to x.deg and reads the corner arrays of
        // both faces.
        ASSERT_EQ(x.deg, y.deg) << "face " << i;
        ASSERT_TRUE(x.material == y.material && x.smGroup == y.smGroup && x.ExportFlags() == y.ExportFlags()) << i;
        for (int k = 0; k < x.deg; ++k)
            ASSERT_TRUE(x.vtx[k] == y.vtx[k] && x.edg[k] == y.edg[k] && x.GetEdgeVis(k) == y.GetEdgeVis(k)) << i;
    }
    for (int mp = 0; mp < a.MNum(); ++mp) {
        const MNMap &x = *a.M(mp), &y = *b.M(mp);
        ASSERT_EQ(x.numv, y.numv) << "map " << mp;
        ASSERT_EQ(x.numf, y.numf) << "map " << mp;
        EXPECT_EQ(x.ExportFlags(), y.ExportFlags());
        EXPECT_TRUE(x.Verts() == y.Verts()) << "map " << mp;
        for (int f = 0; f < x.numf; ++f) {
            // The same order holds for maps: equal degrees are asserted before the tv entries of
            // both faces are read.
            ASSERT_EQ(x.F(f)->deg, y.F(f)->deg);
            for (int k = 0; k < x.F(f)->deg; ++k) ASSERT_EQ(x.F(f)->tv[k], y.F(f)->tv[k]);
        }
    }
}
