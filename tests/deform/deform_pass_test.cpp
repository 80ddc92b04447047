// The deform pass on the usual paths: pieces per run, distances from the
// path, mitre joints, square open ends, offsets, both build qualities, and
// the same result on any number of cores.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "deform/deform_rig.h"
#include "host_faults.h"

using namespace deformtest;

namespace {

constexpr float kTol = 2e-3f;

Point3 Unit(const Point3& d) { return d.Normalize(); }

// A corner polyline's runs, computed from its points alone.
struct Polyline {
    std::vector<Point3> pts;
    bool closed = false;
    int Runs() const { return closed ? (int)pts.size() : (int)pts.size() - 1; }
    Point3 From(int k) const { return pts[(size_t)k]; }
    Point3 To(int k) const { return pts[(size_t)((k + 1) % pts.size())]; }
    Point3 Dir(int k) const { return Unit(To(k) - From(k)); }
    // The run before k and after k, or -1 at an open end.
    int Prev(int k) const { return k > 0 ? k - 1 : (closed ? Runs() - 1 : -1); }
    int Next(int k) const { return k + 1 < Runs() ? k + 1 : (closed ? 0 : -1); }
    BezierShape Shape() const { return fixtures::ShapeOf({fixtures::Polyline(pts, closed)}); }
};

// The left vector of a level direction.
Point3 Left(const Point3& d) { return Unit(Point3(-d.y, d.x, 0)); }

// Bounds of the mitre face where run a (arriving) meets run b (leaving) at
// corner c, for a profile of half-width hw and half-height hh.
qntest::Bounds MitreFace(const Polyline& pl, int a, int b, float hw, float hh) {
    const Point3 c = pl.To(a), m = Unit(pl.Dir(a) + pl.Dir(b));
    std::vector<Point3> q;
    for (float y : {-hw, hw})
        for (float z : {-hh, hh}) {
            const Point3 n = Left(pl.Dir(a)), d = pl.Dir(a);
            const float t = -y * (n % m) / (d % m);
            q.push_back(c + n * y + d * t + Point3(0, 0, z));
        }
    return BoundsOf(q);
}

qntest::Bounds OnPlane(const std::vector<Point3>& p, const Point3& c, const Point3& m) {
    std::vector<Point3> on;
    for (const Point3& v : p)
        if (std::fabs((v - c) % m) < kTol) on.push_back(v);
    return BoundsOf(on);
}

void ExpectSameBounds(const qntest::Bounds& a, const qntest::Bounds& b, float tol, const std::string& what) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a.lo[i], b.lo[i], tol) << what << " axis " << i;
        EXPECT_NEAR(a.hi[i], b.hi[i], tol) << what << " axis " << i;
    }
}

// Every property a tube tile of half-size (hw, hh) bent along a level corner
// polyline must have: one piece per run, every vertex on the tube's square
// section about its run's line, nothing past a mitre or square end, and both
// pieces of a joint ending on the same mitre face.
void CheckPolylineResult(const Polyline& pl, const Rig& rig, bool full, float hw, float hh, const std::string& what) {
    auto pieces = PiecePoints(rig, full);
    ASSERT_EQ((int)pieces.size(), pl.Runs()) << what;
    for (int k = 0; k < pl.Runs(); ++k) {
        const auto& p = pieces[(size_t)k];
        ASSERT_FALSE(p.empty()) << what << " run " << k;
        const Point3 d = pl.Dir(k);
        const int prev = pl.Prev(k), next = pl.Next(k);
        const Point3 mStart = prev < 0 ? d : Unit(pl.Dir(prev) + d);
        const Point3 mEnd = next < 0 ? d : Unit(d + pl.Dir(next));
        int past = 0, off = 0;
        for (const Point3& v : p) {
            const float y = std::fabs((v - pl.From(k)) % Left(d)), z = std::fabs(v.z);
            if (y > hw + kTol || z > hh + kTol || (std::fabs(y - hw) > kTol && std::fabs(z - hh) > kTol)) ++off;
            if ((v - pl.From(k)) % mStart < -kTol || (v - pl.To(k)) % mEnd > kTol) ++past;
        }
        EXPECT_EQ(off, 0) << what << " run " << k << ": vertices off the profile's section";
        EXPECT_EQ(past, 0) << what << " run " << k << ": vertices past an end plane";
        if (next >= 0) {
            qntest::Bounds face = MitreFace(pl, k, next, hw, hh);
            const Point3 m = Unit(d + pl.Dir(next));
            ExpectSameBounds(OnPlane(p, pl.To(k), m), face, kTol, what + " end of run " + std::to_string(k));
            ExpectSameBounds(OnPlane(pieces[(size_t)next], pl.To(k), m), face, kTol,
                             what + " start of run " + std::to_string(next));
        } else {
            // An open end is square: the whole cross-section lies on the end plane.
            qntest::Bounds end = OnPlane(p, pl.To(k), d);
            EXPECT_NEAR(end.Size().z, 2 * hh, kTol) << what;
            EXPECT_NEAR((end.hi - end.lo).Length(), 2 * std::sqrt(hw * hw + hh * hh), kTol) << what;
        }
    }
}

