// Parameter evaluation of one row: the globals and the row's entries of the
// per-row tables, read at the build time into Settings and TransformParams.
#include "object/row_evaluation.h"

#include "hold.h"
#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"

namespace {

// The top of the "Interpolation" range; a larger stored value reads as 0.
constexpr int kMaxInterpolation = 100;

// Reads at t with a validity that is thrown away.
template <class T>
BOOL ReadLocal(IParamBlock2* pb, ParamID id, TimeValue t, T& v, int tabIndex) {
    Interval iv = FOREVER;
    return pb->GetValue(id, t, v, iv, tabIndex);
}

SplineShape* AsSplineShape(ShapeObject* shape) {
    if (IsInvalidPtr(shape)) return nullptr;
    if (shape->ClassID() != splineShapeClassID) return nullptr;
    return static_cast<SplineShape*>(shape);
}

// One selection per spline of the shape from the named set `setName`, or
// cleared selections sized to three bits per knot of the whole shape when
// the name is empty or names no set; and a copy of the shape's current
// vertex selection of every spline.
void FillSelections(const BezierShape& shape, const WStr& setName, Tab<BitArray>& selSets,
                    Tab<BitArray>& vertexSels) {
    const int set = setName.Length() > 0 ? shape.vselSet.FindSet(setName) : -1;
    const int splines = shape.splineCount;
    for (int s = 0; s < splines; ++s) {
        if (set >= 0) {
            selSets.AppendCopy(shape.vselSet[set][s]);
        } else {
            BitArray cleared(shape.GetTotalKnots() * 3);
            cleared.ClearAll();
            selSets.Append(std::move(cleared));
        }
    }
    for (int s = 0; s < splines; ++s) vertexSels.AppendCopy(shape.vertSel[s]);
}

}  // namespace

BOOL QuarnelMoldingObject::GetRowInt(ParamID n, TimeValue t, int& value, int row) {
    if (!ParamBlock) return FALSE;
    return ReadLocal(ParamBlock, QN_ROW_TAB(n), t, value, row);
}

BOOL QuarnelMoldingObject::GetRowFloat(ParamID n, TimeValue t, float& value, int row, float scale) {
    if (!ParamBlock) return FALSE;
    float v = 0.0f;
    if (!ReadLocal(ParamBlock, QN_ROW_TAB(n), t, v, row)) return FALSE;
    value = v * scale;
    return TRUE;
}

void QuarnelMoldingObject::ResizeItemTabs(TimeValue) {
    IParamBlock2* pb = ParamBlock;
    if (!pb) return;
    const int n = pb->Count(pb_NodeList);
    ForEachRowTable([&](ParamID id) {
        if (pb->Count(id) != n) pb->SetCount(id, n);
    });
}

