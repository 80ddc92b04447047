// The clone executor: the worker split, threaded output equal to the
// single-threaded one, copies on the path along its tangent, frames, the
// range test and failures of single copies.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "clone/clone_thread_split.h"
#include "clone_fixture.h"
#include "host_faults.h"

using namespace clonetest;

namespace {

// A curved path: an L, then a rising quarter-circle-ish Bezier, then a
// circle.
BezierShape CurvedPath() {
    Spline3D rise(KTYPE_CORNER, KTYPE_BEZIER);
    rise.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(10, 10, 0), Point3(10, 8, 0), Point3(10, 14, 0)));
    rise.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(20, 20, 6), Point3(16, 20, 5), Point3(24, 20, 7)));
    rise.ComputeBezPoints();
    return fixtures::ShapeOf({fixtures::LPolyline(10.0f), rise, fixtures::Circle(8.0f, false, KTYPE_BEZIER, Point3(40, 0, 0))});
}

// n placements walked from the range start at an even spacing.
void PlaceEvenly(Rig& rig, int n) {
    rig->ComputePathRange();
    const float step = rig->TotalLength / (float)(n + 1);
    QN_Knot k = rig->RangeStart;
    for (int i = 0; i < n; ++i) {
        rig->WalkKnot(k, step, false, false);
        ASSERT_TRUE(k.Found);
        rig->Placements.AppendCopy(k);
    }
}

std::vector<qnCloneRange> Ranges(const QN_CloneMeshToSpline& e) {
    return std::vector<qnCloneRange>(e.WorkerRanges.begin(), e.WorkerRanges.end());
}

bool SameMesh(const Mesh& a, const Mesh& b) {
    if (a.numVerts != b.numVerts || a.numFaces != b.numFaces || a.numTVerts != b.numTVerts) return false;
    for (int i = 0; i < a.numVerts; ++i)
        if (!(a.verts[i] == b.verts[i])) return false;
    for (int i = 0; i < a.numFaces; ++i)
        if (!(a.faces[i] == b.faces[i])) return false;
    for (int i = 0; i < a.numTVerts; ++i)
        if (!(a.tVerts[i] == b.tVerts[i])) return false;
    return true;
}

// ---------------------------------------------------------------- split

TEST(CloneSplit, LeafRangesOfTheThreadTree) {
    struct Case {
        int placements, cores;
        std::vector<std::pair<int, int>> leaves;  // (first, count)
        uint64_t threads;                         // splitters and leaves started
    } cases[] = {
        {10, 6, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 5}}, 10},
        {100, 7, {{0, 14}, {14, 14}, {28, 14}, {42, 14}, {56, 42}, {98, 2}}, 10},
        {4, 8, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 6},
        {12, 3, {{0, 4}, {4, 4}, {8, 4}}, 4},  // the single remainder worker is a top thread
        {9, 2, {{0, 4}, {4, 5}}, 2},
        {3, 8, {{0, 3}}, 0},   // below 4 placements: on the calling thread
        {50, 1, {{0, 50}}, 0}, // one core
    };
    qnhost::ScopedFaults faults;
    for (const Case& c : cases) {
        Rig rig(CurvedPath());
        PlaceEvenly(rig, c.placements);
        qnhost::ForceProcessorCoreCount(c.cores);
        EXPECT_EQ(qnhost::CountThreadsStartedBy([&] { rig->CloneAll(); }), c.threads)
            << c.placements << " on " << c.cores;
        std::vector<std::pair<int, int>> got;
        for (const qnCloneRange& r : Ranges(*rig)) got.push_back({r.First, r.Count});
        EXPECT_EQ(got, c.leaves) << c.placements << " on " << c.cores;
        EXPECT_EQ(rig.pieces.Count(), c.placements);
    }
}

TEST(CloneSplit, WorkerCountFollowsCoresAndPlacements) {
    EXPECT_EQ(CloneWorkerCount(50, 0), 1);   // no cores reported counts as one
    EXPECT_EQ(CloneWorkerCount(50, -3), 1);
    EXPECT_EQ(CloneWorkerCount(5, 8), 5);
    EXPECT_EQ(CloneWorkerCount(0, 8), 0);
    // A failing processor query counts as 8 cores.
    qnhost::ScopedFaults faults;
    qnhost::SetProcessorQuery(qnhost::ProcessorQuery::Failing);
    Rig rig(CurvedPath());
    PlaceEvenly(rig, 50);
    rig->CloneAll();
    EXPECT_EQ(rig->WorkerRanges.Count(), 8);
    EXPECT_EQ(rig.pieces.Count(), 50);
}

