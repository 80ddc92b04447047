// Bending of a piece's vertices onto a run, on inner worker threads. Each
// worker maps a contiguous range of vertices with its own deformer clone.
#pragma once
#include "mesh.h"
#include "mnmesh.h"
#include "point3.h"

class QN_SegmentDeformer;

// Inner workers take at least this many vertices each.
constexpr int kMinVertsPerWorker = 200;

struct qnParam_for_transform_thread {
    const QN_SegmentDeformer* Deformer = nullptr;  // the worker's own clone
    MNVert* FirstVertex = nullptr;
    Point3 VertexOffset;
    int VertexCount = 0;
};

struct qnParam_for_mesh_transform_thread {
    const QN_SegmentDeformer* Deformer = nullptr;
    Point3* FirstVertex = nullptr;
    Point3 VertexOffset;
    int VertexCount = 0;
};

// Adds offset's Y and Z to each vertex of the range, then maps it. Never
// throw.
void TransformPolyVertsThreadProc(qnParam_for_transform_thread* param);
void TransformMeshVertsThreadProc(qnParam_for_mesh_transform_thread* param);

// Bends every vertex of the piece: workers = min(vertices / 200, maxWorkers)
// (the core count for full quality, the outer worker's budget for the
// viewport), on the calling thread below 2. Answers false when a worker
// failed (the piece is then only partly bent).
bool TransformPolyVertsThreaded(const QN_SegmentDeformer& run, MNMesh& piece, const Point3& offset, int maxWorkers);
bool TransformMeshVertsThreaded(const QN_SegmentDeformer& run, Mesh& piece, const Point3& offset, int maxWorkers);

// The split of count items over W workers: W contiguous ranges, each
// count / W long and the first count % W one longer.
void SplitRange(int count, int workers, int index, int& first, int& end);