void QuarnelMoldingObject::EvaluateParameters(TimeValue t, int row) {
    // 1. Older data first; then the model version, at time 0.
    UpgradeOldVersion();
    Settings.Evaluated = 0;
    IParamBlock2* pb = ParamBlock;
    if (!pb) return;
    ReadLocal(pb, pb_ModelVersion, 0, Settings.ModelVersion, 0);

    // 2. Globals that hold even while suspended.
    int materialType = 0;
    if (pb->GetValue(pb_MaterialType, t, materialType, Validity, 0))
        CombinedMaterialOn = materialType == QN_MaterialType::Combined;
    pb->GetValue(pb_ShadeSelected, t, ShadeSelected, Validity, 0);
    pb->GetValue(pb_LinkToSpline, t, LinkToSpline, Validity, 0);

    // 3.
    if (Suspended) return;

    // 4. A zero "DummySize" never replaces the icon size the object has.
    float dummy = 0.0f;
    if (pb->GetValue(pb_DummySize, t, dummy, Validity, 0) && dummy != 0.0f) DummySize = dummy;

    // 5. A row that "NodeList" does not have (a negative one included).
    const int nodes = pb->Count(pb_NodeList);
    if (row < 0 || nodes == 0 || nodes <= row) return;

    // 6.
    SyncRowsWithNodeList();
    ResizeItemTabs(t);

    // 7. From here on every narrowing read keeps the validity at [t, t].
    RebuildPending |= RowsDirty;
    Settings.AlignTypeFlat = 0;
    Settings.Weld = 0;
    Validity.SetInstant(t);

    // 8. The path node.
    INode* path = nullptr;
    if (ReadLocal(pb, pb_Surface, t, path, 0)) PathNode = path;
    else PathNode = nullptr;
    if (!inode_is_valid(PathNode)) return;

    // 9. The path watcher follows the path node; not an undoable edit.
    theHold.Suspend();
    PathWatcher.SetCallback(WatchedRefNotifyProc, this);
    PathWatcher.ReleaseTarget();
    PathWatcher.SetTarget(PathNode);
    theHold.Resume();

    // 10.
    GetRowInt(pb_isRenderable, t, Settings.isRenderable, row);
    GetRowInt(pb_Preview, t, Settings.Preview, row);
    GetRowInt(pb_RepeatX, t, Settings.RepeatX, row);
    GetRowFloat(pb_WeldTreshold, t, Settings.WeldTreshold, row, 1.0f);
    GetRowInt(pb_AdaptiveInterpolation, t, Settings.AdaptiveInterpolation, row);
    GetRowFloat(pb_RotationX, t, TransformParams.Rotation.x, row, QN_DEG_TO_RAD);
    GetRowFloat(pb_RotationY, t, TransformParams.Rotation.y, row, QN_DEG_TO_RAD);
    GetRowFloat(pb_RotationZ, t, TransformParams.Rotation.z, row, QN_DEG_TO_RAD);

    // 11.
    int mirrorXY = 0, mirrorXZ = 0, mirrorYZ = 0;
    pb->GetValue(QN_ROW_TAB(pb_MirrorXY), t, mirrorXY, Validity, row);
    pb->GetValue(QN_ROW_TAB(pb_MirrorXZ), t, mirrorXZ, Validity, row);
    pb->GetValue(QN_ROW_TAB(pb_MirrorYZ), t, mirrorYZ, Validity, row);
    pb->GetValue(QN_ROW_TAB(pb_UseObjectSize), t, TransformParams.UseObjectSize, Validity, row);
    pb->GetValue(QN_ROW_TAB(pb_DistanceFromeCenter), t, Settings.DistanceFromeCenter, Validity, row);
    pb->GetValue(pb_ProcessSplinesSeparately, t, Settings.ProcessSplinesSeparately, Validity, 0);

    // 12. Target size.
    if (TransformParams.UseObjectSize) {
        ReadLocal(pb, pb_MeasuredSizes, t, TransformParams.TargetSize, row);
    } else {
        float length = 0.0f;
        if (GetRowFloat(pb_Length, t, length, row, 1.0f)) TransformParams.TargetSize.x = QN_ClampTargetLength(length);
        GetRowFloat(pb_Width, t, TransformParams.TargetSize.y, row, 1.0f);
        GetRowFloat(pb_Height, t, TransformParams.TargetSize.z, row, 1.0f);
    }

    // 13.
    int alignType = 0;
    if (pb->GetValue(QN_ROW_TAB(pb_AlignType), t, alignType, Validity, row)) Settings.AlignTypeFlat = alignType == QN_AlignType::Flat;
    pb->GetValue(QN_ROW_TAB(pb_Weld), t, Settings.Weld, Validity, row);
    if (pb->GetValue(QN_ROW_TAB(pb_UseLocalRotation), t, Settings.UseLocalRotation, Validity, row))
        TransformParams.UseLocalRotation = Settings.UseLocalRotation;
    pb->GetValue(pb_Distribution, t, Settings.Distribution, Validity, row);
    pb->GetValue(pb_DistributionType, t, Settings.DistributionType, Validity, row);
    pb->GetValue(pb_Filling, t, Settings.Filling, Validity, row);
    ReadLocal(pb, pb_UseGeometryLinkPivot, t, Settings.UseGeometryLinkPivot, row);
    ReadLocal(pb, pb_CornerType, t, Settings.CornerType, row);
    pb->GetValue(pb_CutType, t, Settings.CutType, Validity, row);
    pb->GetValue(pb_CutTypeCorner, t, Settings.CutTypeCorner, Validity, row);

    // 14. Cut types 2 and 3 are 0 and 1 with the corner variant, except on
    // rows placed at chosen knots of type 0.
    if (Settings.CutType > QN_CutType::Trimmed && !IsRowDistribution3Type0(pb, row, t))
        Settings.CutType -= QN_CutType::kCornerVariantStep;

    // 15. Selection tables from the path's named sets and vertex selection.
    const MCHAR* setName = nullptr;
    if (ReadLocal(pb, pb_DistributionSelSet, t, setName, row)) Settings.DistributionSelSet = setName;
    else Settings.DistributionSelSet = L"";
    Settings.SelSetSelections->ZeroCount();
    Settings.VertexSelections->ZeroCount();
    if (SplineShape* shape = AsSplineShape(PathShapeObject))
        FillSelections(shape->shape, Settings.DistributionSelSet, *Settings.SelSetSelections,
                       *Settings.VertexSelections);

    // 16.
    TransformParams.MirrorSign = QN_MirrorSign(mirrorXY, mirrorXZ, mirrorYZ);

    // 17.
    GetRowFloat(pb_OffsetX, t, Settings.Offset.x, row, 1.0f);
    GetRowFloat(pb_OffsetY, t, Settings.Offset.y, row, 1.0f);
    GetRowFloat(pb_OffsetZ, t, Settings.Offset.z, row, 1.0f);
    GetRowFloat(pb_OffsetStart, t, Settings.OffsetStart, row, 1.0f);
    GetRowFloat(pb_OffsetEnd, t, Settings.OffsetEnd, row, 1.0f);
    GetRowFloat(pb_OffsetStartCorner, t, Settings.OffsetStartCorner, row, 1.0f);
    GetRowFloat(pb_OffsetEndCorner, t, Settings.OffsetEndCorner, row, 1.0f);
    GetRowInt(pb_PivotAlign, t, Settings.PivotAlign, row);

    // 18.
    if (RowTable.Count() < nodes) SyncRowCount(nodes);
    if (row < RowTable.Count()) ReadLocal(pb, pb_LockedSizes, t, RowTable[row].LockedSize, row);

    // 19.
    GetRowInt(pb_Interpolation, t, Settings.Interpolation, row);
    if (Settings.Interpolation > kMaxInterpolation) Settings.Interpolation = 0;

    // 20.
    int autoUpdate = 0;
    pb->GetValue(QN_ROW_TAB(pb_AutoUpdate), t, autoUpdate, Validity, row);
    GetRowFloat(pb_Distance, t, Settings.Distance, row, 1.0f);

    // 21.
    if (LastEvalTime != t) UpdateUIFromSelectedNode(t, false);

    // 22.
    if (!RowsDirty && autoUpdate) {
        if (RebuildPending && UseAdaptiveUpdate(t)) {
            UpdateRequested = 1;
            RebuildPending = 0;
        }
        if (LastEvalTime != t) {
            UpdateRequested = 1;
            RebuildPending = 0;
            LastEvalTime = t;
        }
    }

    // 23.
    LastEvalTime = t;
    Settings.Evaluated = 1;
}
