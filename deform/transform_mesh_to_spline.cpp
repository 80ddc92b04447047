// The deform pass: fit and prepare the tile, build the strip, then bend one
// piece of it onto every run of every path record on worker threads.
#include "deform/transform_mesh_to_spline.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <stdexcept>

#include "build/core_count.h"
#include "deform/path_record.h"
#include "deform/segment_deformer.h"
#include "deform/spline_path.h"
#include "deform/tile_repeat.h"
#include "deform/vertex_transform.h"
#include "deform/worker_threads.h"
#include "spline3d.h"

// Turns one fitted tile into bent pieces for the row's piece tables. BuildMorlex runs on the
// calling thread: it settles the offsets, fits and centres WorkMesh, and has BuildTile make the
// strip. From then on the workers treat the strip and the settings as shared, read-only input.
// ProcessRecord spreads the start and end offsets over a record's runs, ProcessRuns shares those
// runs among threads, and ProcessSegment copies, bends, cuts and lifts one piece. Results collect
// in one QN_RecordPass per record, and AppendPieces moves them out after the workers have ended.
std::mutex qnEngineMutex;

namespace {
// A tile shorter than this along the path has no length to repeat.
constexpr float kMinTileLength = 1e-6f;
// What overlap clipping leaves of each tile at least: a thirtieth of it.
constexpr float kMinClippedShare = 1.0f / 30.0f;

void LiftPiece(Point3* verts, size_t count, float dz) {
    for (size_t i = 0; i < count; ++i) verts[i].z += dz;
}
}  // namespace

QNN1_TransformMeshToSpline::QNN1_TransformMeshToSpline(Mesh* source) : QN_TransformMesh(source) {}

QNN1_TransformMeshToSpline::~QNN1_TransformMeshToSpline() = default;

// WorkMesh is not released here, so the exits of BuildMorlex that follow fitting free it
// separately.
void QNN1_TransformMeshToSpline::ReleaseStrip() {
    Tile.FreeAll();
    TileCopy.FreeAll();
    Strip.ClearAndFree();
}

// Answers false when no usable tile is left, and BuildMorlex then makes no pieces. PrepareParams
// and BuildTile rely on the TileWidth and TileLength set here, so this runs before both.
bool QNN1_TransformMeshToSpline::PrepareTile() {
    Point3 size = GetSize();
    Settings.TileWidth = size.y;
    Settings.TileLength = size.x;
    // The comparison is negated so that a NaN length fails it too.
    if (WorkMesh.numFaces == 0 || !(size.x > kMinTileLength) || !std::isfinite(size.x) || !std::isfinite(size.y) ||
        !std::isfinite(size.z))
        return false;
    if (Settings.Distance < 0) {
        // Tiles overlap: |Distance| is cut off each end. The cut is limited
        // so that a thirtieth of the tile always remains.
        const float X = size.x;
        // With X = 30 one unit must remain, so each end may lose at most 14.5; a Distance of -20
        // becomes -14.5.
        const float maxCut = (X - X * kMinClippedShare) / 2.0f;
        if (-Settings.Distance > maxCut) Settings.Distance = -maxCut;
        ClipMeshOverlap(&WorkMesh, Settings.Distance);
        // The overlap is now part of the geometry. Left at -5, Distance would be subtracted again
        // when BuildTile divides the run length by TileLength + Distance, giving too many copies.
        Settings.Distance = 0;
        Settings.TileGap = 0;
        UpdateBounds();
        size = GetSize();
        Settings.TileWidth = size.y;
        Settings.TileLength = size.x;
        if (WorkMesh.numFaces == 0 || !(size.x > kMinTileLength)) return false;
    }
    return true;
}

// Turns the path's anchor into the offset added to each vertex. Y and Z come from the anchor,
// while X is replaced by the phase of the tile pattern.
void QNN1_TransformMeshToSpline::PrepareParams(QN_SplinePath* path) {
    AlignOffset = path ? path->AlignAnchor : Point3();
    const float len = Settings.TileLength;
    // Reduces the X offset to a phase within one tile. For a tile of length 10, an offset of 23
    // gives 3, and -3 gives 7 because fmod keeps the sign. An infinite offset makes fmod return
    // NaN, which becomes 0.
    float x = len > 0 ? std::fmod(Settings.Offset.x, len) : 0.0f;
    if (!std::isfinite(x)) x = 0;
    if (x < 0) x += len;
    AlignOffset.x = x;
    // The anchor counts in half tile sizes: with a width of 8, an anchor of 1 moves the centred
    // tile by 4, which brings its edge to Y = 0.
    AlignOffset.y *= Settings.TileWidth / 2.0f;
    AlignOffset.z *= GetSize().z / 2.0f;
}

