// Change tracking: what changed since the last recorded time (animated
// per-row values, source meshes, the path), what a watched node reports
// while the user edits it, and the adaptive rule that decides whether a
// pending viewport rebuild is due now or waits for the user to pause.
#include <algorithm>

#include "maxapi.h"
#include "mesh.h"
#include "build/node_mesh.h"
#include "build/row_source_meshes.h"
#include "object/change_tests.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"
#include "splshape.h"
#include "win_kernel32.h"

namespace {

// The longest a rebuild is held back after the last edit, and the cap on
// the summed build cost of the affected rows (milliseconds).
constexpr DWORD kMaxHoldBackMs = 40;
constexpr int kMaxSummedCostMs = 2000;

bool IsNumericTable(ParamType2 type) {
    return type == TYPE_FLOAT_TAB || type == TYPE_WORLD_TAB || type == TYPE_INT_TAB || type == TYPE_BOOL_TAB;
}

bool EntryDiffers(IParamBlock2* pb, ParamID id, ParamType2 type, int row, TimeValue a, TimeValue b) {
    // An entry without keys has one value at every time.
    if (!pb->IsAnimated(id, row)) return false;
    Interval iv = FOREVER;
    if (type == TYPE_FLOAT_TAB || type == TYPE_WORLD_TAB) {
        float va = 0.0f, vb = 0.0f;
        pb->GetValue(id, a, va, iv, row);
        pb->GetValue(id, b, vb, iv, row);
        return va != vb;
    }
    int va = 0, vb = 0;
    pb->GetValue(id, a, va, iv, row);
    pb->GetValue(id, b, vb, iv, row);
    return va != vb;
}

// The row's own entries that decide which of its meshes is fetched.
QN_RowSettings RowFetchSettings(IParamBlock2* pb, int row, TimeValue t) {
    QN_RowSettings s;
    s.PivotAlign = pb->GetInt(QN_ROW_TAB(pb_PivotAlign), t, row);
    s.Offset = Point3(pb->GetFloat(QN_ROW_TAB(pb_OffsetX), t, row), pb->GetFloat(QN_ROW_TAB(pb_OffsetY), t, row),
                      pb->GetFloat(QN_ROW_TAB(pb_OffsetZ), t, row));
    s.isRenderable = pb->GetInt(QN_ROW_TAB(pb_isRenderable), t, row);
    s.Preview = pb->GetInt(QN_ROW_TAB(pb_Preview), t, row);
    s.Distribution = pb->GetInt(pb_Distribution, t, row);
    return s;
}

// Fetches row `row`'s source at t with the row's own settings, chooses its
// active mesh again and answers whether the source differs from what the
// row builds from; *fetched tells whether a mesh came back at all.
bool RowSourceChanged(QuarnelMoldingObject* obj, int row, TimeValue t, bool fullQuality, bool* fetched) {
    QN_ObjROW& r = obj->RowTable[row];
    const QN_RowSettings s = RowFetchSettings(obj->ParamBlock, row, t);
    int needDelete = 0;
    Mesh* mesh = GetNodeMesh(r.Node, t, needDelete, s, fullQuality, nullptr, nullptr);
    *fetched = mesh != nullptr;
    bool changed = false;
    if (mesh) {
        SelectRowActiveMesh(&obj->RowTable, row, s, fullQuality);
        changed = IsMeshChanged(mesh, obj->RowTable[row].ActiveMesh);
        if (needDelete) delete mesh;
    }
    return changed;
}

void MarkEveryRow(QuarnelMoldingObject* obj, bool watched) {
    obj->RowsDirty = 1;
    for (int i = 0; i < obj->RowTable.Count(); ++i) {
        obj->RowTable[i].Dirty = 1;
        if (watched) obj->RowTable[i].WatchedChange = 1;
    }
}

// Builds every row for the viewport now, after a watched edit.
void BuildForEdit(QuarnelMoldingObject* obj, TimeValue t) {
    obj->EvaluateParameters(t, obj->SelectedRow >= 0 ? obj->SelectedRow : 0);
    obj->BuildMesh(t, -1, false);
    obj->UpdateRequested = 0;
    obj->FullRebuildRequested = 0;
    obj->ViewportMesh.InvalidateGeomCache();
    GetCOREInterface()->RedrawViews(t, REDRAW_END);
}

void OnWatchedChange(QuarnelMoldingObject* obj, RefTargetHandle target, PartID part, TimeValue now) {
    if (part & (PART_GEOM | PART_TOPO)) {
        obj->FirstEditTick = GetTickCount();
        if (target != obj->PathNode) {
            for (int i = 0; i < obj->RowTable.Count(); ++i) {
                QN_ObjROW& r = obj->RowTable[i];
                if (r.Node != target) {
                    r.WatchedChange = 0;
                    continue;
                }
                bool fetched = false;
                const bool changed = RowSourceChanged(obj, i, now, false, &fetched);
                if (!fetched) continue;
                if (changed) {
                    // As for a source that changed with the time: the rows
                    // placed by this one follow it.
                    r.SourceChanged = 1;
                    r.WatchedChange = 1;
                    obj->RowsDirty = 1;
                    obj->MarkLinkedRowsDirty(i, 0);
                } else {
                    r.WatchedChange = 0;
                }
            }
        } else if (part == PART_GEOM && obj->ShapeChangeActive) {
            // A vertex drag: compared once, when the edit ends.
            obj->ShapeChangePending = 1;
        } else {
            SplineShape* shape = nullptr;
            BOOL owned = FALSE;
            if (obj->FindPathShape(&shape, &owned, now)) {
                const bool changed = IsShapeChanged(obj->PathSnapshot, shape, now, obj->ViewportCheckTime);
                if (owned) shape->DeleteThis();
                if (changed) MarkEveryRow(obj, true);
            }
        }
    }
    if (part & PART_SELECT) {
        if (obj->UseAdaptiveUpdate(now)) BuildForEdit(obj, now);
        if (target == obj->PathNode) {
            // Rows placed by the path's vertex selection or a named set.
            IParamBlock2* pb = obj->ParamBlock;
            for (int i = 0; i < obj->RowTable.Count(); ++i) {
                const int d = pb->GetInt(pb_Distribution, now, i);
                const int type = pb->GetInt(pb_DistributionType, now, i);
                if (d == QN_Distribution::Strip || d == QN_Distribution::Even || !QN_DistributionType::IsSelection(type))
                    continue;
                obj->MarkLinkedRowsDirty(i, 0);
                obj->RowTable[i].WatchedChange = 1;
            }
            obj->RowsDirty = 1;
        }
    }
}

}  // namespace

