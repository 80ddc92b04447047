// Frame and angle routines against the host's Euler conversion and atan2.
#include <gtest/gtest.h>
#include <cmath>
#include <random>

#include "deform/angle_helpers.h"
#include "euler.h"
#include "layout_support.h"

using namespace layout;

namespace {

// The rotation as the host builds it: heading and pitch of dir, then Euler
// order 21 (roll about X first, then pitch about Y, then heading about Z).
Point3 HostFrame(const Point3& p, const Point3& dir, float roll) {
    float h = std::atan2(dir.y, dir.x);
    float pitch = -std::atan2(dir.z, std::sqrt(dir.x * dir.x + dir.y * dir.y));
    if (dir.x == 0 && dir.y == 0) h = 0;
    float ang[3] = {h, pitch, roll};
    Matrix3 m;
    EulerToMatrix(ang, m, 21);
    return p * m;
}

TEST(AngleHelpers, MatrixFromDirectionIsTheHostsHeadingPitchRollFrame) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<Point3> dirs = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -3}, {1, 1, 1}, {-2, 0.5f, -1}};
    for (int i = 0; i < 200; ++i) dirs.push_back(Point3(u(rng), u(rng), u(rng)));
    for (const Point3& dir : dirs) {
        float roll = u(rng) * 3.0f;
        Point3 x(1, 0, 0);
        MatrixFromDirection(x, dir, roll, false);
        EXPECT_TRUE(x.Equals(dir.Normalize(), 1e-5f)) << dir.x << " " << dir.y << " " << dir.z;
        Point3 p(u(rng), u(rng), u(rng));
        Point3 q = p;
        MatrixFromDirection(q, dir, roll, false);
        EXPECT_TRUE(q.Equals(HostFrame(p, dir, roll), 1e-5f));
        // zeroX drops the along component before turning.
        Point3 r = p;
        MatrixFromDirection(r, dir, roll, true);
        EXPECT_TRUE(r.Equals(HostFrame(Point3(0, p.y, p.z), dir, roll), 1e-5f));
    }
    // The roll turns the cross-section about the direction (right hand).
    Point3 y(0, 1, 0);
    MatrixFromDirection(y, Point3(1, 0, 0), kPi / 2, false);
    EXPECT_TRUE(y.Equals(Point3(0, 0, 1), 1e-6f));
}

TEST(AngleHelpers, SignedAngle2DIsHeadingLessHalfPi) {
    for (int i = 0; i < 72; ++i) {
        float a = (float)i * kPi / 36.0f;
        for (float len : {0.5f, 3.0f}) {
            Point2 d(len * std::cos(a), len * std::sin(a));
            float got = SignedAngle2D(d);
            float want = std::atan2(d.y, d.x) - kPi / 2;
            float diff = std::remainder(got - want, 2 * kPi);
            EXPECT_NEAR(diff, 0.0f, 1e-5f) << "angle " << a;
        }
    }
    EXPECT_EQ(SignedAngle2D(Point2(0.0f, 0.0f)), 0.0f);
}

TEST(AngleHelpers, RotateToHeadingMatchesTheLevelFrame) {
    for (int i = 0; i < 36; ++i) {
        float a = (float)i * kPi / 18.0f;
        Point3 dir(std::cos(a), std::sin(a), 0);
        Point3 p(5, 2, -3), q = p;
        RotateToHeading(p, Point2(dir.x * 4, dir.y * 4));
        MatrixFromDirection(q, dir, 0, true);
        EXPECT_TRUE(p.Equals(q, 1e-5f)) << a;
    }
}

TEST(AngleHelpers, AngleBetween) {
    EXPECT_NEAR(AngleBetween(Point3(1, 0, 0), Point3(0, 2, 0)), kPi / 2, 1e-6f);
    EXPECT_NEAR(AngleBetween(Point3(1, 0, 0), Point3(1, 1, 0)), kPi / 4, 1e-6f);
    // A bend in a vertical plane, and a reversal, have no XY cross product.
    EXPECT_EQ(AngleBetween(Point3(1, 0, 0), Point3(0, 0, 1)), 0.0f);
    EXPECT_EQ(AngleBetween(Point3(1, 0, 0), Point3(-1, 0, 0)), 0.0f);
    EXPECT_EQ(AngleBetween(Point3(0, 0, 0), Point3(0, 1, 0)), 0.0f);
}

TEST(AngleHelpers, JointRoll) {
    Point3 axis;
    EXPECT_NEAR(JointRoll(Point3(1, 0, 0), Point3(0, 1, 0), axis), 0.0f, 1e-6f);  // a level turn
    EXPECT_TRUE(axis.Equals(Point3(1, 0, 0), 1e-6f));
    EXPECT_NEAR(std::fabs(JointRoll(Point3(1, 0, 0), Point3(0, 0, 1), axis)), kPi / 2, 1e-5f);  // a vertical bend
    // An exact reversal has no side to roll toward.
    float r = JointRoll(Point3(1, 0, 0), Point3(-1, 0, 0), axis);
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_EQ(r, 0.0f);
}

TEST(AngleHelpers, WrapAngle) {
    struct Case { float a, limit, want; } cases[] = {
        {3.0f, kPi / 2, 3.0f - kPi},
        {0.6f, kPi / 2, 0.6f},
        {6.2f, kPi / 2, 0.15707964f},   // one step leaves 6.2 - pi, within pi/20 of pi
        {-3.0f, kPi / 2, -3.0f + kPi},
        {kPi, 4.0f, 0.15707964f},
    };
    for (const Case& c : cases) EXPECT_NEAR(WrapAngle(c.a, c.limit), c.want, 1e-6f) << c.a;
}

}  // namespace
