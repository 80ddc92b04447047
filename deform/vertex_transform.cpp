#include "deform/vertex_transform.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "deform/segment_deformer.h"
#include "deform/worker_threads.h"

namespace {

template <class Vert>
Point3& PointOf(Vert& v);
template <>
Point3& PointOf<MNVert>(MNVert& v) { return v.p; }
template <>
Point3& PointOf<Point3>(Point3& v) { return v; }

// Consecutive vertices at the same X (the rings of a profile) share one
// spot on the run and one frame there, so a run of at least this many is
// mapped through three evaluations instead of one per vertex.
constexpr int kSharedFrameRun = 4;
// The lever used to read the frame's axes off the mapping.
constexpr float kFrameLever = 4096.0f;

template <class Vert>
int EqualXRun(const Vert* v, int i, int count) {
    const float x = PointOf(const_cast<Vert&>(v[i])).x;
    int j = i + 1;
    while (j < count && PointOf(const_cast<Vert&>(v[j])).x == x) ++j;
    return j - i;
}

template <class Vert>
void BendRange(const QN_SegmentDeformer& run, Vert* first, int count, const Point3& offset) {
    int i = 0;
    while (i < count) {
        const int n = EqualXRun(first, i, count);
        if (n < kSharedFrameRun) {
            for (int k = i; k < i + n; ++k) {
                Point3& p = PointOf(first[k]);
                p.y += offset.y;
                p.z += offset.z;
                run.TransformPoint(p);
            }
        } else {
            // The mapping is P + y Fy + z Fz along one X.
            const float x = PointOf(first[i]).x;
            Point3 o(x, 0, 0), ey(x, kFrameLever, 0), ez(x, 0, kFrameLever);
            run.TransformPoint(o);
            run.TransformPoint(ey);
            run.TransformPoint(ez);
            const Point3 fy = (ey - o) / kFrameLever, fz = (ez - o) / kFrameLever;
            for (int k = i; k < i + n; ++k) {
                Point3& p = PointOf(first[k]);
                p = o + fy * (p.y + offset.y) + fz * (p.z + offset.z);
            }
        }
        i += n;
    }
}

// Worker counts of a bend over count vertices.
int BendWorkers(int count, int maxWorkers) { return std::min(count / kMinVertsPerWorker, std::max(maxWorkers, 1)); }

// Range ends for w workers over count vertices, each moved to the end of a
// run of equal X so that each vertex is mapped the same way whatever the
// number of workers. xOf(i) is the X vertex i has when it is bent.
template <class XOf>
std::vector<int> BendBounds(int count, int w, XOf xOf) {
    std::vector<int> bounds((size_t)w + 1, count);
    bounds[0] = 0;
    for (int i = 1; i < w; ++i) {
        int first, end;
        SplitRange(count, w, i, first, end);
        int b = std::max(first, bounds[(size_t)i - 1]);
        while (b > 0 && b < count && xOf(b) == xOf(b - 1)) ++b;
        bounds[(size_t)i] = b;
    }
    return bounds;
}

template <class Record, class Vert>
bool BendThreaded(const QN_SegmentDeformer& run, Vert* verts, int count, const Point3& offset, int maxWorkers,
                  void (*proc)(Record*)) {
    if (count <= 0) return true;
    const int w = BendWorkers(count, maxWorkers);
    if (w < 2) {
        try {
            BendRange(run, verts, count, offset);
            return true;
        } catch (...) {
            return false;
        }
    }
    std::vector<QN_SegmentDeformer> clones;
    std::vector<Record> recs((size_t)w);
    try {
        clones.reserve((size_t)w);
        for (int i = 0; i < w; ++i) clones.push_back(QN_SegmentDeformer::CloneForThread(run));
    } catch (...) {
        return false;
    }
    const std::vector<int> bounds = BendBounds(count, w, [verts](int i) { return PointOf(verts[i]).x; });
    for (int i = 0; i < w; ++i) {
        const int first = bounds[(size_t)i], end = bounds[(size_t)i + 1];
        recs[(size_t)i].Deformer = &clones[(size_t)i];
        recs[(size_t)i].FirstVertex = verts + first;
        recs[(size_t)i].VertexOffset = offset;
        recs[(size_t)i].VertexCount = end - first;
    }
    RunWorkerThreads(recs, proc);
    bool ok = true;
    for (const Record& r : recs) ok = ok && r.Deformer;
    return ok;
}

}  // namespace

void TransformPolyVertsThreadProc(qnParam_for_transform_thread* p) {
    try {
        BendRange(*p->Deformer, p->FirstVertex, p->VertexCount, p->VertexOffset);
    } catch (...) {
        p->Deformer = nullptr;  // tells the caller the range failed
    }
}

void TransformMeshVertsThreadProc(qnParam_for_mesh_transform_thread* p) {
    try {
        BendRange(*p->Deformer, p->FirstVertex, p->VertexCount, p->VertexOffset);
    } catch (...) {
        p->Deformer = nullptr;
    }
}