struct PathCase {
    const char* name;
    Polyline path;
    float tileLength;
    int interpolation;
};

}  // namespace

TEST(DeformPass, CornerPolylinesGiveMitredPiecesAtTheProfileDistance) {
    const float s30 = 0.5f, c30 = 0.8660254f;
    const PathCase cases[] = {
        {"L of 20", {{Point3(0, 0, 0), Point3(20, 0, 0), Point3(20, 20, 0)}}, 10, 0},
        {"rectangle ccw", {{Point3(0, 0, 0), Point3(40, 0, 0), Point3(40, 20, 0), Point3(0, 20, 0)}, true}, 10, 2},
        {"rectangle cw", {{Point3(0, 0, 0), Point3(0, 20, 0), Point3(40, 20, 0), Point3(40, 0, 0)}, true}, 7, 0},
        // Runs shorter than the tile: faces reach into both cut bands.
        {"short runs, long tile", {{Point3(0, 0, 0), Point3(4, 0, 0), Point3(4, 4, 0), Point3(0, 4, 0)}, true}, 10, 0},
        // A sharp turn with short tiles: the piece must reach the far mitre.
        {"sharp turn, short tiles", {{Point3(0, 0, 0), Point3(10, 0, 0), Point3(10 - 10 * c30, 10 * s30, 0)}}, 0.5f, 0},
        // A short run after a sharp turn and before a gentle one.
        {"sharp then gentle", {{Point3(0, 0, 0), Point3(10, 0, 0), Point3(4.8038476f, 3, 0), Point3(-5.04423f, 4.736482f, 0)}}, 0.5f, 3},
        {"zigzag", {{Point3(0, 0, 0), Point3(10, 0, 0), Point3(15, 8, 0), Point3(25, 8, 0), Point3(20, 0, 0)}}, 3, 1},
    };
    for (const PathCase& c : cases)
        for (bool full : {false, true}) {
            Rig rig(c.path.Shape(), TubeTile(c.tileLength, 2, 2));
            rig.settings.Interpolation = c.interpolation;
            rig.Run(full);
            CheckPolylineResult(c.path, rig, full, 1, 1, std::string(c.name) + (full ? " full" : " viewport"));
        }
}

TEST(DeformPass, ViewportAndFullQualityHaveTheSameBounds) {
    BezierShape shapes[] = {fixtures::ShapeOf({fixtures::LPolyline(20)}), fixtures::ShapeOf({fixtures::Rectangle(40, 20)}),
                            fixtures::ShapeOf({fixtures::Circle(20)}), fixtures::TwoSplineShape(),
                            fixtures::ShapeOf({fixtures::RisingLine(20, 10)})};
    for (BezierShape& shape : shapes) {
        Rig view(shape, BoxTile(3, 2, 1)), full(shape, BoxTile(3, 2, 1));
        view.Run(false);
        full.Run(true);
        ASSERT_GT(view.PieceCount(false), 0);
        EXPECT_EQ(view.PieceCount(false), full.PieceCount(true));
        ExpectSameBounds(BoundsOf(PiecePoints(view, false)), BoundsOf(PiecePoints(full, true)), kTol, "bounds");
    }
}

