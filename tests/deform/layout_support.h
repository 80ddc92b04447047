// Shared helpers of the path layout tests: settings, extra fixtures and an
// evaluation of cubic Bezier splines by arc length that does not use the
// host's spline code.
#pragma once
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

#include "deform/segment_deformer.h"
#include "object/row_settings.h"
#include "shape.h"
#include "spline3d.h"
#include "support/spline_fixtures.h"

namespace layout {

constexpr float kPi = 3.14159265358979f;

inline QN_RowSettings Settings(float offsetStart = 0, float offsetEnd = 0, float offsetY = 0, int modelVersion = 16) {
    QN_RowSettings s;
    s.OffsetStart = offsetStart;
    s.OffsetEnd = offsetEnd;
    s.Offset = Point3(0, offsetY, 0);
    s.ModelVersion = modelVersion;
    return s;
}

// A closed spline through the points with the given knot types; automatic
// knots take their handles from their neighbours.
inline Spline3D ClosedSpline(const std::vector<Point3>& pts, const std::vector<int>& types) {
    Spline3D s(KTYPE_CORNER, KTYPE_BEZIER);
    for (size_t i = 0; i < pts.size(); ++i) s.AddKnot(SplineKnot(types[i], LTYPE_CURVE, pts[i], pts[i], pts[i]));
    s.SetClosed(1);
    s.ComputeBezPoints();
    return s;
}

inline bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

inline bool IsUnit(const Point3& p) { return Finite(p) && std::fabs(p.Length() - 1.0f) < 1e-4f; }

// Arc-length evaluation of a spline from its knots and handles alone: dense
// sampling of each cubic, positions by linear interpolation of the sampled
// arc length.
class ReferenceCurve {
public:
    explicit ReferenceCurve(const Spline3D& s, int samplesPerSegment = 4000) {
        int segs = s.Segments();
        int n = s.KnotCount();
        cum_.push_back(0.0);
        for (int g = 0; g < segs; ++g) {
            Point3 p0 = s.GetKnotPoint(g), p1 = s.GetOutVec(g);
            Point3 p2 = s.GetInVec((g + 1) % n), p3 = s.GetKnotPoint((g + 1) % n);
            if (s.GetLineType(g) == LTYPE_LINE) {
                p1 = p0 + (p3 - p0) / 3.0f;
                p2 = p0 + (p3 - p0) * (2.0f / 3.0f);
            }
            for (int j = (g == 0 ? 0 : 1); j <= samplesPerSegment; ++j) {
                double t = (double)j / samplesPerSegment;
                double a = 1 - t;
                Point3 p = p0 * (float)(a * a * a) + p1 * (float)(3 * a * a * t) + p2 * (float)(3 * a * t * t) +
                           p3 * (float)(t * t * t);
                if (!pts_.empty()) cum_.push_back(cum_.back() + (p - pts_.back()).Length());
                pts_.push_back(p);
            }
        }
    }
    double Length() const { return cum_.back(); }
    // The point at arc length d from the start (clamped to the curve).
    Point3 PointAt(double d) const {
        if (d <= 0) return pts_.front();
        if (d >= Length()) return pts_.back();
        size_t i = std::upper_bound(cum_.begin(), cum_.end(), d) - cum_.begin();
        double f = (d - cum_[i - 1]) / std::max(cum_[i] - cum_[i - 1], 1e-12);
        return pts_[i - 1] + (pts_[i] - pts_[i - 1]) * (float)f;
    }
    // Unit direction of travel at arc length d, from a short chord.
    Point3 DirectionAt(double d, double h = 1e-3) const {
        return (PointAt(std::min(d + h, Length())) - PointAt(std::max(d - h, 0.0))).Normalize();
    }

private:
    std::vector<Point3> pts_;
    std::vector<double> cum_;
};

// The cross-section axes of the frame along unit direction t: Y across to the
// left (level), Z up (perpendicular to t unless flat).
inline void FrameAxes(const Point3& t, bool flat, Point3& y, Point3& z) {
    y = Point3(-t.y, t.x, 0.0f).Normalize();
    z = flat ? Point3(0, 0, 1) : (t ^ y);
}

}  // namespace layout
