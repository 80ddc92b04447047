// Reading a row's fit parameters from the block: shared by the object's
// evaluation and by the preparation of linked sources.
#include "object/params_block.h"
#include "object/row_evaluation.h"

namespace {

// The validity interval stays local, so callers never learn how long a value holds.
template <class T>
BOOL ReadLocal(IParamBlock2* pb, ParamID id, TimeValue t, T& v, int tabIndex) {
    Interval iv = FOREVER;
    return pb->GetValue(id, t, v, iv, tabIndex);
}

}  // namespace

// A null block or negative row leaves tp untouched, so the caller must have initialised it.
void ReadTransformParams(IParamBlock2* pb, qnTransformParams& tp, int row, TimeValue t) {
    if (!pb || row < 0) return;
    float v = 0.0f;
    // Stored angles are in degrees: 90 becomes about 1.5708.
    if (ReadLocal(pb, QN_ROW_TAB(pb_RotationX), t, v, row)) tp.Rotation.x = v * QN_DEG_TO_RAD;
    if (ReadLocal(pb, QN_ROW_TAB(pb_RotationY), t, v, row)) tp.Rotation.y = v * QN_DEG_TO_RAD;
    if (ReadLocal(pb, QN_ROW_TAB(pb_RotationZ), t, v, row)) tp.Rotation.z = v * QN_DEG_TO_RAD;
    // Only the length is clamped; width and height pass through as read, negative values included.
    if (ReadLocal(pb, QN_ROW_TAB(pb_Length), t, v, row)) tp.TargetSize.x = QN_ClampTargetLength(v);
    if (ReadLocal(pb, QN_ROW_TAB(pb_Width), t, v, row)) tp.TargetSize.y = v;
    if (ReadLocal(pb, QN_ROW_TAB(pb_Height), t, v, row)) tp.TargetSize.z = v;
    ReadLocal(pb, QN_ROW_TAB(pb_UseLocalRotation), t, tp.UseLocalRotation, row);
    // These start at 0 because QN_MirrorSign receives them whether or not the reads succeed.
    int mirrorXY = 0, mirrorXZ = 0, mirrorYZ = 0;
    ReadLocal(pb, QN_ROW_TAB(pb_MirrorXY), t, mirrorXY, row);
    ReadLocal(pb, QN_ROW_TAB(pb_MirrorXZ), t, mirrorXZ, row);
    ReadLocal(pb, QN_ROW_TAB(pb_MirrorYZ), t, mirrorYZ, row);
    ReadLocal(pb, QN_ROW_TAB(pb_UseObjectSize), t, tp.UseObjectSize, row);
    // Must follow the three size reads above, since the measured size replaces all of TargetSize.
    if (tp.UseObjectSize) ReadLocal(pb, pb_MeasuredSizes, t, tp.TargetSize, row);
    tp.MirrorSign = QN_MirrorSign(mirrorXY, mirrorXZ, mirrorYZ);
}