TEST(DeformPass, SmoothClosedPathKeepsEveryVertexOnTheTubeSection) {
    for (bool full : {false, true}) {
        Rig rig(fixtures::ShapeOf({fixtures::Circle(20)}), TubeTile(4, 2, 2));
        rig.settings.Interpolation = 7;
        rig.Run(full);
        ASSERT_EQ(rig.PieceCount(full), 1);
        std::vector<Point3> p = PiecePoints(rig, full)[0];
        // The four-knot circle is within 0.03% of a true circle.
        for (const Point3& v : p) {
            const float y = std::fabs(std::sqrt(v.x * v.x + v.y * v.y) - 20), z = std::fabs(v.z);
            ASSERT_LT(y, 1.01f);
            ASSERT_LT(z, 1 + 1e-4f);
            ASSERT_TRUE(std::fabs(y - 1) < 0.01f || std::fabs(z - 1) < 1e-4f) << v.x << " " << v.y << " " << v.z;
        }
    }
}

TEST(DeformPass, OffsetZLiftsEveryVertexWhateverTheSlope) {
    BezierShape shapes[] = {fixtures::ShapeOf({fixtures::RisingLine(20, 10)}), fixtures::ShapeOf({fixtures::LPolyline(20)})};
    for (BezierShape& shape : shapes)
        for (bool full : {false, true})
            for (int flat : {0, 1}) {
                Rig base(shape, BoxTile(3)), lifted(shape, BoxTile(3));
                base.settings.AlignTypeFlat = lifted.settings.AlignTypeFlat = (BYTE)flat;
                lifted.settings.Offset.z = 3;
                base.Run(full);
                lifted.Run(full);
                auto a = PiecePoints(base, full), b = PiecePoints(lifted, full);
                ASSERT_EQ(a.size(), b.size());
                for (size_t i = 0; i < a.size(); ++i) {
                    ASSERT_EQ(a[i].size(), b[i].size());
                    for (size_t j = 0; j < a[i].size(); ++j) ExpectNear(b[i][j] - a[i][j], Point3(0, 0, 3), 1e-4f);
                }
            }
}

TEST(DeformPass, OpenCurvedEndIsSquareToThePath) {
    Spline3D arc = fixtures::Polyline({Point3(0, 0, 0), Point3(10, 5, 0), Point3(20, 0, 0)}, false, KTYPE_AUTO);
    const Point3 end = arc.GetKnotPoint(2);
    // The run arrives along its last hundredth.
    const Point3 t = Unit(end - arc.InterpBezier3D(1, 0.99f, PARAM_NORMALIZED));
    for (bool full : {false, true}) {
        Rig rig(fixtures::ShapeOf({arc}), BoxTile(3));
        rig.Run(full);
        ASSERT_EQ(rig.PieceCount(full), 1);
        std::vector<Point3> p = PiecePoints(rig, full)[0];
        int past = 0;
        std::vector<Point3> atEnd;
        for (const Point3& v : p) {
            float s = (v - end) % t;
            past += s > 1e-3f;
            if (std::fabs(s) < 1e-3f) atEnd.push_back(v);
        }
        EXPECT_EQ(past, 0);
        qntest::Bounds b = BoundsOf(atEnd);
        EXPECT_NEAR((b.hi - b.lo).Length(), 2 * std::sqrt(2.0f), 1e-2f) << full;
    }
}

