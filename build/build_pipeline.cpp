// The build pipeline's entry and merge: when the object builds, which rows
// it collects and builds, and how the rows' output becomes the viewport
// mesh or the full-quality mesh.
#include "build/combine_meshes.h"
#include "build/mesh_helpers.h"
#include "build/node_mesh.h"
#include "build/pipeline_timings.h"
#include "build/row_source_meshes.h"
#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"

namespace {

// Pick mode value that ends the active pick mode.
constexpr int kEndPickMode = 1;

int NodeCount(IParamBlock2* pb) { return pb ? pb->Count(pb_NodeList) : 0; }

// Vertices of the path shape over all its curves.
int PathVertexCount(ShapeObject* shape, TimeValue t) {
    if (IsInvalidPtr(shape)) return 0;
    return shape->NumberOfVertices(t, -1);
}

void SetEveryRowStatus(Tab<QN_ObjROW>& rows, QN_RowBuildOutcome outcome) {
    for (int r = 0; r < rows.Count(); ++r) rows[r].BuildStatus = QN_RowBuildStatus{outcome};
}

bool RowIsRenderable(IParamBlock2* pb, int row, TimeValue t) {
    int renderable = TRUE;
    Interval iv = FOREVER;
    pb->GetValue(QN_ROW_TAB(pb_isRenderable), t, renderable, iv, row);
    return renderable != 0;
}

// The row at the root of the chain of geometry links from `row` (whose
// build lays out `row`'s geometry), or -1 when `row`'s geometry is its own.
int GeometryRootRow(QuarnelMoldingObject& obj, int row) {
    int source = obj.FindGeometrySourceRow(row);
    if (source < 0) return -1;
    for (int steps = 0; steps <= obj.RowTable.Count(); ++steps) {
        const int next = obj.FindGeometrySourceRow(source);
        if (next < 0) break;
        source = next;
    }
    return source;
}

// A row whose geometry is laid out with another row's builds nothing of its
// own: an edit of its source rebuilds the root row, so the adaptive update
// waits for what the root's build cost.
void ShareBuildCostsAlongGeometryLinks(QuarnelMoldingObject& obj) {
    for (int r = 0; r < obj.RowTable.Count(); ++r) {
        const int root = GeometryRootRow(obj, r);
        if (root >= 0 && root != r) obj.RowTable[r].BuildCost = obj.RowTable[root].BuildCost;
    }
}

}  // namespace

// Without a usable path every row's result and the target mesh are empty.
void QuarnelMoldingObject::ClearUnusablePathOutput(Mesh& target) {
    SetEveryRowStatus(RowTable, QN_RowBuildOutcome::NoPath);
    for (int r = 0; r < RowTable.Count(); ++r) {
        DeleteOwnedMesh(RowTable[r].ResultMesh);
        RowTable[r].ResultMesh = new Mesh;
    }
    ClearMesh(&target);
}

bool QuarnelMoldingObject::BuildMesh(TimeValue t, int row, bool fullQuality) {
    QN_PipelineTimer timer(QN_PIPELINE_SLOT(PipelineTimings, Total));
    Settings.FullQuality = fullQuality ? 1 : 0;
    LastBuildFullQuality = fullQuality ? 1 : 0;
    Mesh& target = fullQuality ? FullQualityMesh : ViewportMesh;
    if (!Settings.Evaluated) {
        EvaluateParameters(t, row < 0 ? 0 : row);
        if (!Settings.Evaluated) {
            // An evaluation that stopped at an empty node list or a missing
            // path empties the output as the steps below do for them:
            // nothing stale stays on show.
            if (ParamBlock && !Suspended) {
                if (NodeCount(ParamBlock) == 0) ClearMesh(&target);
                else if (!inode_is_valid(PathNode)) ClearUnusablePathOutput(target);
            }
            return false;
        }
    }

    // A pick mode that appends nodes stays active through the build after
    // each pick; a build for any other change ends it.
    if (RowsDirty) {
        if (EndPickOnBuild && PickEntered) SetPickMode(kEndPickMode);
        EndPickOnBuild = 1;
    }

    if (!EvalPathShape(t)) {
        ClearUnusablePathOutput(target);
        return false;
    }

    PrepareRows(t);

    if (PathVertexCount(PathShapeObject, t) < 1) {
        PathHasNoVertices = 1;
        SetEveryRowStatus(RowTable, QN_RowBuildOutcome::PathWithoutVertices);
        ReleasePathShape();
        return false;
    }
    PathHasNoVertices = 0;

    EvaluateParameters(t, 0);
    if (NodeCount(ParamBlock) == 0) {
        ClearMesh(&target);
        ReleasePathShape();
        return false;
    }

    Settings.GivenKnots = nullptr;
    PropagateDirtyRows(t, row, 0);
    // A single row whose geometry is laid out with another row's builds
    // nothing of its own.
    if (row < 0 || !IsGeometryLinkedRowAt(t, row)) CombineRows(t, row, fullQuality);

    ReleasePathShape();
    return Validity.InInterval(t) != 0;
}

