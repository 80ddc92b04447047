// The mesh's box cache: threads that ask one unchanged mesh for its box at
// once all get the box, and a change is seen after its invalidation.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "mesh.h"

namespace {

Mesh PointCloud(int n, float scale) {
    Mesh m;
    m.setNumVerts(n);
    for (int i = 0; i < n; ++i) m.verts[i] = Point3((float)(i % 17) * scale, (float)(i % 5) - 2.0f, (float)(i % 3));
    return m;
}

TEST(MeshBox, ManyThreadsAskOneMesh) {
    Mesh m = PointCloud(20000, 1.0f);
    for (int round = 0; round < 3; ++round) {
        m.InvalidateGeomCache();
        std::vector<Box3> got(8);
        std::vector<std::thread> threads;
        for (size_t k = 0; k < got.size(); ++k) threads.emplace_back([&, k] { got[k] = m.getBoundingBox(); });
        for (auto& t : threads) t.join();
        for (const Box3& b : got) {
            EXPECT_EQ(b.pmin, Point3(0, -2, 0));
            EXPECT_EQ(b.pmax, Point3(16, 2, 2));
        }
        EXPECT_TRUE(m.BoundingBoxValid());
    }
}

TEST(MeshBox, ChangesCopiesAndSwaps) {
    Mesh m = PointCloud(100, 1.0f);
    EXPECT_EQ(m.getBoundingBox().pmax.x, 16.0f);
    m.verts[0] = Point3(50, 0, 0);
    m.buildBoundingBox();  // the in-place change is seen after a rebuild
    EXPECT_EQ(m.getBoundingBox().pmax.x, 50.0f);
    m.verts[1] = Point3(60, 0, 0);
    m.InvalidateGeomCache();
    EXPECT_EQ(m.getBoundingBox().pmax.x, 60.0f);

    Mesh copy(m);
    EXPECT_FALSE(copy.BoundingBoxValid());
    EXPECT_EQ(copy.getBoundingBox().pmax.x, 60.0f);

    Mesh other = PointCloud(10, 0.5f);
    EXPECT_EQ(other.getBoundingBox().pmax.x, 4.5f);
    other.swap(m);
    EXPECT_TRUE(other.BoundingBoxValid());
    EXPECT_EQ(other.getBoundingBox().pmax.x, 60.0f);
    EXPECT_EQ(m.getBoundingBox().pmax.x, 4.5f);
}

}  // namespace