void QNN1_TransformMeshToSpline::BuildMorlex(QN_SplinePath* path, int repeatCount) {
    if (!path) return;
    CoreCount = std::max(GetProcessorCoreCount(), 1);
    const int records = path->GetRecordCount();
    if (Settings.ModelVersion > 15 && records > 0) {
        // The first record alone decides about the start offset and the last alone about the end
        // offset, yet the outcome applies to every record of the path.
        if (path->GetRecord(0)->SplineClosed) Settings.OffsetStart = 0;
        if (path->GetRecord(records - 1)->SplineClosed) Settings.OffsetEnd = 0;
        // The runs measure and link their corners with the offsets of their
        // own settings: they must ignore what the pass ignores, or a
        // negative offset would move a closed path's cut planes.
        for (int r = 0; r < records; ++r) {
            QN_PathRecord* rec = path->GetRecord(r);
            rec->Settings.OffsetStart = Settings.OffsetStart;
            rec->Settings.OffsetEnd = Settings.OffsetEnd;
            for (QN_SegmentDeformer& d : rec->Deformers) {
                d.Settings.OffsetStart = Settings.OffsetStart;
                d.Settings.OffsetEnd = Settings.OffsetEnd;
            }
        }
    }
    // The fitted-tile variant is a pass of its own.
    if (Settings.FittedTiles) {
        BuildMorlexFitted(path, repeatCount);
        ReleaseStrip();
        return;
    }
    try {
        if (!Settings.SourceFitted) {
            StartAtZeroX = true;
            Transform();
        }
        if (!PrepareTile()) {
            WorkMesh.FreeAll();
            ReleaseStrip();
            return;
        }
        // PrepareParams needs the measured tile size. CenterMesh then puts the lowest X at 0,
        // where the strip and its phase are counted from.
        PrepareParams(path);
        CenterMesh(&WorkMesh, false, 0.0f);

        // The phase is trimmed off the strip later, so it is added to the length here. With a
        // longest run of 100, a tile of 10, no gap and a phase of 7, BuildTile lays floor(107 /
        // 10) + 1 = 11 copies; 110 less 7 still covers the run.
        const float length = path->GetMaxLength(Settings.TileWidth) + AlignOffset.x + std::max(0.0f, Settings.OffsetStart);
        // The strip builders set this flag but do not clear it, so it must be reset before
        // BuildTile.
        Overflow = 0;
        BuildTile(length);
        WorkMesh.FreeAll();
        if (Overflow) {
            ReleaseStrip();
            return;
        }
        if (AlignOffset.x > 0) {
            TrimTileEnds(&Strip, AlignOffset.x, true);
            CenterMesh(&Tile, false, 0.0f);
            // The phase is used up. Left in AlignOffset, it would be added to the vertices again
            // before the bend.
            AlignOffset.x = 0;
        }
        StripLowestX = 1e30f;
        for (int i = 0; i < Tile.numVerts; ++i) StripLowestX = std::min(StripLowestX, Tile.verts[i].x);
        // Without vertices the 1e30 start value would survive and be taken for a real position.
        if (Tile.numVerts == 0) StripLowestX = 0;
    } catch (...) {
        // The strip could not be made: no piece for this row.
        WorkMesh.FreeAll();
        ReleaseStrip();
        return;
    }

    // Sized before any worker starts and not resized afterwards, so each worker's reference to its
    // slot stays valid.
    std::vector<QN_RecordPass> passes((size_t)std::max(records, 0));
    const int w = std::min(records, CoreCount);
    if (w < 2) {
        InnerThreadBudget = CoreCount;
        qnParam_for_morlex_thread all{this, path, 0, records, &passes};
        MorlexThreadProc(&all);
    } else {
        // With 3 records on 8 cores, three outer workers get 2 inner threads each; with 10 records
        // on 4 cores, each gets 1.
        InnerThreadBudget = std::max(CoreCount / w, 1);
        std::vector<qnParam_for_morlex_thread> work((size_t)w);
        for (int i = 0; i < w; ++i) {
            qnParam_for_morlex_thread& p = work[(size_t)i];
            p.Engine = this;
            p.Path = path;
            p.Passes = &passes;
            SplitRange(records, w, i, p.FirstRecord, p.EndRecord);
        }
        RunWorkerThreads(work, MorlexThreadProc);
    }
    AppendPieces(passes);
    ReleaseStrip();
}

void QNN1_TransformMeshToSpline::AppendPieces(std::vector<QN_RecordPass>& passes) {
    // The workers of this pass have ended by now; the lock is global, so it makes passes of
    // different engines take turns at the tables.
    std::lock_guard<std::mutex> lock(qnEngineMutex);
    for (QN_RecordPass& pass : passes) {
        if (pass.Failed) continue;
        if (PolyPieces)
            for (MNMesh& m : pass.PolyPieces) PolyPieces->Append(std::move(m));
        if (MeshPieces)
            for (Mesh& m : pass.MeshPieces) MeshPieces->Append(std::move(m));
        pass.PolyPieces.clear();
        pass.MeshPieces.clear();
    }
}

