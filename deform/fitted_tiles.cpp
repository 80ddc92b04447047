// The fitted-tile pass of the deform engine: for every run of the path a
// row of whole tiles, each stretched so that the row fills the run's
// trimmed length exactly, bent onto the run whole (no range trim, no corner
// cut). Runs on the calling thread, record after record, run after run.
#include "deform/fitted_tiles.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "build/source_alignment.h"
#include "build/source_preparation.h"
#include "deform/path_record.h"
#include "deform/segment_deformer.h"
#include "deform/spline_path.h"
#include "deform/tile_repeat.h"
#include "deform/transform_mesh_to_spline.h"
#include "deform/vertex_transform.h"
#include "spline3d.h"

namespace {
// A tile shorter than this along the path has no length to repeat.
constexpr float kMinFittedTileLength = 1e-6f;
// A run shorter than this share of the tile (plus the gap) gets no tile;
// neither does a stretched tile shorter than it.
constexpr double kMinTileShare = 0.1;
// The largest polygon the merge after a seam weld makes.
constexpr int kMaxFittedSeamMergeDegree = 64;

// The tile row of one run: n copies of the refitted tile, copy i at
// "OffsetStartCorner" + i x (tile length + TileGap). The step is the
// stretched length, not the tile's extent, so that the geometry of linked
// rows reaching past the tile does not spread the row.
void RepeatFittedTile(QNN1_TransformMeshToSpline& e, int copies, float tileLength) {
    const long long faces = (long long)e.Tile.numFaces * (long long)copies;
    if (faces > kMaxStripFaces) {
        e.NeededFaces = faces;
        e.Overflow = 1;
        return;
    }
    const float step = tileLength + e.Settings.TileGap;
    const float start = e.Settings.OffsetStartCorner;
    e.TileStep = step;
    if (!e.Settings.FullQuality) {
        if (!RepeatMeshThreaded(&e.Tile, &e.TileCopy, step, start, copies)) e.Overflow = 1;
        return;
    }
    if (!RepeatMeshCopies(&e.Tile, &e.TileCopy, step, start, copies, false)) {
        e.Overflow = 1;
        return;
    }
    e.Strip.SetFromTri(e.Tile);
    CleanPolyMesh(e.Strip);
    if (e.Settings.Weld) {
        WeldTileSeams(&e.Strip, start, step, e.Settings.WeldTreshold);
        CleanPolyMesh(e.Strip, kMaxFittedSeamMergeDegree);
    }
}

void LiftPiece(Point3* verts, size_t count, float dz) {
    for (size_t i = 0; i < count; ++i) verts[i].z += dz;
}
}  // namespace

int FittedTileCount(float length, float x, float g, int forced, float& tileLength) {
    tileLength = 0;
    if (!(x > kMinFittedTileLength) || !std::isfinite(x) || !std::isfinite(g) || !std::isfinite(length) ||
        !(length > 0))
        return 0;
    double n = 0;
    const double X = x, G = g, L = length;
    if (forced > 0) {
        n = forced;
    } else {
        if (L < X * kMinTileShare + G || !(X + G > 0)) return 0;
        n = std::max(std::floor(L / (X + G) + 0.5), 1.0);
    }
    // Limited before the tiles are stretched, so that the row still fills
    // the run end to end.
    n = std::min(n, (double)kMaxTileCopies);
    if (forced <= 0 && L / n - G < X * kMinTileShare) n -= 1;
    if (n <= 0) return 0;
    const double t = L / n - G;
    // A run no longer than the gaps leaves no room for a tile.
    if (!(t > kMinFittedTileLength)) return 0;
    tileLength = (float)t;
    return (int)n;
}

void TransformSourcePieces(Mesh& tile, const qnTransformParams& params, const QN_RowSettings& settings) {
    if (!settings.ParamBlock || !settings.Rows) return;
    Tab<int> children;
    CollectLinkedChildren(settings.ParamBlock, settings.RowIndex, settings.Time, children);
    if (children.Count() == 0) return;
    ApplyRotationScale(&tile, params, -1.0f);
    AssembleLinkedGeometry(tile, params, settings.ParamBlock, settings.RowIndex, settings.Time,
                           settings.FullQuality != 0, Point3(0.0f, 0.0f, 0.0f), settings.Rows, children, 0);
}

