#include "deform/path_directions.h"

#include "spline3d.h"

namespace {
// Shorter segments count as zero length when looking for a direction.
constexpr float kMinSegment = 1e-6f;

// The segment before knot k, `step` segments back; -1 when there is none.
int SegmentBefore(const Spline3D* s, int k, int step) {
    int g = k - step;
    if (g >= 0) return g;
    if (!s->Closed()) return -1;
    int segs = s->Segments();
    g %= segs;
    return g < 0 ? g + segs : g;
}

// The segment after knot k, `step` segments on; -1 when there is none.
int SegmentAfter(const Spline3D* s, int k, int step) {
    int segs = s->Segments();
    int g = k + step;
    if (g < segs) return g;
    if (!s->Closed()) return -1;
    return g % segs;
}

Point3 ArrivingChord(const Spline3D* s, int k, const Point3& p) {
    int segs = s->Segments();
    for (int step = 1; step <= segs; ++step) {
        int g = SegmentBefore(s, k, step);
        if (g < 0) break;
        if (s->SegmentLength(g) <= kMinSegment) continue;
        Point3 d = (p - s->InterpBezier3D(g, 0.99f, PARAM_NORMALIZED)).Normalize();
        if (d.Length() > 0) return d;
    }
    return Point3();
}

Point3 LeavingChord(const Spline3D* s, int k, const Point3& p) {
    int segs = s->Segments();
    for (int step = 0; step < segs; ++step) {
        int g = SegmentAfter(s, k, step);
        if (g < 0) break;
        if (s->SegmentLength(g) <= kMinSegment) continue;
        Point3 d = (s->InterpBezier3D(g, 0.01f, PARAM_NORMALIZED) - p).Normalize();
        if (d.Length() > 0) return d;
    }
    return Point3();
}
}  // namespace

Point3 ArrivingDirection(const Spline3D* s, int k) {
    if (!s || k < 0 || k >= s->KnotCount()) return Point3();
    Point3 p = s->GetKnotPoint(k);
    Point3 d = ArrivingChord(s, k, p);
    // The start of an open spline continues straight back along its start.
    return d.Length() > 0 ? d : LeavingChord(s, k, p);
}

Point3 LeavingDirection(const Spline3D* s, int k) {
    if (!s || k < 0 || k >= s->KnotCount()) return Point3();
    Point3 p = s->GetKnotPoint(k);
    Point3 d = LeavingChord(s, k, p);
    // The end of an open spline continues straight on.
    return d.Length() > 0 ? d : ArrivingChord(s, k, p);
}

Point3 MitreNormal(const Point3& a, const Point3& b, const Point3& fallback, const Point3& chord) {
    Point3 sum = a + b;
    if (sum.Length() > 1e-5f) return sum.Normalize();
    Point3 f = fallback.Normalize();
    if (f.Length() > 0) return f;
    f = chord.Normalize();
    if (f.Length() > 0) return f;
    return Point3(1, 0, 0);
}
