// Sideways outlines of the path splines for rows with an "OffsetY".
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "deform/spline_path.h"
#include "spline3d.h"

namespace {
constexpr float kStraightCos = -0.9999939f;  // the path bends by less than about 0.2 degrees
constexpr float kRadiusBound = 1e12f;
constexpr float kHalfPi = 1.5707964f;
const Point2 kFarPoint(FLT_MAX, FLT_MAX);

Point2 XY(const Point3& p) { return Point2(p.x, p.y); }

// The mitre distance for half-angle a, with the sign of h; h itself where the
// mitre cannot be measured.
float Mitre(float h, float a) {
    float ta = std::tan(a);
    if (std::fabs(ta) < FLT_EPSILON) return h;
    // This is |h| / |sin a|, with the sign of h put back because squaring loses it. At a
    // right-angle corner a is -45 degrees, and h = -5 gives -7.07.
    float r = std::sqrt((h / ta) * (h / ta) + h * h);
    return h < 0 ? -r : r;
}
}  // namespace

// Intersects the line through a perpendicular to u with the line through b perpendicular to v, so
// the end tangents of an arc give its centre: a = (0,0), b = (10,10), u = (1,0), v = (0,1) yield
// (0,10). Parallel lines yield kFarPoint.
Point2 LineIntersect2D(const Point2& a, const Point2& b, const Point2& u, const Point2& v) {
    Point2 res = kFarPoint;
    if (std::fabs(u.x * v.y - u.y * v.x) <= FLT_EPSILON) return res;
    Point2 p(-u.y, u.x), q(-v.y, v.x);
    if (std::fabs(p.x) < FLT_EPSILON) {
        res.x = a.x;
        res.y = (a.x - b.x) * q.y / q.x + b.y;
    } else if (std::fabs(q.x) < FLT_EPSILON) {
        res.x = b.x;
        res.y = (b.x - a.x) * p.y / p.x + a.y;
    } else if (std::fabs(p.y) < FLT_EPSILON) {
        res.y = a.y;
        res.x = (a.y - b.y) * q.x / q.y + b.x;
    } else if (std::fabs(q.y) < FLT_EPSILON) {
        res.y = b.y;
        res.x = (b.y - a.y) * p.x / p.y + a.x;
    } else {
        float m1 = p.x / p.y, m2 = q.x / q.y;
        res.y = (m1 * a.y - m2 * b.y + b.x - a.x) / (m1 - m2);
        res.x = m1 * (res.y - a.y) + a.x;
    }
    return res;
}

bool QN_SplinePath::SetScaleFromOffset(const Point3& offset, float distance) {
    Scale = 1.0f;
    float lo = offset.Length();
    float ld = std::fabs(distance);
    if (lo > 0 && std::fabs(lo - ld) / lo > FLT_EPSILON) {
        Scale = ld / lo;
        return true;
    }
    return false;
}

// Estimates the radii at the segment's start (x) and end (y) by crossing the normals of its end
// chords. FLT_MAX stands for parallel ends or no such segment, -FLT_MAX for a turn of more than 90
// degrees in plan; BuildOffsetSpline treats the two differently, so they must stay distinct.
Point2 QN_SplinePath::GetSegmentRadii(int spline, int segment) {
    Spline3D* s = SourceShape ? SourceShape->GetSpline(spline) : nullptr;
    if (!s || segment < 0 || segment >= s->Segments()) return kFarPoint;
    const int n = s->KnotCount();
    Point3 p0 = s->GetKnotPoint(segment);
    Point3 p1 = s->GetKnotPoint((segment + 1) % n);
    Point3 d0 = (s->InterpBezier3D(segment, 0.01f, PARAM_NORMALIZED) - p0).Normalize();
    Point3 d1 = (s->InterpBezier3D(segment, 0.99f, PARAM_NORMALIZED) - p1).Normalize();
    d0.z = 0;
    d1.z = 0;
    if (d0 % d1 > 0) return Point2(-FLT_MAX, -FLT_MAX);
    Point2 c = LineIntersect2D(XY(p0), XY(p1), XY(d0), XY(d1));
    if (std::fabs(c.x - FLT_MAX) <= 1e-6f && std::fabs(c.y - FLT_MAX) <= 1e-6f) return kFarPoint;
    return Point2((XY(p0) - c).Length(), (XY(p1) - c).Length());
}