void QuarnelMoldingObject::PrepareRows(TimeValue t) {
    QN_PipelineTimer timer(QN_PIPELINE_SLOT(PipelineTimings, Prepare));
    const int nodes = NodeCount(ParamBlock);
    if (RowTable.Count() < nodes) SyncRowCount(nodes);
    Tab<int> collected;
    for (int r = 0; r < nodes && r < RowTable.Count(); ++r) {
        if (!RowTable[r].SourceChanged && RowTable[r].Node) continue;
        CollectSourceRow(r, t, false, false);
        collected.AppendCopy(r);
    }
    if (collected.Count() == 0) return;
    BuildMultiMaterial();
    for (int i = 0; i < collected.Count(); ++i) RemapRowMaterialIDs(&RowTable, CombinedMaterialOn != 0, collected[i]);
}

void QuarnelMoldingObject::CombineRows(TimeValue t, int row, bool fullQuality) {
    if (!EvalPathShape(t)) return;
    const int nodes = NodeCount(ParamBlock);
    if (RowTable.Count() < nodes) SyncRowCount(nodes);
    if ((row == -1 || row == 0) && RowsDirty) PrepareRows(t);

    const int first = row < 0 ? 0 : row;
    const int end = row < 0 ? nodes : row + 1;
    bool built = false;
    for (int r = first; r < end && r < RowTable.Count(); ++r) {
        // A row without a usable node is skipped and stays dirty.
        if (!inode_is_valid(RowTable[r].Node)) {
            RowTable[r].BuildStatus = QN_RowBuildStatus{QN_RowBuildOutcome::InvalidSource};
            continue;
        }
        UpdateRequested = row < 0 ? RowTable[r].Dirty : 1;
        if (UpdateRequested) {
            if (fullQuality) FullQualityFresh = 1;
            built = true;
            BuildSourceRow(t, r, fullQuality, 0);
        }
        RowTable[r].Dirty = 0;
    }

    if (!IsInvalidPtr(PathShapeObject) && PathShapeObject->ClassID() == splineShapeClassID) {
        delete PathSnapshot;
        PathSnapshot = new SplineShape(*static_cast<SplineShape*>(PathShapeObject));
    }
    RowsDirty = 0;
    if (!built) return;
    if (!fullQuality) ShareBuildCostsAlongGeometryLinks(*this);

    UIDirty = 1;
    QN_PipelineTimer timer(QN_PIPELINE_SLOT(PipelineTimings, Merge));
    Mesh& target = fullQuality ? FullQualityMesh : ViewportMesh;
    // Both merges replace the target by one parallel pass over the meshes in
    // row order (the same mesh as attaching them one after another to an
    // empty target), in the target's own arrays when the sizes did not
    // change.
    if (fullQuality) {
        Tab<Mesh*> results;
        for (int r = 0; r < RowTable.Count(); ++r) {
            QN_ObjROW& rec = RowTable[r];
            // A row that is not rendered keeps what an earlier build left in
            // its result, but adds nothing to the rendered mesh.
            if (!rec.ResultMesh || !RowIsRenderable(ParamBlock, r, t)) continue;
            results.AppendCopy(rec.ResultMesh);
        }
        ReplaceWithMerge(&target, std::move(results), true);
    } else {
        Tab<Mesh*> pieces;
        for (int r = 0; r < RowTable.Count(); ++r) {
            QN_ObjROW& rec = RowTable[r];
            // A row whose geometry is laid out with another row's shows no
            // pieces of its own.
            if (!rec.MeshPieces || IsGeometryLinkedRowAt(t, r)) continue;
            for (int i = 0; i < rec.MeshPieces->Count(); ++i) pieces.AppendCopy(&(*rec.MeshPieces)[i]);
        }
        ReplaceWithMerge(&target, std::move(pieces), true);
    }
    target.InvalidateGeomCache();
}

bool QuarnelMoldingObject::UsesCloneEngine(Mesh*) {
    Settings.FittedTiles = 0;
    Settings.TileGap = 0.0f;
    switch (Settings.Distribution) {
        case QN_Distribution::Strip:
            Settings.TileGap = Settings.Distance;
            return false;
        case QN_Distribution::TilesOrEnds:
            if (Settings.Distance < 0.0f) return true;
            Settings.FittedTiles = 1;
            Settings.TileGap = Settings.OffsetStartCorner + Settings.OffsetEndCorner;
            return false;
        default:
            return true;
    }
}

Mesh* QuarnelMoldingObject::GetSelectedRowMesh(int row) {
    if (row < 0 || row >= RowTable.Count()) return nullptr;
    RebuildRowSourceMesh(row);
    // The root of the chain of geometry links shows this row's geometry.
    const int source = GeometryRootRow(*this, row);
    if (source < 0) {
        QN_ObjROW& rec = RowTable[row];
        return rec.ResultMesh && !rec.Dirty ? rec.ResultMesh : nullptr;
    }
    RebuildRowSourceMesh(source);
    QN_ObjROW& root = RowTable[source];
    return root.ResultMesh && !root.Dirty ? root.ResultMesh : nullptr;
}

void QuarnelMoldingObject::CopyDisplayMesh(int, bool fullQuality) {
    RenderMesh = fullQuality ? FullQualityMesh : ViewportMesh;
}