TEST(DeformPass, StartAndEndOffsets) {
    // "OffsetStart" 30 on an L whose first run is 20: that run gets nothing;
    // the second is cut by its start plane through its trimmed start 10 into
    // it. Short tiles, so the part before the trimmed start spans many faces.
    for (bool full : {false, true}) {
        Rig rig(fixtures::ShapeOf({fixtures::LPolyline(20)}), BoxTile(2));
        rig.settings.OffsetStart = 30;
        rig.Run(full);
        ASSERT_EQ(rig.PieceCount(full), 1) << full;
        const QN_SegmentDeformer& run = rig.path.GetRecord(0)->Deformers[1];
        ExpectNear(run.StartPoint, Point3(20, 10, 0), 1e-3f);
        std::vector<Point3> p = PiecePoints(rig, full)[0];
        float lowestY = 1e30f;
        for (const Point3& v : p) {
            EXPECT_GE(run.StartPlaneNormal % v - run.StartPlaneOffset, -kTol);
            lowestY = std::min(lowestY, v.y);
        }
        EXPECT_GT(lowestY, 10 - 1 - kTol) << full;
        EXPECT_LT(lowestY, 10 + 1) << full;
    }
    // The same on one open run: everything before X = 30 goes.
    for (bool full : {false, true}) {
        Rig rig(fixtures::ShapeOf({fixtures::OpenLine(100)}), BoxTile(5));
        rig.settings.OffsetStart = 30;
        rig.Run(full);
        ASSERT_EQ(rig.PieceCount(full), 1);
        qntest::Bounds b = BoundsOf(PiecePoints(rig, full));
        EXPECT_NEAR(b.lo.x, 30, kTol) << full;
        EXPECT_NEAR(b.hi.x, 100, kTol) << full;
    }
    // Offsets that together exceed the record: nothing.
    for (bool full : {false, true}) {
        Rig rig(fixtures::ShapeOf({fixtures::OpenLine(15)}), BoxTile(2));
        rig.settings.OffsetStart = 10;
        rig.settings.OffsetEnd = 10;
        rig.Run(full);
        EXPECT_EQ(rig.PieceCount(full), 0);
    }
    // "OffsetEnd" 25 on runs of 10, 10 and 10: the last two are dropped and
    // the first ends 5 into its length.
    for (bool full : {false, true}) {
        Rig rig(fixtures::ShapeOf({fixtures::Polyline({Point3(0, 0, 0), Point3(10, 0, 0), Point3(10, 10, 0), Point3(0, 10, 0)})}),
                BoxTile(2));
        rig.settings.OffsetEnd = 25;
        rig.Run(full);
        ASSERT_EQ(rig.PieceCount(full), 1) << full;
        const QN_SegmentDeformer& run = rig.path.GetRecord(0)->Deformers[0];
        std::vector<Point3> p = PiecePoints(rig, full)[0];
        float highestX = -1e30f;
        for (const Point3& v : p) {
            EXPECT_GE(run.EndPlaneNormal % v - run.EndPlaneOffset, -kTol);
            highestX = std::max(highestX, v.x);
        }
        EXPECT_GT(highestX, 5 - kTol) << full;
        EXPECT_LT(highestX, 6 + kTol) << full;
    }
    // A negative start offset extends the open start; both builds agree.
    qntest::Bounds both[2];
    for (bool full : {false, true}) {
        Rig rig(fixtures::ShapeOf({fixtures::OpenLine(35)}), BoxTile(10));
        rig.settings.OffsetStart = -3;
        rig.Run(full);
        ASSERT_EQ(rig.PieceCount(full), 1);
        both[full] = BoundsOf(PiecePoints(rig, full));
        EXPECT_NEAR(both[full].lo.x, -3, kTol) << full;
        EXPECT_NEAR(both[full].hi.x, 35, kTol) << full;
    }
}

TEST(DeformPass, SameMeshOnAnyNumberOfCores) {
    qnhost::ScopedFaults faults;
    for (bool full : {false, true}) {
        std::vector<std::vector<Point3>> first;
        std::vector<int> faceCounts;
        for (int cores : {1, 2, 4, 16}) {
            qnhost::ForceProcessorCoreCount(cores);
            Rig rig(fixtures::TwoSplineShape(), BoxTile(2, 1, 1));
            rig.settings.Interpolation = 30;  // pieces of more than 200 vertices: inner workers too
            rig.Run(full);
            if (cores == 4) {
                EXPECT_EQ(rig.engine->InnerThreadBudget, 2);  // two records on four cores
            }
            auto pieces = PiecePoints(rig, full);
            ASSERT_EQ(pieces.size(), 6u);  // 2 runs of the L, 4 of the rectangle, in path order
            EXPECT_LT(BoundsOf(pieces[1]).hi.x, 22);
            EXPECT_GT(BoundsOf(pieces[2]).lo.x, 28);
            std::vector<int> faces;
            for (int i = 0; i < (int)pieces.size(); ++i)
                faces.push_back(full ? rig.polyPieces[i].numf : rig.meshPieces[i].numFaces);
            if (first.empty()) {
                first = pieces;
                faceCounts = faces;
                ASSERT_GT(pieces[2].size(), 400u);
                continue;
            }
            EXPECT_EQ(faces, faceCounts) << cores;
            for (size_t i = 0; i < pieces.size(); ++i) {
                ASSERT_EQ(pieces[i].size(), first[i].size());
                EXPECT_TRUE(std::equal(pieces[i].begin(), pieces[i].end(), first[i].begin(),
                                       [](const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }))
                    << cores << " cores, piece " << i;
            }
        }
    }
}