void QuarnelMoldingObject::CheckTimeChanges(TimeValue t, TimeValue* recorded, bool fullQuality, bool markAll) {
    if (!recorded || !ParamBlock) return;
    if (markAll && fullQuality) {
        for (int i = 0; i < RowTable.Count(); ++i) RowTable[i].Dirty = 1;
        *recorded = t;
        return;
    }
    if (t == *recorded) return;
    if (!EvalPathShape(t)) return;
    if (IsShapeChanged(PathSnapshot, PathShapeObject, t, *recorded)) {
        MarkEveryRow(this, false);
        *recorded = t;
        return;
    }

    IParamBlock2* pb = ParamBlock;
    const int rows = RowTable.Count();
    const int params = pb->NumParams();
    for (int k = 0; k < params; ++k) {
        const ParamID id = pb->IndextoID(k);
        const ParamType2 type = pb->GetParameterType(id);
        if (!IsNumericTable(type) || pb->Count(id) != rows) continue;
        for (int r = 0; r < rows; ++r) {
            if (!EntryDiffers(pb, id, type, r, t, *recorded)) continue;
            RowsDirty = 1;
            MarkLinkedRowsDirty(r, 0);
        }
    }

    for (int r = 0; r < RowTable.Count(); ++r) {
        if (RowTable[r].Dirty) continue;
        bool fetched = false;
        if (!RowSourceChanged(this, r, t, fullQuality, &fetched)) continue;
        RowsDirty = 1;
        RowTable[r].SourceChanged = 1;
        MarkLinkedRowsDirty(r, 0);
    }
    *recorded = t;
}

bool QuarnelMoldingObject::UseAdaptiveUpdate(TimeValue t) {
    if (!AcceptsEdits) return false;
    if (FullRebuildRequested) return true;
    const BYTE wasDirty = RowsDirty;
    CheckTimeChanges(t, &ViewportCheckTime, false, false);
    RenderCheckTime = -1;
    if (!wasDirty && RowsDirty) return true;

    const DWORD elapsed = GetTickCount() - FirstEditTick;  // wraps correctly
    // Capped as it is summed: measured costs can be as large as an int.
    int cost = 0;
    for (int i = 0; i < RowTable.Count() && cost < kMaxSummedCostMs; ++i)
        if (RowTable[i].WatchedChange && RowTable[i].BuildCost > 0)
            cost = std::min(kMaxSummedCostMs, cost + std::min(RowTable[i].BuildCost, kMaxSummedCostMs));
    if (elapsed > kMaxHoldBackMs) return RowsDirty != 0;
    if (elapsed <= (DWORD)(cost / 5)) return false;
    return RowsDirty != 0;
}

RefResult WatchedRefNotifyProc(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                               void* userData) {
    auto* obj = static_cast<QuarnelMoldingObject*>(userData);
    if (!obj || obj->Suspended || !obj->NotifyCallbackActive || !obj->ParamBlock) return REF_SUCCEED;
    if (GetCOREInterface()->GetSelNodeCount() != 1) return REF_SUCCEED;
    const TimeValue now = GetCOREInterface()->GetTime();
    switch (message) {
        case REFMSG_CHANGE:
            OnWatchedChange(obj, hTarget, partID, now);
            break;
        case REFMSG_SHAPE_START_CHANGE:
            obj->ShapeChangePending = 0;
            obj->ShapeChangeActive = 1;
            break;
        case REFMSG_SHAPE_END_CHANGE:
            obj->ShapeChangeActive = 0;
            if (obj->ShapeChangePending) {
                obj->ShapeChangePending = 0;
                MarkEveryRow(obj, true);
                BuildForEdit(obj, now);
            }
            break;
        case REFMSG_NODE_WSCACHE_UPDATED:
            for (int i = 0; i < obj->RowTable.Count(); ++i) {
                if (obj->RowTable[i].Node != hTarget) continue;
                bool fetched = false;
                const bool changed = RowSourceChanged(obj, i, now, false, &fetched);
                if (!fetched) break;
                if (changed) {
                    obj->RowTable[i].Dirty = 1;
                    obj->RowTable[i].SourceChanged = 1;
                    obj->RowsDirty = 1;
                }
            }
            break;
        default:
            break;
    }
    return REF_SUCCEED;
}
