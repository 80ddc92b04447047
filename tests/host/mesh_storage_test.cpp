#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <utility>

#include "host/src/mesh_storage.h"
#include "mesh.h"

namespace {

using qnhost_mem::kLargeBlockBytes;

// Element count of Point3 arrays on either side of the mapped-block size.
constexpr int kSmall = 1000;
constexpr int kLarge = (int)(kLargeBlockBytes / sizeof(Point3)) + 1000;
constexpr int kHuge = 4 * kLarge + 12345;  // spans several 2 MB pages, not a multiple

Point3 Pattern(int i) { return Point3((float)i, (float)(i % 7) + 0.5f, -(float)i); }

void FillPattern(Point3* p, int n) {
    for (int i = 0; i < n; ++i) p[i] = Pattern(i);
}

// First index in [from, to) whose entry differs from the expected value, or -1.
int FirstPatternMismatch(const Point3* p, int from, int to) {
    for (int i = from; i < to; ++i) {
        const Point3 e = Pattern(i);
        if (p[i].x != e.x || p[i].y != e.y || p[i].z != e.z) return i;
    }
    return -1;
}
int FirstNonZero(const Point3* p, int from, int to) {
    for (int i = from; i < to; ++i)
        if (p[i].x != 0 || p[i].y != 0 || p[i].z != 0) return i;
    return -1;
}

TEST(MeshStorage, FreshArraysAreZeroAndTakeTheRightPath) {
    EXPECT_EQ(qnhost_mem::NewArray<Point3>(0), nullptr);
    Point3* none = nullptr;
    qnhost_mem::FreeArray(none);  // null is ignored

    struct Case { int count; bool large; };
    for (const Case c : {Case{1, false}, Case{kSmall, false},
                         Case{(int)((kLargeBlockBytes - 64) / sizeof(Point3)), false},
                         Case{kLarge, true}, Case{kHuge, true}}) {
        SCOPED_TRACE(c.count);
        Point3* p = qnhost_mem::NewArray<Point3>((size_t)c.count);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(qnhost_mem::IsLargeBlock(p), c.large);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(FirstNonZero(p, 0, c.count), -1);
        FillPattern(p, c.count);  // every entry is writable
        EXPECT_EQ(FirstPatternMismatch(p, 0, c.count), -1);
        qnhost_mem::FreeArray(p);
        EXPECT_EQ(p, nullptr);
    }
}

// Freed large blocks may be handed out again: a block written all over and
// freed must come back zero-filled, and an unfilled one must still grow
// with zero entries past the requested part.
TEST(MeshStorage, ReusedLargeBlocksReadLikeFreshOnes) {
    for (const bool zero : {true, false}) {
        SCOPED_TRACE(zero);
        for (int round = 0; round < 3; ++round) {
            Point3* p = qnhost_mem::NewArray<Point3>((size_t)kLarge + 200);
            FillPattern(p, kLarge + 200);
            qnhost_mem::FreeArray(p);
        }
        Point3* q = qnhost_mem::NewArray<Point3>((size_t)kLarge, zero);
        ASSERT_TRUE(qnhost_mem::IsLargeBlock(q));
        if (zero) { EXPECT_EQ(FirstNonZero(q, 0, kLarge), -1); }
        FillPattern(q, kLarge);
        qnhost_mem::ResizeArray(q, kLarge, kLarge + 300, true);
        EXPECT_EQ(FirstPatternMismatch(q, 0, kLarge), -1);
        EXPECT_EQ(FirstNonZero(q, kLarge, kLarge + 300), -1);
        qnhost_mem::FreeArray(q);
    }
}

TEST(MeshStorage, ACountWhoseByteSizeOverflowsIsRefused) {
    EXPECT_THROW(qnhost_mem::NewArray<Point3>(SIZE_MAX / 4), std::bad_alloc);
    EXPECT_THROW(qnhost_mem::AllocBlock(SIZE_MAX - 8, false), std::bad_alloc);
}

// Keep-resizes across the mapped-block size, in both directions and within
// one mapping: the kept entries survive, everything else reads zero, also
// after a shrink followed by a grow (the dropped entries must not come back).
TEST(MeshStorage, KeepResizeKeepsCommonEntriesAndZeroesTheRest) {
    struct Case { const char* name; int from; int to; };
    for (const Case c : {Case{"small grow", 10, kSmall}, Case{"small shrink", kSmall, 10},
                         Case{"small to large", kSmall, kLarge}, Case{"large to small", kLarge, kSmall},
                         Case{"large to huge", kLarge, kHuge}, Case{"huge to large", kHuge, kLarge},
                         Case{"same mapping shrink", kLarge, kLarge - 500}, Case{"same size", kLarge, kLarge}}) {
        SCOPED_TRACE(c.name);
        Point3* p = qnhost_mem::NewArray<Point3>((size_t)c.from);
        FillPattern(p, c.from);
        qnhost_mem::ResizeArray(p, c.from, c.to, true);
        const int kept = std::min(c.from, c.to);
        EXPECT_EQ(FirstPatternMismatch(p, 0, kept), -1);
        EXPECT_EQ(FirstNonZero(p, kept, c.to), -1);
        EXPECT_EQ(qnhost_mem::IsLargeBlock(p), (size_t)c.to * sizeof(Point3) >= kLargeBlockBytes);
        // Grow back past the old size.
        const int back = std::max(c.from, c.to) + 100;
        qnhost_mem::ResizeArray(p, c.to, back, true);
        EXPECT_EQ(FirstPatternMismatch(p, 0, kept), -1);
        EXPECT_EQ(FirstNonZero(p, kept, back), -1);
        // Without keep the result is all zero.
        qnhost_mem::ResizeArray(p, back, back, false);
        EXPECT_EQ(FirstNonZero(p, 0, back), -1);
        qnhost_mem::ResizeArray(p, back, 0, true);
        EXPECT_EQ(p, nullptr);
    }
}

TEST(MeshStorage, MeshResizeZeroFillsNewEntriesOfEveryArray) {
    Mesh m;
    m.setNumVerts(kSmall);
    m.setNumFaces(kSmall);
    m.setNumTVerts(kSmall);
    m.setNumTVFaces(kSmall);
    FillPattern(m.verts, kSmall);
    for (int i = 0; i < kSmall; ++i) { m.faces[i].setVerts(i, i + 1, i + 2); m.tvFace[i].setTVerts(i, i, i); }
    m.setNumVerts(kLarge, TRUE);
    m.setNumFaces(kLarge, TRUE);
    m.setNumTVerts(kLarge, TRUE);
    EXPECT_EQ(FirstPatternMismatch(m.verts, 0, kSmall), -1);
    EXPECT_EQ(FirstNonZero(m.verts, kSmall, kLarge), -1);
    EXPECT_EQ(FirstNonZero(m.tVerts, 0, kLarge), -1);
    EXPECT_EQ(m.numTVFaces, kLarge);  // texture faces follow the face count
    int badFace = -1;
    for (int i = 0; i < kLarge && badFace < 0; ++i) {
        const Face& got = m.faces[i];
        const TVFace& gotT = m.tvFace[i];
        if (i < kSmall) {
            if (got.v[0] != (DWORD)i || got.v[2] != (DWORD)(i + 2) || gotT.t[1] != (DWORD)i) badFace = i;
        } else if (!(got == Face()) || !(gotT == TVFace())) {
            badFace = i;
        }
    }
    EXPECT_EQ(badFace, -1);
    EXPECT_EQ(m.vertSel.GetSize(), kLarge);
}

Mesh LargeMesh() {
    Mesh m;
    m.setNumVerts(kLarge);
    m.setNumFaces(3);
    m.setNumTVerts(kLarge);
    m.setNumTVFaces(3);
    FillPattern(m.verts, kLarge);
    FillPattern(m.tVerts, kLarge);
    for (int i = 0; i < 3; ++i) { m.faces[i].setVerts(i, kLarge - 1 - i, 7); m.tvFace[i].setTVerts(7, i, 9); }
    return m;
}

void ExpectLargeMesh(const Mesh& m) {
    ASSERT_EQ(m.numVerts, kLarge);
    ASSERT_EQ(m.numTVerts, kLarge);
    ASSERT_EQ(m.numFaces, 3);
    ASSERT_EQ(m.numTVFaces, 3);
    EXPECT_EQ(FirstPatternMismatch(m.verts, 0, kLarge), -1);
    EXPECT_EQ(FirstPatternMismatch(m.tVerts, 0, kLarge), -1);
    EXPECT_EQ(m.faces[2].v[1], (DWORD)(kLarge - 3));
    EXPECT_EQ(m.tvFace[1].t[1], 1u);
}

TEST(MeshStorage, LargeMeshesCopyMoveAndSelfAssign) {
    Mesh a = LargeMesh();
    Mesh b(a);  // copy: its own arrays
    ExpectLargeMesh(b);
    EXPECT_NE(b.verts, a.verts);
    b.verts[5] = Point3(1, 1, 1);
    EXPECT_EQ(FirstPatternMismatch(a.verts, 0, kLarge), -1);

    Mesh c(std::move(a));  // move: takes the arrays, leaves an empty mesh
    ExpectLargeMesh(c);
    EXPECT_EQ(a.verts, nullptr);
    EXPECT_EQ(a.numVerts, 0);

    Mesh d;
    d.setNumVerts(10);
    d = std::move(c);
    ExpectLargeMesh(d);

    Mesh& self = d;
    d = self;  // copy self-assignment
    ExpectLargeMesh(d);
    d = std::move(self);  // move self-assignment
    ExpectLargeMesh(d);

    Mesh e;
    e.CopyBasics(d);
    ExpectLargeMesh(e);
    Mesh f;
    f.setNumVerts(5);
    f.DeepCopy(&e, GEOM_CHANNEL | TOPO_CHANNEL | TEXMAP_CHANNEL);
    ExpectLargeMesh(f);
    f.FreeAll();
    EXPECT_EQ(f.verts, nullptr);
    EXPECT_EQ(f.tvFace, nullptr);
}

}  // namespace