TEST(CloneSplit, BelowFourPlacementsNoThreadStarts) {
    qnhost::ScopedFaults faults;
    qnhost::ForceProcessorCoreCount(8);
    Rig rig(CurvedPath());
    PlaceEvenly(rig, 3);
    EXPECT_EQ(qnhost::CountThreadsStartedBy([&] { rig->CloneAll(); }), 0u);
    EXPECT_EQ(rig.pieces.Count(), 3);

    // An empty prepared source makes nothing and starts nothing.
    Rig empty(CurvedPath(), Mesh());
    PlaceEvenly(empty, 40);
    EXPECT_EQ(qnhost::CountThreadsStartedBy([&] { empty->CloneAll(); }), 0u);
    EXPECT_EQ(empty.pieces.Count(), 0);
    EXPECT_EQ(empty->WorkMesh.getNumVerts(), 0);
}

// ---------------------------------------------------------------- determinism

TEST(CloneExecutor, ThreadedOutputEqualsSingleThreaded) {
    qnhost::ScopedFaults faults;
    Rig reference(CurvedPath(), LineMesh(30));
    PlaceEvenly(reference, 37);
    // A few placements the range test drops, so that gaps differ.
    reference->Settings.OffsetStart = 3.0f;
    reference->Settings.OffsetEnd = 5.0f;
    qnhost::ForceProcessorCoreCount(1);
    reference->CloneAll();
    ASSERT_GT(reference.pieces.Count(), 20);
    ASSERT_LT(reference.pieces.Count(), 37);

    for (int cores = 2; cores <= 16; ++cores) {
        Rig rig(CurvedPath(), LineMesh(30));
        PlaceEvenly(rig, 37);
        rig->Settings.OffsetStart = 3.0f;
        rig->Settings.OffsetEnd = 5.0f;
        qnhost::ForceProcessorCoreCount(cores);
        rig->CloneAll();
        ASSERT_EQ(rig.pieces.Count(), reference.pieces.Count()) << cores;
        for (int i = 0; i < rig.pieces.Count(); ++i)
            EXPECT_TRUE(SameMesh(rig.pieces[i], reference.pieces[i])) << "piece " << i << " on " << cores;
        for (int i = 0; i < 37; ++i) {
            EXPECT_EQ(rig->Placements[i].Selected, reference->Placements[i].Selected) << i;
            EXPECT_EQ(rig->Placements[i].PrevGap, reference->Placements[i].PrevGap) << i;
            EXPECT_EQ(rig->Placements[i].ParamLength, reference->Placements[i].ParamLength) << i;
        }
    }
}

// Splitters and leaves that get no thread run their share on the thread
// that was to start them: the same pieces, every placement copied once.
TEST(CloneExecutor, RecordsWithoutAThreadRunOnTheirStarter) {
    qnhost::ScopedFaults faults;
    auto build = [](Rig& rig, int failures) {
        PlaceEvenly(rig, 37);
        qnhost::ForceProcessorCoreCount(failures == 0 ? 1 : 7);
        qnhost::FailThreadStarts(failures);
        rig->CloneAll();
        qnhost::FailThreadStarts(0);
    };
    Rig reference(CurvedPath(), LineMesh(30));
    build(reference, 0);
    ASSERT_EQ(reference.pieces.Count(), 37);
    for (int failures : {1, 2, 5, -1}) {
        Rig rig(CurvedPath(), LineMesh(30));
        build(rig, failures);
        ASSERT_EQ(rig.pieces.Count(), reference.pieces.Count()) << failures;
        for (int i = 0; i < rig.pieces.Count(); ++i)
            EXPECT_TRUE(SameMesh(rig.pieces[i], reference.pieces[i])) << "piece " << i << ", " << failures;
    }
}

// ---------------------------------------------------------------- placement

// Every copy's pivot lies on the path at its placement's arc length (plus
// the copy offset) and its X axis runs along the path's tangent there;
// with the flat alignment along the tangent's heading, Z kept up.
TEST(CloneExecutor, CopiesSitOnThePathAlongItsTangent) {
    qnhost::ScopedFaults faults;
    qnhost::ForceProcessorCoreCount(4);
    for (int flat : {0, 1}) {
        Rig rig(CurvedPath());
        PlaceEvenly(rig, 60);
        rig->Settings.AlignTypeFlat = (BYTE)flat;
        rig->CopyOffset = Point3(0.0f, 0.0f, 0.5f);
        rig->CloneAll();
        ASSERT_EQ(rig.pieces.Count(), 60);
        for (int i = 0; i < 60; ++i) {
            const QN_Knot& p = rig->Placements[i];
            const Mesh& m = rig.pieces[i];
            EXPECT_TRUE(p.Selected);
            const Point3 onPath = PointAtPathDistance(rig.shape, p.PathPos);
            EXPECT_LT(Dist(m.verts[0], onPath + rig->CopyOffset), 2e-3f) << i;
            Point3 t = TangentAtPathDistance(rig.shape, p.PathPos);
            const Point3 x = m.verts[1] - m.verts[0], y = m.verts[2] - m.verts[0], z = m.verts[3] - m.verts[0];
            if (flat) {
                t = Point3(t.x, t.y, 0.0f).Normalize();
                EXPECT_NEAR(z.z, 1.0f, 1e-5) << i;
            }
            EXPECT_GT(x % t, 0.999f) << i;
            // The frame stays rigid.
            EXPECT_NEAR(x.Length(), 1.0f, 1e-4);
            EXPECT_NEAR(x % y, 0.0f, 1e-4);
            EXPECT_NEAR((x ^ y) % z, 1.0f, 1e-4);
            // Faces, texture coordinates and material IDs come along.
            EXPECT_EQ(m.numFaces, 1);
            EXPECT_EQ(m.faces[0].getMatID(), 3);
            EXPECT_EQ(m.numTVerts, 3);
        }
    }
}