TEST(DeformPass, TilesWithoutLengthGiveNoPiece) {
    Mesh flat = BoxTile(10);
    for (int i = 0; i < flat.numVerts; ++i) flat.verts[i].x = 0;  // a profile in the YZ plane
    struct Case {
        const char* name;
        Mesh source;
        Point3 target;
    } cases[] = {{"Length 0", BoxTile(10), Point3(0, -1, -1)}, {"flat source", flat, Point3(-1, -1, -1)},
                 {"no faces", Mesh(), Point3(-1, -1, -1)}};
    for (Case& c : cases)
        for (bool full : {false, true}) {
            Rig rig(fixtures::ShapeOf({fixtures::OpenLine(35)}), c.source);
            rig.targetSize = c.target;
            rig.Run(full);
            EXPECT_EQ(rig.PieceCount(full), 0) << c.name;
            EXPECT_FALSE(rig.engine->Overflow) << c.name;
        }
}

TEST(DeformPass, OverlapKeepsPartOfEveryTile) {
    struct Case {
        float distance, clippedLength;
    } cases[] = {{-2, 6}, {-12, 10.0f / 30.0f}};
    for (const Case& c : cases)
        for (bool full : {false, true}) {
            Rig rig(fixtures::ShapeOf({fixtures::OpenLine(20)}), BoxTile(10));
            rig.settings.Distance = c.distance;
            rig.Run(full);
            EXPECT_NEAR(rig.engine->Settings.TileLength, c.clippedLength, 1e-4) << c.distance;
            ASSERT_EQ(rig.PieceCount(full), 1) << c.distance;
            qntest::Bounds b = BoundsOf(PiecePoints(rig, full));
            EXPECT_NEAR(b.lo.x, 0, kTol);
            EXPECT_NEAR(b.hi.x, 20, kTol);
        }
}

TEST(DeformPass, FailuresLeaveTheTablesAsTheyWere) {
    // A strip beyond the face cap, and a host bounds query that throws: no piece,
    // no exception, the tables keep what they had.
    {
        Rig rig(fixtures::ShapeOf({fixtures::OpenLine(5000)}), StripTile(4000, 1));
        rig.meshPieces.Append(BoxTile());
        rig.engine = nullptr;
        rig.settings.FullQuality = 0;
        rig.path.Build(0, &rig.shape, rig.settings);
        QNN1_TransformMeshToSpline engine(&rig.source);
        engine.Params.TargetSize = Point3(-1, -1, -1);
        engine.Params.MirrorSign = Point3(1, 1, 1);
        engine.Settings = rig.settings;
        engine.MeshPieces = &rig.meshPieces;
        engine.BuildMorlex(&rig.path, 0);
        EXPECT_TRUE(engine.Overflow);
        EXPECT_EQ(rig.meshPieces.Count(), 1);
    }
    qnhost::ScopedFaults faults;
    for (bool full : {false, true}) {
        Rig rig(fixtures::TwoSplineShape(), BoxTile(2));
        rig.beforeBuild = [] { qnhost::ThrowOnMeshOp(qnhost::MeshOp::BoundingBox, -1); };
        EXPECT_NO_THROW(rig.Run(full));
        qnhost::ResetFaults();
        EXPECT_EQ(rig.PieceCount(full), 0);
    }
}

TEST(DeformPass, OffsetXPhasesTheFullQualityPatternOnly) {
    // The inner caps of box tiles mark where one tile meets the next.
    auto seams = [](const std::vector<Point3>& p) {
        std::set<int> xs;
        for (const Point3& v : p)
            if (std::fabs(v.x - std::round(v.x)) < 1e-3f) xs.insert((int)std::round(v.x));
        return xs;
    };
    for (bool full : {false, true}) {
        Rig rig(fixtures::ShapeOf({fixtures::OpenLine(35)}), BoxTile(10));
        rig.settings.Offset.x = 13;  // 3 modulo the tile length
        rig.Run(full);
        ASSERT_EQ(rig.PieceCount(full), 1);
        std::set<int> xs = seams(PiecePoints(rig, full)[0]);
        const std::set<int> expect = full ? std::set<int>{0, 7, 17, 27, 35} : std::set<int>{0, 10, 20, 30, 35};
        EXPECT_EQ(xs, expect) << full;
    }
}

