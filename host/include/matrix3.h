// Matrix3: four rows, the last the translation; points are row vectors
// (p * M). RotateX/Y/Z and Translate post-concatenate; rotations follow the
// right-hand rule (RotateZ(a) turns +X toward +Y).
#pragma once
#include "point3.h"
#include "point4.h"

// Holds an affine transform as four rows, of which the first three carry rotation and scale and
// the fourth the translation. Points take all four rows through PointTransform, directions only
// the first three through VectorTransform, and the free operators at the end forward to these two.
// A default-constructed matrix is the identity, so a transform can be built up from it step by
// step. The order of those steps matters, because matrix products do not commute.
class Matrix3 : public MaxHeapOperators {
    Point3 m[4];
public:
    Matrix3() { IdentityMatrix(); }
    // Matrix3(0) is the zero matrix, unlike Matrix3(), which is the identity.
    explicit Matrix3(int ident) { if (ident) IdentityMatrix(); else Zero(); }
    explicit Matrix3(bool ident) { if (ident) IdentityMatrix(); else Zero(); }
    Matrix3(const Point3& r0, const Point3& r1, const Point3& r2, const Point3& r3) { m[0] = r0; m[1] = r1; m[2] = r2; m[3] = r3; }

    Matrix3& IdentityMatrix() { m[0] = {1.f, 0.f, 0.f}; m[1] = {0.f, 1.f, 0.f}; m[2] = {0.f, 0.f, 1.f}; m[3] = {0.f, 0.f, 0.f}; return *this; }
    Matrix3& Zero() { m[0] = m[1] = m[2] = m[3] = Point3(); return *this; }
    // The tolerance is zero, so a matrix that rounding has left slightly off does not count as
    // identity.
    bool IsIdentity() const { return Equals(Matrix3(1), 0.0f); }

    // The index is not checked; it must be 0 to 3, with 3 the translation row.
    Point3& operator[](int i) { return m[i]; }
    const Point3& operator[](int i) const { return m[i]; }
    Point3 GetRow(int i) const { return m[i]; }
    void SetRow(int i, const Point3& p) { m[i] = p; }
    // A column holds all that feeds one output coordinate: with identity rows and translation (5,
    // 6, 7), column 0 is (1, 0, 0, 5).
    Point4 GetColumn(int c) const { return Point4(m[0][c], m[1][c], m[2][c], m[3][c]); }
    Point3 GetColumn3(int c) const { return Point3(m[0][c], m[1][c], m[2][c]); }

    Point3 GetTrans() const { return m[3]; }
    void SetTrans(const Point3& p) { m[3] = p; }
    void SetTrans(int i, float v) { m[3][i] = v; }
    void NoTrans() { m[3] = Point3(); }
    void NoRot();
    void NoScale();

    // Post-concatenations: the result maps p to (p * old) * T.
    void Translate(const Point3& p) { m[3] += p; }
    void RotateX(float angle);
    void RotateY(float angle);
    void RotateZ(float angle);
    void Scale(const Point3& s, bool trans = false);
    // Pre-concatenations: the result maps p to (p * T) * old.
    void PreTranslate(const Point3& p);
    void PreRotateX(float angle);
    void PreRotateY(float angle);
    void PreRotateZ(float angle);
    void PreScale(const Point3& s, bool trans = false);

    Matrix3 operator*(const Matrix3& b) const;
    // The product is complete before it is assigned, so m *= m reads unchanged rows.
    Matrix3& operator*=(const Matrix3& b) { return *this = *this * b; }
    Matrix3 operator+(const Matrix3& b) const;
    Matrix3 operator-(const Matrix3& b) const;
    bool operator==(const Matrix3& b) const { return m[0] == b.m[0] && m[1] == b.m[1] && m[2] == b.m[2] && m[3] == b.m[3]; }
    bool operator!=(const Matrix3& b) const { return !(*this == b); }
    bool Equals(const Matrix3& b, float eps = 1e-6f) const {
        for (int i = 0; i < 4; ++i) if (!m[i].Equals(b.m[i], eps)) return false;
        return true;
    }

    // With rows (0,1,0), (-1,0,0), (0,0,1) and translation (5,6,7), the point (1,0,0) turns to
    // (0,1,0) and then moves to (5,7,7).
    Point3 PointTransform(const Point3& p) const {
        return Point3(p.x * m[0].x + p.y * m[1].x + p.z * m[2].x + m[3].x,
                      p.x * m[0].y + p.y * m[1].y + p.z * m[2].y + m[3].y,
                      p.x * m[0].z + p.y * m[1].z + p.z * m[2].z + m[3].z);
    }
    // Leaves out row 3, so a direction or offset is not shifted by the translation. Scale still
    // changes its length.
    Point3 VectorTransform(const Point3& p) const {
        return Point3(p.x * m[0].x + p.y * m[1].x + p.z * m[2].x,
                      p.x * m[0].y + p.y * m[1].y + p.z * m[2].y,
                      p.x * m[0].z + p.y * m[1].z + p.z * m[2].z);
    }
    void TransformPoints(Point3* array, int n, int stride = sizeof(Point3)) const;
    void TransformVectors(Point3* array, int n, int stride = sizeof(Point3)) const;

    float Determinant() const;   // of the upper 3x3
    // A negative determinant means the transform mirrors, which reverses the winding of triangles;
    // a zero one answers false.
    bool Parity() const { return Determinant() < 0.0f; }
    Matrix3& Invert();           // inverse as an affine map; singular gives identity
    void Orthogonalize();
};

inline Point3 operator*(const Point3& p, const Matrix3& m) { return m.PointTransform(p); }
// Same result as p * m: the operand order does not switch to column vectors.
inline Point3 operator*(const Matrix3& m, const Point3& p) { return m.PointTransform(p); }
// PointTransform returns a new point, so p.x is not overwritten while y and z still need it.
inline Point3& operator*=(Point3& p, const Matrix3& m) { p = m.PointTransform(p); return p; }
inline Point3 VectorTransform(const Matrix3& m, const Point3& p) { return m.VectorTransform(p); }
inline Point3 VectorTransform(const Point3& p, const Matrix3& m) { return m.VectorTransform(p); }
Matrix3 Inverse(const Matrix3& m);
Matrix3 RotateXMatrix(float angle);
Matrix3 RotateYMatrix(float angle);
Matrix3 RotateZMatrix(float angle);
Matrix3 TransMatrix(const Point3& p);
Matrix3 ScaleMatrix(const Point3& s);