TEST(CloneFrame, XTurnsOntoTheTangentWithYLevel) {
    const Point3 tangents[] = {Point3(1, 0, 0),  Point3(0, 1, 0),  Point3(-1, 0, 0), Point3(1, 1, 0),
                               Point3(1, 0, 1),  Point3(0, -3, 4), Point3(-1, -2, 3), Point3(2, 1, -5),
                               Point3(0, 0, 1),  Point3(0, 0, -2)};
    for (const Point3& t : tangents) {
        Matrix3 m;
        QN_CloneMeshToSpline::FrameFromTangent(m, t, 0.0f);
        const Point3 x = m.VectorTransform(Point3(1, 0, 0));
        const Point3 y = m.VectorTransform(Point3(0, 1, 0));
        const Point3 z = m.VectorTransform(Point3(0, 0, 1));
        EXPECT_LT(Dist(x, t.Normalize()), 1e-5f) << t.x << "," << t.y << "," << t.z;
        EXPECT_NEAR(y.z, 0.0f, 1e-5);  // no roll: Y stays horizontal
        EXPECT_NEAR((x ^ y) % z, 1.0f, 1e-5);
        EXPECT_LT(Dist(m.GetTrans(), Point3()), 1e-7f);
    }
    // A roll turns Y about the tangent.
    Matrix3 rolled;
    QN_CloneMeshToSpline::FrameFromTangent(rolled, Point3(1, 0, 0), 1.5707963f);
    EXPECT_LT(Dist(rolled.VectorTransform(Point3(0, 1, 0)), Point3(0, 0, 1)), 1e-5f);
    // A zero or broken tangent keeps the copy as it is.
    for (const Point3& bad : {Point3(0, 0, 0), Point3(NAN, 1, 0), Point3(INFINITY, 0, 0)}) {
        Matrix3 m;
        QN_CloneMeshToSpline::FrameFromTangent(m, bad, 0.0f);
        EXPECT_TRUE(m.Equals(Matrix3(1), 1e-7f));
    }
}

TEST(CloneFrame, ZeroAndVerticalTangentsGiveFiniteLevelCopies) {
    qnhost::ScopedFaults faults;
    for (int flat : {0, 1}) {
        for (const Point3& t : {Point3(0, 0, 0), Point3(0, 0, 1), Point3(NAN, NAN, NAN)}) {
            Rig rig(fixtures::ShapeOf({XLine({0, 10})}));
            PlaceEvenly(rig, 1);
            rig->Placements[0].Tangent = t;
            rig->Settings.AlignTypeFlat = (BYTE)flat;
            rig->CloneAll();
            ASSERT_EQ(rig.pieces.Count(), 1);
            const Mesh& m = rig.pieces[0];
            for (int v = 0; v < m.numVerts; ++v)
                EXPECT_TRUE(std::isfinite(m.verts[v].x) && std::isfinite(m.verts[v].y) && std::isfinite(m.verts[v].z));
            const bool vertical = t.z == 1.0f;
            if (!flat && vertical) {
                // Turned to follow the tangent straight up.
                EXPECT_LT(Dist(m.verts[1] - m.verts[0], Point3(0, 0, 1)), 1e-5f);
            } else {
                EXPECT_NEAR((m.verts[3] - m.verts[0]).z, 1.0f, 1e-5) << flat;
            }
            if (flat && vertical) {
                // Level, turned by -3 pi / 2 about Z: X onto +Y.
                EXPECT_LT(Dist(m.verts[1] - m.verts[0], Point3(0, 1, 0)), 1e-5f);
            }
        }
    }
}

// ---------------------------------------------------------------- range test