bool TransformPolyVertsThreaded(const QN_SegmentDeformer& run, MNMesh& piece, const Point3& offset, int maxWorkers) {
    return BendThreaded<qnParam_for_transform_thread>(run, piece.VertArray().data(), (int)piece.VertArray().size(),
                                                      offset, maxWorkers, TransformPolyVertsThreadProc);
}

bool TransformMeshVertsThreaded(const QN_SegmentDeformer& run, Mesh& piece, const Point3& offset, int maxWorkers) {
    return BendThreaded<qnParam_for_mesh_transform_thread>(run, piece.verts, piece.numVerts, offset, maxWorkers,
                                                           TransformMeshVertsThreadProc);
}

namespace {

// One inner worker of a viewport piece: its vertex, face and texture ranges.
struct PieceWorker {
    const QN_SegmentDeformer* Deformer = nullptr;  // the worker's own clone; null after a failure
    int V0 = 0, V1 = 0, F0 = 0, F1 = 0, T0 = 0, T1 = 0;
    // Bands of the vertices whose bit words the neighbouring workers share;
    // the caller sets them after the join.
    std::vector<std::pair<int, unsigned char>> SharedWordBands;
};

struct PieceJob {
    const Mesh* Strip = nullptr;
    Mesh* Piece = nullptr;
    float Shift = 0;
    Point3 Offset;
    const QN_PieceBands* Bands = nullptr;
    BitArray* StartBand = nullptr;
    BitArray* EndBand = nullptr;
    bool Tex = false;
};

void FillPieceRange(const PieceJob& job, PieceWorker& w) {
    const Mesh& strip = *job.Strip;
    Mesh& piece = *job.Piece;
    std::copy(strip.faces + w.F0, strip.faces + w.F1, piece.faces + w.F0);
    if (job.Tex) {
        std::copy(strip.tvFace + w.F0, strip.tvFace + w.F1, piece.tvFace + w.F0);
        for (int i = w.T0; i < w.T1; ++i) {
            piece.tVerts[i] = strip.tVerts[i];
            piece.tVerts[i].x += job.Shift;
        }
    }
    // Bit words wholly inside the range are this worker's own.
    const int ownFirst = (w.V0 + 63) & ~63, ownEnd = w.V1 & ~63;
    for (int i = w.V0; i < w.V1; ++i) {
        Point3 p = strip.verts[i];
        p.x += job.Shift;
        piece.verts[i] = p;
        const int band = job.Bands->BandOf(p.x);
        if (!band) continue;
        if (i >= ownFirst && i < ownEnd)
            (band == 1 ? job.StartBand : job.EndBand)->Set(i);
        else
            w.SharedWordBands.emplace_back(i, (unsigned char)band);
    }
    BendRange(*w.Deformer, piece.verts + w.V0, w.V1 - w.V0, job.Offset);
}

}  // namespace

bool CopyAndBendPieceThreaded(const QN_SegmentDeformer& run, const Mesh& strip, Mesh& piece, float shift,
                              const Point3& offset, const QN_PieceBands& bands, BitArray& startBand,
                              BitArray& endBand, int maxWorkers) {
    const int nv = piece.numVerts, nf = piece.numFaces;
    const bool tex = piece.numTVerts > 0 && piece.tvFace && piece.numTVFaces == nf;
    startBand.SetSize(nv);
    endBand.SetSize(nv);
    startBand.ClearAll();
    endBand.ClearAll();
    PieceJob job{&strip, &piece, shift, offset, &bands, &startBand, &endBand, tex};
    const int w = std::max(BendWorkers(nv, maxWorkers), 1);
    std::vector<QN_SegmentDeformer> clones;
    std::vector<PieceWorker> recs((size_t)w);
    try {
        if (w > 1) {
            clones.reserve((size_t)w);
            for (int i = 0; i < w; ++i) clones.push_back(QN_SegmentDeformer::CloneForThread(run));
        }
    } catch (...) {
        return false;
    }
    const std::vector<int> bounds = BendBounds(nv, w, [&strip, shift](int i) { return strip.verts[i].x + shift; });
    for (int i = 0; i < w; ++i) {
        PieceWorker& r = recs[(size_t)i];
        r.Deformer = w > 1 ? &clones[(size_t)i] : &run;
        r.V0 = bounds[(size_t)i];
        r.V1 = bounds[(size_t)i + 1];
        SplitRange(nf, w, i, r.F0, r.F1);
        if (tex) SplitRange(piece.numTVerts, w, i, r.T0, r.T1);
    }
    auto proc = [&job](PieceWorker* r) {
        try {
            FillPieceRange(job, *r);
        } catch (...) {
            r->Deformer = nullptr;  // tells the caller the range failed
        }
    };
    if (w < 2)
        proc(&recs[0]);
    else
        RunWorkerThreads(recs, proc);
    bool ok = true;
    for (const PieceWorker& r : recs) {
        ok = ok && r.Deformer;
        for (const auto& [i, band] : r.SharedWordBands) (band == 1 ? startBand : endBand).Set(i);
    }
    piece.InvalidateGeomCache();
    return ok;
}