void MorlexThreadProc(qnParam_for_morlex_thread* param) {
    for (int r = param->FirstRecord; r < param->EndRecord; ++r) {
        // The same index picks the record and its pass, so workers with separate ranges do not
        // share a slot.
        QN_RecordPass& pass = (*param->Passes)[(size_t)r];
        try {
            param->Engine->ProcessRecord(param->Path->GetRecord(r), pass);
        } catch (...) {
            // The record is abandoned whole; the others are still built.
            pass.Failed = true;
            pass.MeshPieces.clear();
            pass.PolyPieces.clear();
        }
    }
}

void QNN1_TransformMeshToSpline::ProcessRecord(QN_PathRecord* record, QN_RecordPass& pass) {
    if (!record) return;
    const int n = (int)record->Deformers.size();
    const float os = Settings.OffsetStart, oe = Settings.OffsetEnd;
    // Offsets that together exceed the record leave nothing to build; this is an empty result, not
    // a failure.
    if (n == 0 || os + oe > record->GetTotalLength()) return;

    pass.StartCutActive = os != 0;
    pass.EndCutActive = false;
    float rs = os, re = oe;
    pass.SegmentCount = n;
    // Walks back from the end, dropping runs that the end offset swallows whole. For runs of 10,
    // 20 and 5 with an offset of 8, the last run goes, SegmentCount becomes 2 and re is 3, to be
    // taken from the second run.
    if (re != 0) {
        for (int i = n - 1; i >= 0; --i) {
            const float len = record->Deformers[(size_t)i].RunLength;
            if (re < len) {
                pass.SegmentCount = i + 1;
                break;
            }
            re -= len;
            pass.SegmentCount -= 1;
        }
    }
    record->Finalize(false);

    // The runs to build and what each carries, in order; then their pieces.
    std::vector<QN_RunJob> jobs;
    for (int i = 0; i < pass.SegmentCount; ++i) {
        QN_SegmentDeformer* run = &record->Deformers[(size_t)i];
        // Skips runs shorter than what remains of the start offset. For runs of 10 and 20 with an
        // offset of 12, the first is skipped and the second becomes the job with StartCutActive
        // set. A positive remainder is passed on as 0; only a negative one reaches GetSegmentRange
        // and moves the piece's start back.
        if (rs <= run->RunLength || !pass.StartCutActive) {
            if (rs > 0) rs = 0;
            pass.EndCutActive = i == pass.SegmentCount - 1 && oe != 0;
            jobs.push_back({run, rs, re, pass.StartCutActive, pass.EndCutActive});
            rs = 0;
            pass.StartCutActive = false;
        } else {
            rs -= run->RunLength;
        }
    }
    pass.StartCutActive = false;
    pass.EndCutActive = false;
    ProcessRuns(jobs, pass);
}

void QNN1_TransformMeshToSpline::ProcessRuns(const std::vector<QN_RunJob>& jobs, QN_RecordPass& pass) {
    // The record's share of the cores goes to whole runs first and what is
    // left over to each run's inner workers. A run's piece does not depend
    // on which worker builds it or how many inner workers it gets.
    const int n = (int)jobs.size();
    const int budget = std::max(InnerThreadBudget, 1);
    // Three runs with a budget of 8 get three workers with 2 inner threads each. The lower bound
    // of 1 keeps the division below valid when there are no jobs.
    const int runWorkers = std::max(std::min(n, budget), 1);
    std::vector<QN_RecordPass> built((size_t)n);
    for (int j = 0; j < n; ++j) {
        QN_RecordPass& b = built[(size_t)j];
        b.StartCutActive = jobs[(size_t)j].StartCutActive;
        b.EndCutActive = jobs[(size_t)j].EndCutActive;
        b.SegmentCount = pass.SegmentCount;
        b.Workers = std::max(budget / runWorkers, 1);
    }
    // Runs of one record share its spline, and a spline is evaluated by one
    // thread at a time: each run built on a worker maps with its own copy.
    std::vector<QN_SegmentDeformer> own;
    if (runWorkers >= 2) {
        try {
            own.reserve((size_t)n);
            for (const QN_RunJob& job : jobs) own.push_back(QN_SegmentDeformer::CloneForThread(*job.Run));
        } catch (const std::bad_alloc&) {
            // Too little memory for the copies is not an error: the runs are then built one after
            // another on this thread with the original deformers.
            own.clear();
        }
    }
    const bool threaded = runWorkers >= 2 && own.size() == (size_t)n;
    auto build = [&](int j) {
        QN_RecordPass& b = built[(size_t)j];
        QN_SegmentDeformer* run = threaded ? &own[(size_t)j] : jobs[(size_t)j].Run;
        try {
            ProcessSegment(run, jobs[(size_t)j].StartOffset, jobs[(size_t)j].EndOffset, b);
        } catch (...) {
            // The failure is only noted here, so the remaining runs still finish; the check after
            // the loop then abandons the record.
            b.Failed = true;
        }
    };
    if (!threaded) {
        for (int j = 0; j < n; ++j) build(j);
    } else {
        std::atomic<int> next{0};
        // Only the number of entries matters, one per thread. The shared counter hands out each
        // run once, so a worker that finishes early takes the next one.
        std::vector<int> workers((size_t)runWorkers);
        RunWorkerThreads(workers, [&](int*) {
            for (int j = next.fetch_add(1); j < n; j = next.fetch_add(1)) build(j);
        });
    }
    for (QN_RecordPass& b : built)
        if (b.Failed) throw std::runtime_error("a run of the record failed");
    for (QN_RecordPass& b : built) {
        for (Mesh& m : b.MeshPieces) pass.MeshPieces.push_back(std::move(m));
        for (MNMesh& m : b.PolyPieces) pass.PolyPieces.push_back(std::move(m));
    }
}