TEST(CloneExecutor, RangeTestOnPathAndPerSpline) {
    qnhost::ScopedFaults faults;
    // Path of 10; offsets 2 and 3: copies from 2 to 7, with a relative
    // tolerance of 1e-4 at the end.
    struct Case {
        float pos;
        bool made;
    } cases[] = {{1.9f, false}, {2.0f, true}, {5.0f, true}, {7.0f, true}, {7.0005f, true}, {7.01f, false}};
    for (const Case& c : cases) {
        Rig rig(fixtures::ShapeOf({XLine({0, 10})}));
        rig->ComputePathRange();
        QN_Knot k = rig->RangeStart;
        rig->WalkKnot(k, c.pos, false, false);
        rig->Placements.AppendCopy(k);
        rig->Settings.OffsetStart = 2.0f;
        rig->Settings.OffsetEnd = 3.0f;
        rig->CloneAll();
        EXPECT_EQ(rig.pieces.Count(), c.made ? 1 : 0) << c.pos;
        EXPECT_EQ(rig->Placements[0].Selected, c.made ? 1 : 0);
    }

    // Per spline: a spline no longer than the end offset keeps no copy
    // (nothing divides by its negative room), a closed spline has no offsets.
    Spline3D shortLine = XLine({0, 2});
    Rig rig(fixtures::ShapeOf({shortLine, Square(10.0f)}));
    rig->Settings.ProcessSplinesSeparately = 1;
    rig->Settings.OffsetEnd = 5.0f;
    rig->ComputePathRange();
    QN_Knot onShort = rig->RangeStart;
    rig->WalkKnot(onShort, 1.0f, false, false);
    onShort.SplinePos = 1.0f;
    QN_Knot onSquare = rig->RangeStart;
    rig->WalkKnot(onSquare, 2.0f + 39.9f, true, false);
    ASSERT_EQ(onSquare.SplineIndex, 1);
    onSquare.SplinePos = 39.9f;
    rig->Placements.AppendCopy(onShort);
    rig->Placements.AppendCopy(onSquare);
    rig->CloneAll();
    EXPECT_EQ(rig->Placements[0].Selected, 0);
    EXPECT_EQ(rig->Placements[1].Selected, 1);
    EXPECT_EQ(rig.pieces.Count(), 1);
}

TEST(CloneExecutor, PlacementsOffThePathGetNoCopy) {
    qnhost::ScopedFaults faults;
    qnhost::ForceProcessorCoreCount(3);
    Rig rig(CurvedPath());
    PlaceEvenly(rig, 8);
    rig->Placements[1].SegmentIndex = 7;   // beyond its spline's segments
    rig->Placements[4].SplineIndex = 9;    // no such spline
    rig->Placements[6].SegmentIndex = -1;
    rig->Placements[1].Selected = 1;       // the planner's flag stays
    rig->CloneAll();
    EXPECT_EQ(rig.pieces.Count(), 5);
    EXPECT_EQ(rig->Placements[1].Selected, 1);
    EXPECT_EQ(rig->Placements[4].Selected, 0);
    // The gap of a copy whose predecessor got none is 0.
    EXPECT_EQ(rig->Placements[2].PrevGap, 0.0f);
    EXPECT_NEAR(rig->Placements[3].PrevGap, rig->Placements[3].PathPos - rig->Placements[2].PathPos, 1e-6);
}

// ---------------------------------------------------------------- failures

TEST(CloneExecutor, AThrowingCopyDropsOnlyThatCopy) {
    struct Case {
        int cores;
        qnhost::MeshOp op;
        int skip;
        int expected;
    } cases[] = {
        {1, qnhost::MeshOp::DeepCopy, 5, 19},   // on the calling thread
        {6, qnhost::MeshOp::DeepCopy, 7, 19},   // in a worker
        {6, qnhost::MeshOp::DeepCopy, 0, 14},   // one per worker, at once
        {6, qnhost::MeshOp::CopyBasics, 0, 20}, // a worker without its own source copy
    };
    for (const Case& c : cases) {
        qnhost::ScopedFaults faults;
        qnhost::ForceProcessorCoreCount(c.cores);
        Rig rig(CurvedPath());
        PlaceEvenly(rig, 20);
        const int count = c.op == qnhost::MeshOp::DeepCopy && c.skip == 0 ? 6 : 1;
        qnhost::ThrowOnMeshOp(c.op, count, c.skip);
        rig->CloneAll();
        EXPECT_EQ(rig.pieces.Count(), c.expected) << c.cores << " skip " << c.skip;
        int selected = 0;
        for (const QN_Knot& k : rig->Placements) selected += k.Selected;
        EXPECT_EQ(selected, rig.pieces.Count());
        // The lock is free again.
        EXPECT_TRUE(qnCloneMutex.try_lock());
        qnCloneMutex.unlock();
    }
}

}  // namespace
