// How one source is fitted to its row: target size, rotation, mirror signs
// and the switches of the fit (see QN_TransformMesh).
#pragma once
#include "point3.h"

class qnTransformParams {
public:
    // ("Length", "Width", "Height"); a negative component keeps the source
    // size on that axis.
    Point3 TargetSize;
    // ("RotationX", "RotationY", "RotationZ") in radians.
    Point3 Rotation;
    // -1 or +1 per axis: X from "MirrorYZ", Y from "MirrorXZ", Z from "MirrorXY".
    Point3 MirrorSign;
    // Ratio used instead of the computed one while UseExplicitRatio is set.
    Point3 ExplicitRatio;
    int UseExplicitRatio;
    // The fit keeps the source size; TargetSize then holds the measured size.
    int UseObjectSize;
    int UseLocalRotation;

    // Every field zero, the mirror signs included.
    qnTransformParams()
        : TargetSize(0.0f, 0.0f, 0.0f), Rotation(0.0f, 0.0f, 0.0f), MirrorSign(0.0f, 0.0f, 0.0f),
          ExplicitRatio(0.0f, 0.0f, 0.0f), UseExplicitRatio(0), UseObjectSize(0), UseLocalRotation(0) {}
};
