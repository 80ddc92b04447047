#include "build/combine_meshes.h"
#include "build/box_mesh.h"

#include "host_faults.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

using qntest::MakeBox;

namespace {

// A triangle strip of n vertices (n - 2 faces) along X, starting at x0,
// with texture vertices when asked. Material IDs and smoothing groups vary
// per face so that a misplaced face shows.
Mesh MakeStrip(int n, float x0, bool textured) {
    Mesh m;
    m.setNumVerts(n);
    for (int i = 0; i < n; ++i) m.verts[i] = Point3(x0 + (float)(i / 2), (float)(i % 2), (float)(i % 7));
    const int faces = n >= 3 ? n - 2 : 0;
    m.setNumFaces(faces);
    for (int f = 0; f < faces; ++f) {
        m.faces[f].setVerts(f, f + 1, f + 2);
        m.faces[f].setMatID((MtlID)(f % 5));
        m.faces[f].setSmGroup(1u << (f % 32));
        m.faces[f].setEdgeVisFlags(1, f % 2, 1);
    }
    if (textured) {
        m.setNumTVerts(n);
        for (int i = 0; i < n; ++i) m.tVerts[i] = Point3(x0 * 0.01f + (float)i * 0.001f, (float)(i % 2), 0.5f);
        m.setNumTVFaces(faces);
        for (int f = 0; f < faces; ++f) m.tvFace[f].setTVerts(f, f + 1, f + 2);
    }
    return m;
}

Tab<Mesh*> ListOf(std::vector<Mesh>& meshes) {
    Tab<Mesh*> t;
    for (Mesh& m : meshes) t.Append(&m);
    return t;
}

template <class T>
bool SameBytes(const T* a, const T* b, int n) {
    if (n == 0) return true;
    return a && b && std::memcmp(a, b, sizeof(T) * (size_t)n) == 0;
}

bool SameMesh(const Mesh& a, const Mesh& b) {
    return a.numVerts == b.numVerts && a.numFaces == b.numFaces && a.numTVerts == b.numTVerts &&
           a.numTVFaces == b.numTVFaces && SameBytes(a.verts, b.verts, a.numVerts) &&
           SameBytes(a.faces, b.faces, a.numFaces) && SameBytes(a.tVerts, b.tVerts, a.numTVerts) &&
           SameBytes(a.tvFace, b.tvFace, a.numTVFaces);
}

// Checks that output faces [at, at + src.numFaces) reproduce src's faces:
// the same corner positions, attributes and, when src is textured, the
// same corner texture coordinates; untextured faces point at (0,0,0).
void ExpectHolds(const Mesh& out, int at, const Mesh& src) {
    for (int f = 0; f < src.numFaces; ++f) {
        const Face& o = out.faces[at + f];
        const Face& s = src.faces[f];
        ASSERT_EQ(o.flags, s.flags);
        ASSERT_EQ(o.smGroup, s.smGroup);
        for (int c = 0; c < 3; ++c) {
            ASSERT_LT(o.v[c], (DWORD)out.numVerts);
            ASSERT_EQ(out.verts[o.v[c]], src.verts[s.v[c]]);
            if (out.numTVerts == 0) continue;
            const DWORD t = out.tvFace[at + f].t[c];
            ASSERT_LT(t, (DWORD)out.numTVerts);
            if (src.numTVerts > 0)
                ASSERT_EQ(out.tVerts[t], src.tVerts[src.tvFace[f].t[c]]);
            else
                ASSERT_EQ(out.tVerts[t], Point3(0, 0, 0));
        }
    }
}

}  // namespace

TEST(CombineMeshes, TargetContentsComeFirstThenTheListInOrder) {
    Mesh target = MakeBox(Point3(0, 0, 0), Point3(1, 1, 1));
    const Mesh original = target;
    std::vector<Mesh> meshes;
    meshes.push_back(MakeBox(Point3(5, 0, 0), Point3(6, 2, 1)));
    meshes.push_back(MakeStrip(10, 20, true));
    meshes.push_back(MakeBox(Point3(-3, -3, -3), Point3(-2, -2, -2)));

    CombineMeshes(&target, ListOf(meshes), true);

    ASSERT_EQ(target.numVerts, 8 + 8 + 10 + 8);
    ASSERT_EQ(target.numFaces, 12 + 12 + 8 + 12);
    ASSERT_EQ(target.numTVerts, 8 + 8 + 10 + 8);
    ASSERT_EQ(target.numTVFaces, target.numFaces);
    ExpectHolds(target, 0, original);
    ExpectHolds(target, 12, meshes[0]);
    ExpectHolds(target, 24, meshes[1]);
    ExpectHolds(target, 32, meshes[2]);
    EXPECT_EQ(target.getBoundingBox().pmin, Point3(-3, -3, -3));
    EXPECT_EQ(target.getBoundingBox().pmax, Point3(21 + 3, 2, 6));
}

