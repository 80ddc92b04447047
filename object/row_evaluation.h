// Reading one row's fit parameters from the block "params".
#pragma once
#include "iparamb2.h"
#include "object/transform_params.h"

// The float nearest pi / 180: degrees in the block, radians inside.
inline constexpr float QN_DEG_TO_RAD = 0.017453292f;
// The smallest target length; shorter (in magnitude) lengths become this.
inline constexpr float QN_MIN_TARGET_LENGTH = 0.01f;

// Fills tp for row `row` at t from its table entries: rotation in radians,
// target size (or the measured size when "UseObjectSize" is on), local
// rotation, object-size switch and mirror signs. The explicit ratio is left
// as it is. Reads of missing entries leave their fields untouched.
void ReadTransformParams(IParamBlock2* pb, qnTransformParams& tp, int row, TimeValue t);

// The target length rule: a length whose magnitude is below 0.01 becomes
// 0.01 (so -1, "keep the source length", stays -1). A length that is not a
// number becomes 0.01 as well.
inline float QN_ClampTargetLength(float length) {
    const bool longEnough = length >= QN_MIN_TARGET_LENGTH || length <= -QN_MIN_TARGET_LENGTH;
    return longEnough ? length : QN_MIN_TARGET_LENGTH;
}

// (-1 if "MirrorYZ" else 1, -1 if "MirrorXZ" else 1, -1 if "MirrorXY" else 1).
inline Point3 QN_MirrorSign(int mirrorXY, int mirrorXZ, int mirrorYZ) {
    return Point3(mirrorYZ ? -1.0f : 1.0f, mirrorXZ ? -1.0f : 1.0f, mirrorXY ? -1.0f : 1.0f);
}
