// The host's geometry conventions, each pinned once.
#include <gtest/gtest.h>
#include <cmath>
#include "max.h"

namespace {
constexpr float kPi = 3.14159265358979f;

TEST(HostMath, RowVectorsAndPostConcatenation) {
    Matrix3 m(1);
    m.RotateZ(kPi / 2);          // +X toward +Y
    m.Translate(Point3(10, 0, 0));
    Point3 p = Point3(1, 0, 0) * m;
    // The rotation takes (1,0,0) to (0,1,0) and the translation then adds 10 in x. With the
    // opposite order the result would be (0,11,0).
    EXPECT_TRUE(p.Equals(Point3(10, 1, 0), 1e-5f));
    EXPECT_TRUE(m.GetTrans().Equals(Point3(10, 0, 0)));
}

TEST(HostMath, RightHandRotations) {
    struct Case { int axis; Point3 from, to; } cases[] = {
        {0, {0, 1, 0}, {0, 0, 1}},   // RotateX turns +Y toward +Z
        {1, {0, 0, 1}, {1, 0, 0}},   // RotateY turns +Z toward +X
        {2, {1, 0, 0}, {0, 1, 0}},   // RotateZ turns +X toward +Y
    };
    for (const auto& c : cases) {
        Matrix3 m(1);
        if (c.axis == 0) m.RotateX(kPi / 2); else if (c.axis == 1) m.RotateY(kPi / 2); else m.RotateZ(kPi / 2);
        EXPECT_TRUE((c.from * m).Equals(c.to, 1e-6f)) << "axis " << c.axis;
    }
}

TEST(HostMath, InverseUndoesAffineMap) {
    Matrix3 m(1);
    // The uneven scale matters: with rotations alone, a transpose of the 3x3 part would pass as
    // its inverse.
    m.RotateX(0.3f); m.RotateY(-1.1f); m.Scale(Point3(2, 3, 0.5f)); m.Translate(Point3(4, -5, 6));
    Point3 p(1.5f, -2.f, 7.f);
    EXPECT_TRUE((p * m * Inverse(m)).Equals(p, 1e-4f));
    EXPECT_TRUE((m * Inverse(m)).Equals(Matrix3(1), 1e-5f));
    // A vector is transformed without the translation, so it equals the transformed point less the
    // translation row.
    EXPECT_TRUE(m.VectorTransform(Point3(1, 0, 0)).Equals(m.PointTransform(Point3(1, 0, 0)) - m.GetTrans(), 1e-5f));
}

TEST(HostMath, EulerCode21HeadingAndPitch) {
    for (float h : {0.f, 0.7f, -2.1f, 3.f})
        for (float p : {0.f, 0.4f, -1.2f}) {
            // Heading, pitch and roll in this order. The roll of 0.9 is there to show that it does
            // not alter where +X goes.
            float ang[3] = {h, p, 0.9f};
            Matrix3 m;
            EulerToMatrix(ang, m, 21);
            Point3 d = Point3(1, 0, 0) * m;
            // A positive pitch turns +X downward: heading 0 and pitch 0.4 give about (0.921, 0,
            // -0.389).
            Point3 want(std::cos(p) * std::cos(h), std::cos(p) * std::sin(h), -std::sin(p));
            EXPECT_TRUE(d.Equals(want, 1e-5f)) << h << " " << p;
        }
    // Roll is applied first, about X: it leaves +X alone.
    float roll[3] = {0, 0, 1.0f};
    Matrix3 r;
    EulerToMatrix(roll, r, 21);
    EXPECT_TRUE((Point3(0, 1, 0) * r).Equals(Point3(0, std::cos(1.f), std::sin(1.f)), 1e-6f));
}

TEST(HostMath, EulerCodes1And2AreInverses) {
    float x = 0.3f, y = -1.2f, z = 2.2f;
    // Inverting a chain of rotations reverses their order and negates each angle, so a1 lists the
    // angles of a2 backwards with the signs changed.
    float a1[3] = {-x, -z, -y}, a2[3] = {y, z, x};
    Matrix3 m1, m2;
    EulerToMatrix(a1, m1, 1);
    EulerToMatrix(a2, m2, 2);
    EXPECT_TRUE((m1 * m2).Equals(Matrix3(1), 1e-5f));
    EXPECT_TRUE((m2 * m1).Equals(Matrix3(1), 1e-5f));
}

TEST(HostMath, NormalizeZeroAndEmptyBox) {
    // Dividing by a length of 0 would give NaN; a zero vector must come back as zero.
    Point3 z = Point3(0, 0, 0).Normalize();
    EXPECT_EQ(z, Point3(0, 0, 0));
    EXPECT_FALSE(std::isnan(Normalize(Point3()).x));
    Box3 b;
    EXPECT_TRUE(b.IsEmpty());
    // An empty box has its corners swapped at the far limits, so the first point added replaces
    // both. Its width is therefore negative until then.
    EXPECT_EQ(b.pmin.x, 1e30f);
    EXPECT_EQ(b.pmax.z, -1e30f);
    EXPECT_LT(b.Width().x, 0.f);
    b += Point3(1, 2, 3);
    b += Point3(-1, 0, 5);
    EXPECT_FALSE(b.IsEmpty());
    // The two points span (-1,0,3) to (1,2,5), whose middle is (0,1,4).
    EXPECT_TRUE(b.Center().Equals(Point3(0, 1, 4)));
    Matrix3 t(1); t.Translate(Point3(1, 1, 1));
    EXPECT_TRUE((b * t).pmin.Equals(Point3(0, 1, 4)));
    // Transforming the swapped corners as if they were real would turn the empty box into a huge
    // one.
    EXPECT_TRUE((Box3() * t).IsEmpty());
}

TEST(HostMath, DotCrossAndComponentwise) {
    Point3 a(1, 2, 3), b(4, 5, 6);
    EXPECT_FLOAT_EQ(a % b, 32.f);
    EXPECT_EQ(Point3(1, 0, 0) ^ Point3(0, 1, 0), Point3(0, 0, 1));
    EXPECT_EQ(a * b, Point3(4, 10, 18));
    EXPECT_EQ(b / a, Point3(4, 2.5f, 2));
}

TEST(HostMath, BigMatrixDeterminantAndInverse) {
    BigMatrix m(3, 3);
    // The values are symmetric, so the test does not depend on whether val is stored by rows or by
    // columns.
    float v[9] = {2, 1, 0, 1, 3, 1, 0, 1, 4};
    for (int i = 0; i < 9; ++i) m.val[i] = v[i];
    // Expanded along the first row: 2 * (3*4 - 1*1) - 1 * (1*4 - 1*0) = 22 - 4 = 18.
    EXPECT_NEAR(m.Det(), 18.f, 1e-5f);
    BigMatrix inv = m;
    // Invert works in place and returns the determinant of the matrix as it was, so m is kept
    // apart for the product below. A singular matrix answers 0.
    EXPECT_NEAR(inv.Invert(), 18.f, 1e-5f);
    BigMatrix id = m * inv;
    for (int i = 0; i < 3; ++i) for (int j = 0; j < 3; ++j) EXPECT_NEAR(id.Get(i, j), i == j ? 1.f : 0.f, 1e-5f);
    BigMatrix sing(3, 3);
    EXPECT_EQ(sing.Invert(), 0.f);
}

TEST(HostCore, IntervalsAndTabs) {
    Interval a(0, 100), b(50, 200);
    EXPECT_EQ(a & b, Interval(50, 100));
    EXPECT_TRUE((a & Interval(150, 200)).Empty());
    EXPECT_TRUE(FOREVER.InInterval(123456));
    EXPECT_FALSE(NEVER.InInterval(0));
    Tab<int> t;
    int vals[3] = {3, 1, 2};
    // Append answers the index of the first element added, which is 0 in an empty table.
    EXPECT_EQ(t.Append(3, vals), 0);
    t.Sort([](const void* x, const void* y) { return *(const int*)x - *(const int*)y; });
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[2], 3);
    t.Delete(0, 1);
    EXPECT_EQ(t.Count(), 2);
    // Growing from 2 to 4 fills the new elements with zero.
    t.SetCount(4);
    EXPECT_EQ(t[3], 0);
#ifndef NDEBUG
    // The index equals the count, one past the end. The check is expected only where NDEBUG is not
    // defined.
    EXPECT_THROW((void)t[4], MaxSDK::Util::TabOutOfRangeException);
#endif
}

