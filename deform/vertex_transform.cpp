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

template <class Vert>
void BendRange(const QN_SegmentDeformer& run, Vert* first, int count, const Point3& offset) {
    for (int i = 0; i < count; ++i) {
        Point3& p = PointOf(first[i]);
        p.y += offset.y;
        p.z += offset.z;
        run.TransformPoint(p);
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
    for (int i = 0; i < w; ++i) {
        int first, end;
        SplitRange(count, w, i, first, end);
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