// With a start extension of 2, an end extension of 3 and a run of 50, start is -2 and end is 55,
// the sum of all three. An active end cut of 5 lowers end to 50.
void QNN1_TransformMeshToSpline::GetSegmentRange(const QN_SegmentDeformer* run, float rs, float re,
                                                 const QN_RecordPass& pass, float& start, float& end) const {
    const float w = Settings.TileWidth;
    start = -run->GetStartExtension(w);
    end = run->GetStartExtension(w) + run->RunLength + run->GetEndExtension(w);
    if (pass.StartCutActive) start += rs;
    if (pass.EndCutActive) end -= re;
}

void QNN1_TransformMeshToSpline::ProcessSegment(QN_SegmentDeformer* run, float rs, float re, QN_RecordPass& pass) {
    // A run without a usable spline adds no piece and does not fail the record, whereas an
    // exception thrown below drops the whole record.
    if (!run || !run->Spline || run->Spline->KnotCount() <= 1) return;
    float start = 0, end = 0;
    GetSegmentRange(run, rs, re, pass, start, end);
    const float w = Settings.TileWidth;
    const float e0 = run->GetStartExtension(w), e1 = run->GetEndExtension(w), L = run->RunLength;
    const float endOffset = pass.EndCutActive ? re : 0.0f;
    // The bands are filled while the piece is still straight, when X tells how far along the run a
    // vertex lies. After the bend it no longer does, so the corner cuts depend on these sets.
    BitArray startBand, endBand;
    const float dz = Settings.Offset.z;

    if (!Settings.FullQuality) {
        Mesh piece;
        {
            // Copy, band sorting and bend are one pass of the inner workers.
            QN_StageTimer timer(Timings, &QN_DeformTimings::Bend);
            if (!BuildMeshPiece(piece, run, pass, start, end, e0, e1, L, endOffset, startBand, endBand))
                throw std::runtime_error("a vertex worker failed");
        }
        if (piece.numFaces == 0) return;
        {
            QN_StageTimer timer(Timings, &QN_DeformTimings::Cut);
            CutMeshCorners(piece, run, startBand, endBand, pass.Workers);
        }
        if (piece.numFaces == 0) return;
        // The lift follows the cuts, so the corners are cut at the unlifted position in both
        // branches.
        if (dz != 0) LiftPiece(piece.verts, (size_t)piece.numVerts, dz);
        piece.InvalidateGeomCache();
        pass.MeshPieces.push_back(std::move(piece));
    } else {
        MNMesh piece;
        {
            QN_StageTimer timer(Timings, &QN_DeformTimings::Copy);
            // Strip is shared by all workers, and the steps below move and cut vertices, so each
            // run works on its own copy.
            piece = Strip;
        }
        {
            QN_StageTimer timer(Timings, &QN_DeformTimings::Slice);
            MarkPolyCutVerts(piece, run, pass, start, end, e0, e1, L, endOffset, startBand, endBand);
        }
        if (piece.numf == 0) return;
        {
            QN_StageTimer timer(Timings, &QN_DeformTimings::Bend);
            if (!TransformPolyVertsThreaded(*run, piece, AlignOffset, std::max(pass.Workers, 1)))
                throw std::runtime_error("a vertex worker failed");
        }
        {
            QN_StageTimer timer(Timings, &QN_DeformTimings::Cut);
            CutPolyCorners(piece, run, startBand, endBand);
        }
        if (piece.numf == 0) return;
        if (dz != 0)
            for (MNVert& v : piece.VertArray()) v.p.z += dz;
        piece.InvalidateGeomCache();
        pass.PolyPieces.push_back(std::move(piece));
    }
}
