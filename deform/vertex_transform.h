// Bending of a piece's vertices onto a run, on inner worker threads. Each
// worker maps a contiguous range of vertices with its own deformer clone.
#pragma once
#include "bitarray.h"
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

// The corner bands of a viewport piece, by a vertex's X before bending: at
// or below StartReach the start band, at or above EndReach (or at or beyond
// the run's end) the end band; a vertex in reach of both keeps the band of
// the end it is nearer to.
struct QN_PieceBands {
    float StartReach = 0;
    float EndReach = 0;
    float RunLength = 0;
    // 0: no band, 1: start band, 2: end band.
    int BandOf(float x) const {
        const bool inStart = x <= StartReach;
        const bool inEnd = x >= EndReach || x >= RunLength;
        if (inStart && inEnd) return x >= RunLength / 2.0f ? 2 : 1;
        return inStart ? 1 : (inEnd ? 2 : 0);
    }
};

// Fills a viewport piece already sized to the first vertices, faces and
// texture vertices of strip: copies them (X and texture U moved by shift),
// sorts each vertex into its band by its X before bending, then bends it.
// Each inner worker (as many as for the bend) does its own vertex, face and
// texture ranges in one pass over memory. The bands are sized to the
// piece's vertices. Answers false when a worker failed.
bool CopyAndBendPieceThreaded(const QN_SegmentDeformer& run, const Mesh& strip, Mesh& piece, float shift,
                              const Point3& offset, const QN_PieceBands& bands, BitArray& startBand, BitArray& endBand,
                              int maxWorkers);
