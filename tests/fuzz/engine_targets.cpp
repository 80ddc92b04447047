// The two engines under settings and paths made from fuzz input: the path
// layout of 1 to 3 splines, every row setting the engines read, 1 to 8
// cores; the clone engine through its planner and executor as a row build
// runs them, or through one distribution at a time. What they make must name only vertices it has and, from ordinary
// input, hold no NaN.
#include <algorithm>
#include <cmath>
#include <memory>

#include "clone/clone_mesh_to_spline.h"
#include "deform/spline_path.h"
#include "deform/transform_mesh_to_spline.h"
#include "fuzz_support.h"
#include "host_faults.h"

namespace qnfuzz {

namespace {

// Every setting of a row that the path layout or an engine reads.
QN_RowSettings MakeSettings(FuzzInput& in) {
    QN_RowSettings s;
    s.PivotAlign = in.Int(-1, 9);
    s.Offset = Point3(in.Float(), in.Float(), in.Float());
    s.Interpolation = in.Int(0, 8) == 0 ? in.Int(0, 120) : in.Int(0, 4);
    s.UseLocalRotation = in.Int(0, 1);
    s.AlignTypeFlat = (BYTE)in.Int(0, 1);
    s.Weld = in.Int(0, 1);
    s.OffsetStart = in.Float();
    s.OffsetEnd = in.Float();
    s.OffsetStartCorner = in.Float();
    s.OffsetEndCorner = in.Float();
    s.RepeatX = in.Int(0, 6) == 0 ? in.Int(-5, 20000) : in.Int(0, 12);
    s.Distribution = in.Int(-1, 4);
    s.DistributionType = in.Int(-1, 3);
    s.CutType = in.Int(-1, 3);
    s.CutTypeCorner = in.Int(-1, 3);
    s.Filling = in.Int(-1, 3);
    s.UseGeometryLinkPivot = in.Int(0, 1);
    s.CornerType = in.Int(-1, 3);
    s.Distance = in.Float();
    s.WeldTreshold = in.Float();
    s.TileGap = in.Float();
    s.AdaptiveInterpolation = in.Int(0, 1);
    s.Preview = in.Int(0, 1);
    s.FittedTiles = (BYTE)in.Int(0, 1);
    s.FullQuality = (BYTE)in.Int(0, 1);
    s.MakeKnotGaps = (BYTE)in.Int(0, 1);
    s.ProcessSplinesSeparately = in.Int(0, 1);
    s.DistanceFromeCenter = in.Int(0, 1);
    s.ModelVersion = in.Int(0, 3) == 0 ? in.Int(-1, 20) : 18;
    s.PathScale = in.Bool() ? 1.0f : in.Float();
    return s;
}

qnTransformParams MakeFit(FuzzInput& in) {
    qnTransformParams p;
    p.TargetSize = Point3(in.Bool() ? -1.0f : in.Float(), in.Bool() ? -1.0f : in.Float(), in.Bool() ? -1.0f : in.Float());
    p.Rotation = Point3(in.Float(), in.Float(), in.Float());
    p.MirrorSign = Point3(in.Bool() ? -1.0f : 1.0f, in.Bool() ? -1.0f : 1.0f, in.Bool() ? -1.0f : 1.0f);
    p.UseLocalRotation = in.Int(0, 1);
    return p;
}

// The input's core count for the host's processor query, restored after.
struct ForcedCores {
    explicit ForcedCores(FuzzInput& in) { qnhost::ForceProcessorCoreCount(in.Int(1, 8)); }
    ~ForcedCores() { qnhost::ForceProcessorCoreCount(0); }
};

}  // namespace

namespace {

// The strip repeats the fitted tile along the longest run of the path, up to
// the engine's caps (10,000 copies, 10 million faces), and every run's piece
// starts as a copy of it: the work grows with the runs times the strip's
// size. So that every input stays within the fuzzer's time bound, a fit
// whose tile the path would repeat more often than this (fewer times at full
// quality, when the tile is sliced or when the path has many knots) gets a
// target size that brings the count down; huge and non-finite sizes still
// reach the engine.
constexpr double kMaxTiles = 2000, kMaxFullQualityTiles = 600;
constexpr double kLongestPath = 1e30;

double PathLength(BezierShape& shape) {
    double length = 0;
    for (int s = 0; s < shape.splineCount; ++s) length += shape.GetSpline(s)->SplineLength();
    return length;
}

void BoundTileCount(BezierShape& shape, const Point3& box, const QN_RowSettings& settings, qnTransformParams& fit) {
    const double pathLength = PathLength(shape);
    int knots = 0;
    for (int s = 0; s < shape.splineCount; ++s) knots += shape.GetSpline(s)->KnotCount();
    if (std::isnan(pathLength)) return;
    // The shortest side the tile can have along the path, whatever the fit's rotation.
    double tile = 1e300;
    for (int a = 0; a < 3; ++a) {
        const float side = fit.TargetSize[a] >= 0.0f ? std::fmax(fit.TargetSize[a], 0.01f) : std::fabs(box[a]);
        tile = std::fmin(tile, (double)side);
    }
    double limit = settings.FullQuality ? kMaxFullQualityTiles : kMaxTiles;
    limit /= (1.0 + std::clamp(settings.Interpolation, 0, 100)) * std::fmax(1.0, knots / 3.0);
    limit = std::fmax(2.0, limit);
    if (!(pathLength > limit * tile)) return;
    const float side = (float)(pathLength / limit);  // infinite for an infinite path
    fit.TargetSize = Point3(side, side, side);
}

}  // namespace

int FuzzDeformEngine(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    ForcedCores cores(in);
    BezierShape shape = MakeShape(in);
    Point3 box;
    Mesh source = MakeSource(in, &box);
    QN_RowSettings settings = MakeSettings(in);
    qnTransformParams fit = MakeFit(in);
    const bool ordinary = in.OrdinaryOnly();
    // Huge and non-finite input can make the strip as long as the engine's
    // caps allow, whatever the bound below guesses: such input is built at
    // viewport quality, whose strip is cheap to repeat (a full-quality strip
    // at its caps takes tens of seconds under the sanitizers).
    if (!in.OrdinaryOnly()) settings.FullQuality = 0;
    // A path so long that no fitted tile length is a number (it overflows,
    // or the path's length does) gives every run a piece of the whole strip
    // at the engine's cap: runs times 10,000 tiles, 13 million faces and over
    // 30 s under the sanitizers for 26 runs. Such paths are not run until the
    // engine bounds its output by the path rather than by each run.
    if (PathLength(shape) > kLongestPath) return 0;
    BoundTileCount(shape, box, settings, fit);

    QN_SplinePath path;
    path.Build(0, &shape, settings);
    Tab<Mesh> meshPieces;
    Tab<MNMesh> polyPieces;
    auto engine = std::make_unique<QNN1_TransformMeshToSpline>(&source);
    engine->Params = fit;
    engine->Settings = settings;
    engine->Settings.SourceFitted = 0;
    engine->PolyPieces = &polyPieces;
    engine->MeshPieces = &meshPieces;
    engine->BuildMorlex(&path, 0);

    for (int i = 0; i < meshPieces.Count(); ++i) CheckMesh(meshPieces[i], ordinary);
    for (int i = 0; i < polyPieces.Count(); ++i) CheckMesh(polyPieces[i], ordinary);
    return 0;
}

int FuzzCloneEngine(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    ForcedCores cores(in);
    BezierShape shape = MakeShape(in);
    Mesh source = MakeSource(in);
    QN_RowSettings settings = MakeSettings(in);
    qnTransformParams fit = MakeFit(in);
    settings.FittedLength = in.Float();
    const float shift = in.Float();
    // 0: the planner and the executor as a row build runs them; 1 to 3: the
    // range cut into segments and one distribution, then the executor.
    const int plan = in.Int(0, 3);
    const bool ordinary = in.OrdinaryOnly();

    QN_SplinePath path;
    path.Build(0, &shape, settings);
    Tab<Mesh> pieces;
    QN_CloneMeshToSpline engine(&source);
    engine.OutputPieces = &pieces;
    engine.Params = fit;
    engine.Settings = settings;
    if (plan == 0) {
        engine.Transform();
        engine.Build(&path, settings.RepeatX);
    } else {
        engine.CurrentShape = &shape;
        engine.InputShape = &shape;
        engine.PathObject = &path;
        engine.PreparedMesh = source;
        engine.ComputePathRange();
        engine.BuildSegments(shift);
        if (plan == 1) engine.DistributeByCount();
        else if (plan == 2) engine.DistributeBySpacing();
        else engine.DistributeOverPathRecords();
        engine.CloneAll();
    }

    // Every planning pass (one per spline at most) is bounded.
    QN_FUZZ_CHECK(engine.Placements.Count() <= (shape.splineCount + 1) * kMaxClonesPerPass);
    QN_FUZZ_CHECK(pieces.Count() <= engine.Placements.Count());
    if (ordinary)
        for (const QN_Knot& k : engine.Placements) QN_FUZZ_CHECK(std::isfinite(k.PathPos));
    for (int i = 0; i < pieces.Count(); ++i) CheckMesh(pieces[i], ordinary);
    return 0;
}

}  // namespace qnfuzz