TEST(HostCore, MeshMovesAndFlipsKeepTextureInStep) {
    Mesh m;
    m.setNumVerts(3); m.setNumFaces(1); m.setNumTVerts(3); m.setNumTVFaces(1);
    m.verts[1] = Point3(1, 0, 0); m.verts[2] = Point3(0, 1, 0);
    m.faces[0].setVerts(0, 1, 2); m.faces[0].setEdgeVisFlags(1, 0, 1); m.faces[0].setMatID(7);
    m.tvFace[0].setTVerts(0, 1, 2);
    // Swaps corners 1 and 2, giving 0, 2, 1 for the vertices and the texture corners alike. Edges
    // 0 and 2 trade their visibility with the swap, while the hidden edge b-c stays in the middle.
    m.FlipNormal(0);
    EXPECT_EQ(m.faces[0].v[1], 2u);
    EXPECT_EQ(m.tvFace[0].t[1], 2u);
    EXPECT_EQ(m.faces[0].getEdgeVis(0), 1);  // old edge c-a
    EXPECT_EQ(m.faces[0].getEdgeVis(2), 1);  // old edge a-b
    EXPECT_EQ(m.faces[0].getMatID(), 7);
    Mesh moved(std::move(m));
    EXPECT_EQ(moved.numFaces, 1);
    // A moved-from mesh is left empty, with its counts at zero and its pointers null.
    EXPECT_EQ(m.numFaces, 0);
    EXPECT_EQ(m.verts, nullptr);
    EXPECT_TRUE(moved.getBoundingBox().pmax.Equals(Point3(1, 1, 0)));
}
}  // namespace
