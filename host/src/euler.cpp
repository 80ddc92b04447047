/*
 * Builds a rotation matrix by applying three axis turns to an identity matrix, in a sequence that
 * the low four bits of the order code pick from a table.
 */
#include "euler.h"

namespace {
const int kAxisOrder[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

void rotateAbout(Matrix3& m, int axis, float a) {
    if (axis == 0) m.RotateX(a);
    else if (axis == 1) m.RotateY(a);
    else m.RotateZ(a);
}
}

void EulerToMatrix(const float* ang, Matrix3& mat, int order) {
    int seq = order & 15;
    if (seq > 5) seq = 0;
    const int* axes = kAxisOrder[seq];
    mat.IdentityMatrix();
    // With this flag the same turns run last to first, each angle keeping its axis.
    if (order & EULERTYPE_RF) {
        for (int i = 2; i >= 0; --i) rotateAbout(mat, axes[i], ang[i]);
    } else {
        for (int i = 0; i < 3; ++i) rotateAbout(mat, axes[i], ang[i]);
    }
}

void EulerToMatrix(float* ang, Matrix3& mat, int order) {
    EulerToMatrix(static_cast<const float*>(ang), mat, order);
}