// Measures part of segment g as five chords between samples moved sideways by offset. Positive is
// to the right of travel, which is why the left-hand outline of a positive width passes a negative
// h.
float QN_SplinePath::GetOffsetArcLength(Spline3D* s, int g, float u0, float u1, float offset) {
    const int n = s->KnotCount();
    const bool closed = s->Closed() != 0;
    const float step = (u1 - u0) / 5.0f;
    float ts[6] = {u0, u0 + step, u0 + 2 * step, u0 + 3 * step, u0 + 4 * step, u1};
    Point3 pts[6];
    for (int j = 0; j < 6; ++j) {
        float t = ts[j];
        Point3 p = s->InterpBezier3D(g, t, PARAM_SIMPLE);
        if (offset != 0.0f) {
            Point3 lo, hi;
            // The sideways direction comes from points 0.01 either side. At the segment's ends a
            // closed spline borrows the neighbouring segment, while an open one stops at the end
            // point.
            if (j == 0 && t - 0.01f < 0)
                lo = closed && n > 0 ? s->InterpBezier3D((g + n - 1) % n, t - 0.01f + 1.0f, PARAM_SIMPLE)
                                     : s->InterpBezier3D(g, 0.0f, PARAM_SIMPLE);
            else
                lo = s->InterpBezier3D(g, t - 0.01f, PARAM_SIMPLE);
            if (j == 5 && t + 0.01f > 1)
                hi = closed && n > 0 ? s->InterpBezier3D((g + 1) % n, t + 0.01f - 1.0f, PARAM_SIMPLE)
                                     : s->InterpBezier3D(g, 1.0f, PARAM_SIMPLE);
            else
                hi = s->InterpBezier3D(g, t + 0.01f, PARAM_SIMPLE);
            Point3 e = (hi - lo).Normalize();
            e.z = 0;
            p += Point3(e.y, -e.x, 0.0f) * offset;
        }
        pts[j] = p;
    }
    float len = 0;
    for (int j = 0; j < 5; ++j) len += (pts[j + 1] - pts[j]).Length();
    return len;
}

