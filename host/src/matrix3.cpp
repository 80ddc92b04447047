/*
 * Does affine matrix arithmetic for row vectors: rows 0 to 2 hold the images of the axes and row 3
 * the translation. A product a * b therefore applies a first and b second, which is why the Rotate
 * methods multiply on the right and the PreRotate methods on the left. Both, like the free
 * rotation functions, take their matrices from one helper. Inverse works on a copy, while Invert
 * changes the matrix itself.
 */
#include "matrix3.h"
#include <cmath>

namespace {
// The angle is in radians. A positive quarter turn about axis 2 takes x to y; values other than 0
// and 1 mean axis 2.
Matrix3 rot(int axis, float a) {
    float c = std::cos(a), s = std::sin(a);
    Matrix3 r(1);
    switch (axis) {
    case 0: r[1] = {0.f, c, s}; r[2] = {0.f, -s, c}; break;
    case 1: r[0] = {c, 0.f, -s}; r[2] = {s, 0.f, c}; break;
    default: r[0] = {c, s, 0.f}; r[1] = {-s, c, 0.f}; break;
    }
    return r;
}
}

Matrix3 Matrix3::operator*(const Matrix3& b) const {
    Matrix3 r(0);
    // The axis rows are directions and skip b's translation; row 3 is a point and picks it up
    // once.
    for (int i = 0; i < 3; ++i) r.m[i] = b.VectorTransform(m[i]);
    r.m[3] = b.PointTransform(m[3]);
    return r;
}
// Adds entry by entry, translation included; it does not chain two transforms.
Matrix3 Matrix3::operator+(const Matrix3& b) const {
    Matrix3 r(0);
    for (int i = 0; i < 4; ++i) r.m[i] = m[i] + b.m[i];
    return r;
}
Matrix3 Matrix3::operator-(const Matrix3& b) const {
    Matrix3 r(0);
    for (int i = 0; i < 4; ++i) r.m[i] = m[i] - b.m[i];
    return r;
}

void Matrix3::RotateX(float a) { *this = *this * rot(0, a); }
void Matrix3::RotateY(float a) { *this = *this * rot(1, a); }
void Matrix3::RotateZ(float a) { *this = *this * rot(2, a); }
void Matrix3::PreRotateX(float a) { *this = rot(0, a) * *this; }
void Matrix3::PreRotateY(float a) { *this = rot(1, a) * *this; }
void Matrix3::PreRotateZ(float a) { *this = rot(2, a) * *this; }
// The offset happens before this matrix, so it passes through the axes first: under a scale of 2,
// an offset of 1 moves the result by 2.
void Matrix3::PreTranslate(const Point3& p) { m[3] += VectorTransform(p); }
void Matrix3::Scale(const Point3& s, bool trans) {
    // Scaling afterwards acts on the columns, so every row is multiplied component by component;
    // PreScale multiplies each whole row by one factor.
    for (int i = 0; i < 3; ++i) m[i] = m[i] * s;
    if (trans) m[3] = m[3] * s;
}
void Matrix3::PreScale(const Point3& s, bool trans) {
    for (int i = 0; i < 3; ++i) m[i] = m[i] * s[i];
    if (trans) m[3] = m[3] * s;
}
void Matrix3::NoRot() {
    // Row lengths are positive, so a mirroring is lost along with the rotation. The translation
    // stays.
    Point3 sc(m[0].Length(), m[1].Length(), m[2].Length());
    m[0] = {sc.x, 0.f, 0.f}; m[1] = {0.f, sc.y, 0.f}; m[2] = {0.f, 0.f, sc.z};
}
// Gives the axes unit length but leaves the angles between them, so shear remains; Orthogonalize
// removes that too.
void Matrix3::NoScale() {
    for (int i = 0; i < 3; ++i) m[i] = m[i].Normalize();
}
void Matrix3::Orthogonalize() {
    Point3 x = m[0].Normalize();
    // Takes away the part of y that lies along x. The direction of x is kept, and y and z adapt to
    // it.
    Point3 y = (m[1] - x * (x % m[1])).Normalize();
    Point3 z = x ^ y;
    // The cross product has a fixed handedness, so z is turned to the old axis's side to keep a
    // mirrored matrix mirrored.
    if (z % m[2] < 0) z = -z;
    m[0] = x; m[1] = y; m[2] = z;
}
float Matrix3::Determinant() const { return m[0] % (m[1] ^ m[2]); }

Matrix3& Matrix3::Invert() {
    double a[3][3];
    for (int i = 0; i < 3; ++i) for (int j = 0; j < 3; ++j) a[i][j] = m[i][j];
    double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // A matrix without an inverse becomes the identity, and the caller gets no other sign of it.
    if (det == 0.0 || !std::isfinite(det)) { IdentityMatrix(); return *this; }
    double inv[3][3];
    // Cofactors go in transposed, so c01 lands in row 1, column 0.
    inv[0][0] = c00; inv[1][0] = c01; inv[2][0] = c02;
    inv[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    inv[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    inv[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    inv[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    inv[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    inv[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    Matrix3 r(0);
    for (int i = 0; i < 3; ++i) for (int j = 0; j < 3; ++j) r.m[i][j] = (float)(inv[i][j] / det);
    Point3 t = m[3];
    // Undoes the translation in the inverted axes: a scale of 2 with an offset of 6 becomes a
    // scale of 0.5 with an offset of -3.
    r.m[3] = -r.VectorTransform(t);
    *this = r;
    return *this;
}

// The stride is in bytes, so points inside larger records can be changed in place.
void Matrix3::TransformPoints(Point3* array, int n, int stride) const {
    auto* b = reinterpret_cast<char*>(array);
    for (int i = 0; i < n; ++i) { auto* p = reinterpret_cast<Point3*>(b + (size_t)i * stride); *p = PointTransform(*p); }
}
void Matrix3::TransformVectors(Point3* array, int n, int stride) const {
    auto* b = reinterpret_cast<char*>(array);
    for (int i = 0; i < n; ++i) { auto* p = reinterpret_cast<Point3*>(b + (size_t)i * stride); *p = VectorTransform(*p); }
}

Matrix3 Inverse(const Matrix3& m) { Matrix3 r(m); r.Invert(); return r; }
Matrix3 RotateXMatrix(float a) { return rot(0, a); }
Matrix3 RotateYMatrix(float a) { return rot(1, a); }
Matrix3 RotateZMatrix(float a) { return rot(2, a); }
Matrix3 TransMatrix(const Point3& p) { Matrix3 r(1); r.SetTrans(p); return r; }
Matrix3 ScaleMatrix(const Point3& s) { Matrix3 r(1); r.Scale(s); return r; }
