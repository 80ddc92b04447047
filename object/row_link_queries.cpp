// Row-link queries the build follows: the row a placement-linked row takes
// its placement from, whether a row's geometry is attached to another row,
// the row it is attached to, and the hand-over of a geometry-linked row's
// dirty flag to that row. Links are read from the block each time.
#include "build/node_mesh.h"
#include "mnmesh.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"

namespace {

template <class T>
bool Read(IParamBlock2* pb, ParamID id, TimeValue t, T& v, int index) {
    Interval iv = FOREVER;
    return pb->GetValue(id, t, v, iv, index) != FALSE;
}

bool IsLinkedType(IParamBlock2* pb, int row, TimeValue t) {
    int type = QN_DistributionType::None;
    return Read(pb, pb_DistributionType, t, type, row) && type == QN_DistributionType::LinkedRow;
}

int DistributionOf(IParamBlock2* pb, int row, TimeValue t) {
    int d = QN_Distribution::Even;
    Read(pb, pb_Distribution, t, d, row);
    return d;
}

INode* LinkNodeOf(IParamBlock2* pb, int row) {
    INode* node = nullptr;
    Read(pb, pb_DistributionGeometry, 0, node, row);
    return node;
}

// The highest-indexed row other than `row` whose source node is `node`
// (and, with placingOnly, whose "Distribution" is not the strip).
int HighestRowWithSource(IParamBlock2* pb, Tab<QN_ObjROW>& rows, int row, INode* node, bool placingOnly) {
    if (!node) return -1;
    for (int r = rows.Count() - 1; r >= 0; --r) {
        if (r == row || rows[r].Node != node) continue;
        if (placingOnly && DistributionOf(pb, r, 0) == QN_Distribution::Strip) continue;
        return r;
    }
    return -1;
}

}  // namespace

int QuarnelMoldingObject::FindLinkedRow(int row) {
    if (!ParamBlock || row < 0 || row >= RowTable.Count()) return -1;
    if (!IsLinkedRow(row)) return -1;
    return HighestRowWithSource(ParamBlock, RowTable, row, LinkNodeOf(ParamBlock, row), true);
}

bool QuarnelMoldingObject::IsGeometryLinkedRowAt(TimeValue t, int row) {
    if (!ParamBlock || row < 0) return false;
    return DistributionOf(ParamBlock, row, t) == QN_Distribution::AtKnots && IsLinkedType(ParamBlock, row, t);
}

int QuarnelMoldingObject::FindGeometrySourceRow(int row) {
    if (!ParamBlock || row < 0 || row >= RowTable.Count() || !IsGeometryLinkedRowAt(0, row)) return -1;
    return HighestRowWithSource(ParamBlock, RowTable, row, LinkNodeOf(ParamBlock, row), false);
}

void QuarnelMoldingObject::PropagateDirtyRows(TimeValue t, int row, int depth) {
    if (!ParamBlock || depth > ParamBlock->Count(pb_NodeList)) return;
    const int first = row < 0 ? 0 : row;
    const int end = row < 0 ? RowTable.Count() : row + 1;
    for (int r = first; r < end && r < RowTable.Count(); ++r) {
        QN_ObjROW& rec = RowTable[r];
        if (!rec.Dirty || !IsGeometryLinkedRowAt(t, r)) continue;
        // The row builds no geometry of its own: its source is laid out with
        // its target's. Its pieces from earlier builds go too, so that the
        // viewport merge shows nothing stale for it.
        rec.Dirty = 0;
        DeleteOwnedMesh(rec.ResultMesh);
        if (rec.MeshPieces) {
            for (int i = 0; i < rec.MeshPieces->Count(); ++i) (*rec.MeshPieces)[i].FreeAll();
            rec.MeshPieces->ZeroCount();
        }
        if (rec.PolyPieces) {
            for (int i = 0; i < rec.PolyPieces->Count(); ++i) (*rec.PolyPieces)[i].ClearAndFree();
            rec.PolyPieces->ZeroCount();
        }
        const int target = FindLinkedRow(r);
        // Its geometry is built with the target's; without one it shows
        // nothing.
        rec.BuildStatus = QN_RowBuildStatus{target >= 0 && target != r ? QN_RowBuildOutcome::Built
                                                                          : QN_RowBuildOutcome::NothingPlaced};
        if (target < 0 || target == r) continue;
        RowTable[target].Dirty = 1;
        if (IsGeometryLinkedRowAt(t, target)) PropagateDirtyRows(t, target, depth + 1);
    }
}
