// Euler angles to matrices. Order codes: the low four bits pick the axis
// sequence (0 XYZ, 1 XZY, 2 YZX, 3 YXZ, 4 ZXY, 5 ZYX), angle i about the
// sequence's axis i, applied first to last; EULERTYPE_RF (16) reverses the
// application order. Code 21 (ZYX | RF): roll ang[2] about X first, then
// pitch ang[1] about Y, then heading ang[0] about Z.
#pragma once
#include "matrix3.h"

#define EULERTYPE_XYZ 0
#define EULERTYPE_XZY 1
#define EULERTYPE_YZX 2
#define EULERTYPE_YXZ 3
#define EULERTYPE_ZXY 4
#define EULERTYPE_ZYX 5
#define EULERTYPE_RF 16

void EulerToMatrix(float* ang, Matrix3& mat, int order);
void EulerToMatrix(const float* ang, Matrix3& mat, int order);