TEST(DeformPass, PivotAlignmentMovesTheProfileAcrossThePath) {
    struct Case {
        int pivot;
        float ylo, zlo;
    } cases[] = {{4, -1, -0.5f}, {0, -2, 0}, {8, 0, -1}};
    for (const Case& c : cases)
        for (bool full : {false, true}) {
            Rig rig(fixtures::ShapeOf({fixtures::OpenLine(20)}), BoxTile(5, 2, 1));
            rig.settings.PivotAlign = c.pivot;
            rig.Run(full);
            qntest::Bounds b = BoundsOf(PiecePoints(rig, full));
            EXPECT_NEAR(b.lo.y, c.ylo, 1e-4) << c.pivot;
            EXPECT_NEAR(b.hi.y, c.ylo + 2, 1e-4) << c.pivot;
            EXPECT_NEAR(b.lo.z, c.zlo, 1e-4) << c.pivot;
            EXPECT_NEAR(b.hi.z, c.zlo + 1, 1e-4) << c.pivot;
        }
}

TEST(DeformPass, BrokenInputEndsWithoutCrashOrHang) {
    Mesh nanTile = BoxTile(4);
    nanTile.verts[3].y = NAN;
    Mesh hugeTile = BoxTile(4);
    hugeTile.verts[5].x = 1e30f;
    BezierShape shapes[] = {fixtures::ShapeOf({fixtures::CoincidentKnots()}), fixtures::ShapeOf({fixtures::SingleKnot()}),
                            fixtures::ShapeOf({fixtures::EmptySpline()}), BezierShape(),
                            fixtures::ShapeOf({fixtures::Polyline({Point3(0, 0, 0), Point3(NAN, 1, 0), Point3(5, 5, 0)})})};
    for (BezierShape& shape : shapes)
        for (const Mesh* tile : {&nanTile, &hugeTile})
            for (bool full : {false, true}) {
                Rig rig(shape, *tile);
                rig.settings.OffsetStart = 2;
                rig.Run(full);
                EXPECT_LE(rig.PieceCount(full), 4);
            }
}

TEST(DeformPass, NegativeOffsetsOnAClosedPathChangeNothing) {
    // From model version 16 a closed path ignores its start and end offsets:
    // both builds give the surface they give without offsets, and the
    // closing corner is mitred like every other (no piece reaches past it).
    const Polyline rect{{Point3(0, 0, 0), Point3(40, 0, 0), Point3(40, 20, 0), Point3(0, 20, 0)}, true};
    const std::pair<float, float> offsets[] = {{-3, 0}, {0, -4}, {-2.5f, -6}};
    for (bool full : {false, true}) {
        Rig plain(rect.Shape(), TubeTile(7, 2, 2));
        plain.Run(full);
        double plainArea = 0;
        for (int i = 0; i < plain.PieceCount(full); ++i)
            plainArea += full ? Area(plain.polyPieces[i]) : Area(plain.meshPieces[i]);
        for (const auto& [os, oe] : offsets) {
            const std::string what = std::string(full ? "full" : "viewport") + " offsets " + std::to_string(os) + " " +
                                     std::to_string(oe);
            Rig rig(rect.Shape(), TubeTile(7, 2, 2));
            rig.settings.OffsetStart = os;
            rig.settings.OffsetEnd = oe;
            rig.Run(full);
            CheckPolylineResult(rect, rig, full, 1, 1, what);
            double area = 0;
            for (int i = 0; i < rig.PieceCount(full); ++i)
                area += full ? Area(rig.polyPieces[i]) : Area(rig.meshPieces[i]);
            EXPECT_NEAR(area, plainArea, 1e-3 * plainArea) << what;
            ExpectSameBounds(BoundsOf(PiecePoints(rig, full)), BoundsOf(PiecePoints(plain, full)), kTol, what);
        }
    }
}
