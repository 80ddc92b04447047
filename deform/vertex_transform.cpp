#include "deform/vertex_transform.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "deform/segment_deformer.h"
#include "deform/worker_threads.h"

void SplitRange(int count, int workers, int index, int& first, int& end) {
    if (workers < 1) workers = 1;
    const int base = count / workers, extra = count % workers;
    first = index * base + std::min(index, extra);
    end = std::min(first + base + (index < extra ? 1 : 0), count);
}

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

template <class Record, class Vert>
bool BendThreaded(const QN_SegmentDeformer& run, Vert* verts, int count, const Point3& offset, int maxWorkers,
                  void (*proc)(Record*)) {
    if (count <= 0) return true;
    int w = std::min(count / kMinVertsPerWorker, std::max(maxWorkers, 1));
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
    // Ranges end where a run of equal X ends, so that each vertex is mapped
    // the same way whatever the number of workers.
    std::vector<int> bounds((size_t)w + 1, count);
    bounds[0] = 0;
    for (int i = 1; i < w; ++i) {
        int first, end;
        SplitRange(count, w, i, first, end);
        int b = std::max(first, bounds[(size_t)i - 1]);
        while (b > 0 && b < count && PointOf(verts[b]).x == PointOf(verts[b - 1]).x) ++b;
        bounds[(size_t)i] = b;
    }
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