void QNN1_TransformMeshToSpline::BuildMorlexFitted(QN_SplinePath* path, int /*repeatCount*/) {
    if (!path) return;
    Overflow = 0;
    NeededFaces = 0;
    std::vector<QN_RecordPass> passes;
    try {
        if (!Settings.SourceFitted) {
            StartAtZeroX = true;
            Transform();
        }
        const Point3 size = GetSize();
        Settings.TileWidth = size.y;
        Settings.TileLength = size.x;
        if (WorkMesh.numFaces == 0 || !(size.x > kMinFittedTileLength) || !std::isfinite(size.x) ||
            !std::isfinite(size.y) || !std::isfinite(size.z)) {
            WorkMesh.FreeAll();
            return;
        }
        SourceCopy = WorkMesh;
        PrepareParams(path);
        WorkMesh.FreeAll();
    } catch (...) {
        WorkMesh.FreeAll();
        SourceCopy.FreeAll();
        return;
    }

    const int records = path->GetRecordCount();
    passes.resize((size_t)std::max(records, 0));
    for (int r = 0; r < records && !Overflow; ++r) {
        QN_RecordPass& pass = passes[(size_t)r];
        try {
            ProcessRecordFitted(path->GetRecord(r), pass);
        } catch (...) {
            // The record is dropped whole; the others are still built.
            pass.Failed = true;
        }
    }
    SourceCopy.FreeAll();
    // The face limit is decided run by run; a row with a run over it gets
    // no new piece at all, so that no run's pieces stand in for a row that
    // reports the limit.
    if (Overflow) return;
    AppendPieces(passes);
}

void QNN1_TransformMeshToSpline::ProcessRecordFitted(QN_PathRecord* record, QN_RecordPass& pass) {
    if (!record) return;
    const int n = (int)record->Deformers.size();
    const float os = Settings.OffsetStart, oe = Settings.OffsetEnd;
    if (n == 0 || os + oe > record->GetTotalLength()) return;

    float rs = os;
    bool startActive = os != 0;
    pass.SegmentCount = n;
    if (oe != 0) {
        // Runs the end offset covers whole are dropped.
        pass.SegmentCount = 0;
        for (int i = n - 1; i >= 0; --i)
            if (record->Deformers[(size_t)i].TrimmedLength > 0) {
                pass.SegmentCount = i + 1;
                break;
            }
    }
    const int forced = Settings.ModelVersion > 0 || Settings.GivenKnots ? 1 : 0;
    record->Finalize(true);

    // The engine keeps its own settings for every run: the runs' copies do
    // not carry the tile's measured size.
    for (int i = 0; i < pass.SegmentCount && !Overflow; ++i) {
        QN_SegmentDeformer* run = &record->Deformers[(size_t)i];
        if (run->Skip) continue;
        if (rs <= run->RunLength || !startActive) {
            BuildFittedTileRow(run->TrimmedLength, run->StartTrim, forced);
            ProcessSegmentFitted(run, 0.0f, 0.0f, pass);
            rs = 0;
            startActive = false;
        } else {
            rs -= run->RunLength;
        }
    }
}

int QNN1_TransformMeshToSpline::BuildFittedTileRow(float length, float /*startShift*/, int forced) {
    const Point3 size = GetSize();
    Tile = SourceCopy;
    SliceTile();
    float t = 0;
    const int n = FittedTileCount(length, size.x, Settings.TileGap, forced, t);
    FittedTileLength = t;
    if (n == 0 || Tile.numFaces == 0) {
        ReleaseStrip();
        return 0;
    }
    // The tile is refitted also when it keeps its length: it is centred
    // across the path and gets the linked rows' geometry either way.
    CenterMesh(&Tile, false, 0.0f);
    {
        QN_TransformMesh fit(&Tile);
        fit.Params.TargetSize = Point3(t, Settings.TileWidth, size.z);
        fit.Params.MirrorSign = Point3(1.0f, 1.0f, 1.0f);
        fit.StartAtZeroX = true;
        fit.Transform();
        Tile = std::move(fit.WorkMesh);
    }
    TransformSourcePieces(Tile, Params, Settings);
    RepeatFittedTile(*this, n, t);
    return Overflow ? 0 : n;
}

void QNN1_TransformMeshToSpline::ProcessSegmentFitted(QN_SegmentDeformer* run, float, float, QN_RecordPass& pass) {
    if (!run || !run->Spline || run->Spline->KnotCount() <= 1 || Overflow) return;
    const float dz = Settings.Offset.z;
    if (!Settings.FullQuality) {
        if (Tile.numFaces == 0) return;
        Mesh piece(Tile);
        if (!TransformMeshVertsThreaded(*run, piece, AlignOffset, 1))
            throw std::runtime_error("a vertex worker failed");
        if (dz != 0) LiftPiece(piece.verts, (size_t)piece.numVerts, dz);
        piece.InvalidateGeomCache();
        pass.MeshPieces.push_back(std::move(piece));
    } else {
        if (Strip.numf == 0) return;
        MNMesh piece(Strip);
        if (!TransformPolyVertsThreaded(*run, piece, AlignOffset, std::max(CoreCount, 1)))
            throw std::runtime_error("a vertex worker failed");
        if (dz != 0)
            for (MNVert& v : piece.VertArray()) v.p.z += dz;
        piece.InvalidateGeomCache();
        pass.PolyPieces.push_back(std::move(piece));
    }
}