// Builds the outline knot for knot, half the width to the left and at the same heights. The new
// spline is added before the source is looked up, so WorkShape gains one even when the source is
// missing.
void QN_SplinePath::BuildOffsetSpline(int spline, float width) {
    Scale = 1.0f;
    float d = width / 2.0f;
    float h = -d;
    Spline3D* out = WorkShape.NewSpline(KTYPE_CORNER, KTYPE_BEZIER, PARM_UNIFORM);
    Spline3D* src = SourceShape ? SourceShape->GetSpline(spline) : nullptr;
    if (!src) return;
    Spline3D s(*src);
    const int n = s.KnotCount();
    const bool closed = s.Closed() != 0;
    const int segs = s.Segments();
    auto at = [&](int seg, float u) { return s.InterpBezier3D(seg, u, PARAM_NORMALIZED); };

    // New handles: the knot's handles scaled in XY by the ratio of the
    // outline's curvature radius (or half-segment length) to the path's.
    auto handles = [&](int k, const Point3& p, const Point3& o, const Point3& q, Point3& inH, Point3& outH) {
        const bool first = !closed && k == 0;
        const bool last = !closed && k == n - 1;
        const int prev = closed ? (k + n - 1) % n : k - 1;
        float lenIn = 1, lenInOff = 1, lenOut = 1, lenOutOff = 1;
        if (!first && prev >= 0 && prev < segs) {
            lenIn = GetOffsetArcLength(&s, prev, 0.5f, 1.0f, 0.0f);
            lenInOff = GetOffsetArcLength(&s, prev, 0.5f, 1.0f, h);
        }
        if (!last && k < segs) {
            lenOut = GetOffsetArcLength(&s, k, 0.0f, 0.5f, 0.0f);
            lenOutOff = GetOffsetArcLength(&s, k, 0.0f, 0.5f, h);
        }
        float ratioIn = lenIn >= FLT_EPSILON ? lenInOff / lenIn : 1.0f;
        float ratioOut = lenOut >= FLT_EPSILON ? lenOutOff / lenOut : 1.0f;
        // The arc ratio tells which side of the bend the outline is on: not shorter counts as
        // outside, where the radius grows. With radius 10 and an offset of 5 the scale is 1.5
        // outside and 0.5 inside.
        float signIn = ratioIn < 1 ? -1.0f : 1.0f;
        float signOut = ratioOut < 1 ? -1.0f : 1.0f;
        float rEnd = GetSegmentRadii(spline, first ? 0 : prev).y;
        float rStart = GetSegmentRadii(spline, k).x;
        float m = o.Length();
        float scaleIn = rEnd >= FLT_EPSILON ? (rEnd + signIn * m) / rEnd : ratioIn;
        float scaleOut = rStart >= FLT_EPSILON ? (rStart + signOut * m) / rStart : ratioOut;
        // A finite radius overrides the arc ratio. A straight or absent neighbour, at FLT_MAX,
        // then takes the same ratio, while a segment marked -FLT_MAX keeps its own arc ratio.
        if (std::fabs(rEnd) < kRadiusBound) {
            ratioIn = scaleIn;
            if (rStart >= kRadiusBound) ratioOut = ratioIn;
        }
        if (std::fabs(rStart) < kRadiusBound) {
            ratioOut = scaleOut;
            if (rEnd >= kRadiusBound) ratioIn = ratioOut;
        }
        Point3 hIn = s.GetInVec(k) - p, hOut = s.GetOutVec(k) - p;
        inH = q + Point3(hIn.x * ratioIn, hIn.y * ratioIn, hIn.z);
        outH = q + Point3(hOut.x * ratioOut, hOut.y * ratioOut, hOut.z);
    };

    if (closed) {
        for (int k = 0; k < n; ++k) {
            const int prev = (k + n - 1) % n;
            Point3 p = s.GetKnotPoint(k);
            Point3 dIn = (at(prev, 0.99f) - p).Normalize();
            Point3 dOut = (at(k, 0.01f) - p).Normalize();
            Point3 t = (dOut - dIn).Normalize();
            t.z = 0;
            float c = dIn % dOut;
            float r = h;
            // Half the angle between the two chords sets the mitre. The clamp is needed because
            // rounding can push the dot product past 1, where acos gives NaN.
            if (c >= kStraightCos) r = Mitre(h, -std::acos(std::clamp(c, -1.0f, 1.0f)) / 2.0f);
            Point3 o(t.y * r, -t.x * r, 0.0f);
            Point3 q = p + o;
            Point3 inH, outH;
            handles(k, p, o, q, inH, outH);
            out->AddKnot(SplineKnot(s.GetKnotType(k), s.GetLineType(k), q, inH, outH));
        }
        out->SetClosed(1);
    } else {
        bool scaleTested = false;
        for (int k = 0; k < n; ++k) {
            const bool end = k == 0 || k == n - 1;
            Point3 p = s.GetKnotPoint(k);
            Point3 t;
            float c = -1.0f;
            if (k == 0) {
                t = (at(0, 0.01f) - p).Normalize();
            } else if (k == n - 1) {
                t = (p - at(n - 2, 0.99f)).Normalize();
            } else {
                Point3 dIn = (at(k - 1, 0.99f) - p).Normalize();
                Point3 dOut = (at(k, 0.01f) - p).Normalize();
                t = (dOut - dIn).Normalize();
                c = dIn % dOut;
            }
            t.z = 0;
            float a = c >= kStraightCos ? -std::acos(std::clamp(c, -1.0f, 1.0f)) / 2.0f : kHalfPi;
            Point3 o;
            // End knots have no second segment to mitre with and near-straight ones need no mitre,
            // so both move by d itself. The exact test on kHalfPi works because a was assigned
            // that constant.
            if (end || std::fabs(std::tan(a)) <= FLT_EPSILON || a == kHalfPi)
                o = Point3(-t.y * d, t.x * d, 0.0f);
            else {
                float r = Mitre(h, a);
                o = Point3(t.y * r, -t.x * r, 0.0f);
            }
            if (k == 0 && !scaleTested) {
                // A path that leaves its first knot out of the XY plane gets
                // every offset enlarged so that this knot lands at d.
                scaleTested = true;
                // A start climbing at 45 degrees leaves o at 0.707 d, so d grows by 1.414 and the
                // loop restarts at knot 0 before any knot is added. h must follow d, because the
                // handles lambda reads it by reference.
                if (SetScaleFromOffset(o, d)) {
                    d *= Scale;
                    h = -d;
                    k = -1;
                    continue;
                }
            }
            Point3 q = p + o;
            Point3 inH, outH;
            handles(k, p, o, q, inH, outH);
            out->AddKnot(SplineKnot(end ? KTYPE_BEZIER_CORNER : s.GetKnotType(k), LTYPE_CURVE, q, inH, outH));
        }
    }
    // This waits until all knots are in; the shape's cached geometry is dropped last so that it
    // cannot predate the new spline.
    out->ComputeBezPoints();
    WorkShape.InvalidateGeomCache();
}