TEST(CombineMeshes, EmptyInputsGiveAnEmptyMeshOnTheCallingThread) {
    Mesh target;
    Mesh empty;
    Tab<Mesh*> list;
    uint64_t started = qnhost::CountThreadsStartedBy([&] { CombineMeshes(&target, list, true); });
    EXPECT_EQ(started, 0u);
    EXPECT_EQ(target.numVerts + target.numFaces + target.numTVerts + target.numTVFaces, 0);

    list.Append(&empty);
    list.Append(nullptr);
    CombineMeshes(&target, list, true);
    EXPECT_EQ(target.numVerts + target.numFaces + target.numTVerts + target.numTVFaces, 0);
}

// Texture coordinates: none anywhere gives none in the result; some meshes
// without them still give every face a valid texture face at its own index.
TEST(CombineMeshes, TextureFacesStayWithTheirFaces) {
    struct Case {
        const char* name;
        std::vector<bool> textured;
    };
    const Case cases[] = {
        {"none", {false, false, false}},
        {"all", {true, true, true}},
        {"first missing", {false, true, true}},
        {"middle missing", {true, false, true}},
        {"only middle", {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Mesh> meshes;
        for (size_t i = 0; i < c.textured.size(); ++i)
            meshes.push_back(c.textured[i] ? MakeBox(Point3(i * 3.f, 0, 0), Point3(i * 3.f + 2, 1, 1)) : MakeStrip(7, i * 3.f, false));
        Mesh target;
        CombineMeshes(&target, ListOf(meshes), true);
        bool any = false;
        for (bool t : c.textured) any = any || t;
        if (!any) {
            EXPECT_EQ(target.numTVerts, 0);
            EXPECT_EQ(target.numTVFaces, 0);
            EXPECT_EQ(target.tvFace, nullptr);
        } else {
            EXPECT_EQ(target.numTVFaces, target.numFaces);
        }
        int at = 0;
        for (const Mesh& m : meshes) {
            ExpectHolds(target, at, m);
            at += m.numFaces;
        }
    }
}

TEST(CombineMeshes, ListMayNameTheTargetItself) {
    Mesh target = MakeBox(Point3(0, 0, 0), Point3(1, 1, 1));
    const Mesh original = target;
    Tab<Mesh*> list;
    list.Append(&target);
    CombineMeshes(&target, list, true);
    ASSERT_EQ(target.numVerts, 16);
    ExpectHolds(target, 0, original);
    ExpectHolds(target, 12, original);
}

// Worker ranges are runs of whole meshes that reach the vertex quota.
TEST(CombineMeshes, WorkerRangesEndAtTheMeshThatReachesTheQuota) {
    std::vector<Mesh> meshes(12);
    for (Mesh& m : meshes) m.numVerts = 100000;  // counts only: Setup reads no data
    Tab<Mesh*> list = ListOf(meshes);
    Mesh target;
    const int expected[][2] = {{0, 4}, {4, 8}, {8, 12}};
    int first = 0;
    for (const auto& range : expected) {
        qnParam_for_combine_thread p;
        p.Setup(&target, &list, first, 1200000 / 4 + 1);
        EXPECT_EQ(p.first, range[0]);
        EXPECT_EQ(p.end, range[1]);
        EXPECT_EQ(p.vertexOffset, range[0] * 100000);
        first = p.end;
    }
    for (Mesh& m : meshes) m.numVerts = 0;
}

TEST(CombineMeshes, StartsOneWorkerPerQuotaRunUpToTheCoreCount) {
    qnhost::ScopedFaults reset;
    std::vector<Mesh> meshes;
    for (int i = 0; i < 12; ++i) meshes.push_back(MakeStrip(100000, (float)i * 100000.f, i % 3 != 1));
    Mesh inline_;
    CombineMeshes(&inline_, ListOf(meshes), false);

    struct Case {
        int cores;
        uint64_t threads;
    };
    // 4 cores: quota 300001 gives runs of 4 meshes, so only 3 workers run.
    const Case cases[] = {{1, 0}, {2, 2}, {3, 3}, {4, 3}, {16, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cores);
        qnhost::ForceProcessorCoreCount(c.cores);
        Mesh target;
        uint64_t started = qnhost::CountThreadsStartedBy([&] { CombineMeshes(&target, ListOf(meshes), true); });
        EXPECT_EQ(started, c.threads);
        EXPECT_TRUE(SameMesh(target, inline_));
    }
    // Runs whose thread cannot be started are copied on the calling thread.
    for (int failures : {1, -1}) {
        SCOPED_TRACE(failures);
        qnhost::ForceProcessorCoreCount(4);
        qnhost::FailThreadStarts(failures);
        Mesh target;
        uint64_t started = qnhost::CountThreadsStartedBy([&] { CombineMeshes(&target, ListOf(meshes), true); });
        EXPECT_EQ(started, failures < 0 ? 0u : 3u - failures);
        EXPECT_TRUE(SameMesh(target, inline_));
        qnhost::FailThreadStarts(0);
    }
    int at = 0;
    for (const Mesh& m : meshes) {
        ExpectHolds(inline_, at, m);
        at += m.numFaces;
    }
}

// Below twice the per-worker share the copy stays on the calling thread.
TEST(CombineMeshes, SmallMergesRunInlineWhateverTheCoreCount) {
    qnhost::ScopedFaults reset;
    qnhost::ForceProcessorCoreCount(64);
    std::vector<Mesh> meshes;
    meshes.push_back(MakeStrip(499999, 0, true));
    Mesh target;
    EXPECT_EQ(qnhost::CountThreadsStartedBy([&] { CombineMeshes(&target, ListOf(meshes), true); }), 0u);
    meshes.push_back(MakeStrip(1, 0, false));
    Mesh target2;
    EXPECT_EQ(qnhost::CountThreadsStartedBy([&] { CombineMeshes(&target2, ListOf(meshes), true); }), 2u);
}

// Many small pieces of unequal size, some textured: the result does not
// depend on how many workers copied it.
TEST(CombineMeshes, ResultIsTheSameForEveryWorkerCount) {
    qnhost::ScopedFaults reset;
    std::vector<Mesh> meshes;
    for (int i = 0; i < 400; ++i) meshes.push_back(MakeStrip(1000 + (i * 7919) % 5000, (float)i, i % 5 != 0));
    // Texture vertices without geometry still belong to the result.
    Mesh uvOnly;
    uvOnly.setNumTVerts(3);
    uvOnly.tVerts[2] = Point3(0.25f, 0.5f, 1);
    meshes.push_back(std::move(uvOnly));
    Mesh seed = MakeBox(Point3(0, 0, 0), Point3(1, 1, 1), false);
    Mesh reference = seed;
    CombineMeshes(&reference, ListOf(meshes), false);
    for (int cores : {2, 5, 16}) {
        qnhost::ForceProcessorCoreCount(cores);
        Mesh target = seed;
        CombineMeshes(&target, ListOf(meshes), true);
        EXPECT_TRUE(SameMesh(target, reference)) << cores << " cores";
    }
}

// Totals are summed in 64 bits: a merge that would overflow a mesh's
// 32-bit counts is refused and the target keeps its contents.
TEST(CombineMeshes, MergeTooLargeForAMeshLeavesTheTargetAlone) {
    Mesh target = MakeBox(Point3(0, 0, 0), Point3(1, 1, 1));
    const Mesh original = target;
    std::vector<Mesh> huge(2);
    for (Mesh& m : huge) m.numVerts = INT_MAX / 2 + 1;  // counts only, never read
    CombineMeshes(&target, ListOf(huge), true);
    for (Mesh& m : huge) m.numVerts = 0;
    EXPECT_TRUE(SameMesh(target, original));
}

TEST(ReplaceWithMerge, GivesTheMergeAloneReusingArraysOfTheSameSizes) {
    // Textured and untextured meshes mixed, so the blank texture vertex is
    // in play; large enough for several workers.
    for (int cores : {1, 4}) {
        SCOPED_TRACE(cores);
        qnhost::ForceProcessorCoreCount(cores);
        std::vector<Mesh> a = {MakeStrip(200000, 0, true), MakeStrip(200000, 1000, false), MakeStrip(200000, 5000, true)};
        std::vector<Mesh> b = {MakeStrip(200000, 7, true), MakeStrip(200000, 9, false), MakeStrip(200000, 11, true)};
        Mesh expectedA, expectedB;
        CombineMeshes(&expectedA, ListOf(a), true);
        CombineMeshes(&expectedB, ListOf(b), true);

        // A target holding something else of other sizes: replaced, not kept.
        Mesh target = MakeStrip(10, 0, true);
        ReplaceWithMerge(&target, ListOf(a), true);
        EXPECT_TRUE(SameMesh(target, expectedA));
        // The same sizes again: written in place, byte for byte the merge.
        const Point3* verts = target.verts;
        const Face* faces = target.faces;
        ReplaceWithMerge(&target, ListOf(b), true);
        EXPECT_EQ(target.verts, verts);
        EXPECT_EQ(target.faces, faces);
        EXPECT_TRUE(SameMesh(target, expectedB));
        // Other sizes: a fresh result.
        b.pop_back();
        Mesh expectedShorter;
        CombineMeshes(&expectedShorter, ListOf(b), true);
        ReplaceWithMerge(&target, ListOf(b), true);
        EXPECT_TRUE(SameMesh(target, expectedShorter));
    }
    qnhost::ResetFaults();
}

TEST(ReplaceWithMerge, ListNamingTheTargetReadsItsOldContents) {
    Mesh target = MakeStrip(20, 0, true);
    const Mesh old = target;
    Mesh other = MakeStrip(20, 50, true);
    Tab<Mesh*> list;
    list.Append(&other);
    list.Append(&target);
    Mesh expected;
    std::vector<Mesh> both = {other, old};
    CombineMeshes(&expected, ListOf(both), false);
    ReplaceWithMerge(&target, list, false);
    EXPECT_TRUE(SameMesh(target, expected));
    // Nothing but the target, same sizes: still its own contents.
    Tab<Mesh*> self;
    self.Append(&target);
    const Mesh before = target;
    ReplaceWithMerge(&target, self, false);
    EXPECT_TRUE(SameMesh(target, before));
}
