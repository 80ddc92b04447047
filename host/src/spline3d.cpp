// Spline3D: knots, evaluation and the arc-length tables.
#include "spline3d.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Stores a spline as knots and caches, per segment, polynomial coefficients, length and tables
// between arc length and curve parameter. Changes of shape run ComputeSegment on the segments they
// touch, then UpdatePrefix for the running lengths in cum_; changes that shift segment indices
// rebuild everything. Evaluation reads these caches: a whole-spline parameter becomes a segment
// and a local parameter, and normalised lookups on curved segments turn an arc-length fraction
// into the cubic's parameter through SimpleParam. Lengths are integrated in double and stored as
// float.
struct V3 {
    double x = 0, y = 0, z = 0;
    V3() = default;
    V3(double a, double b, double c) : x(a), y(b), z(c) {}
    explicit V3(const Point3& p) : x(p.x), y(p.y), z(p.z) {}
    V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator*(double f) const { return {x * f, y * f, z * f}; }
    double Len() const { return std::sqrt(x * x + y * y + z * z); }
    Point3 P() const { return Point3((float)x, (float)y, (float)z); }
};

struct Cubic {
    V3 p0, p1, p2, p3;
    V3 At(double t) const {
        double s = 1 - t;
        return p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
    }
    V3 D(double t) const {
        double s = 1 - t;
        return (p1 - p0) * (3 * s * s) + (p2 - p1) * (6 * s * t) + (p3 - p2) * (3 * t * t);
    }
    double Speed(double t) const { return D(t).Len(); }
    // Length of the control polygon: a scale for the tolerances.
    double Scale() const { return (p1 - p0).Len() + (p2 - p1).Len() + (p3 - p2).Len(); }
};

// Five-point Gauss-Legendre rule for the arc length over [a, b].
double Gauss5(const Cubic& c, double a, double b) {
    static const double xs[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                                 0.9061798459386640};
    static const double ws[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665,
                                 0.2369268850561891, 0.2369268850561891};
    // The nodes lie in [-1, 1] and the weights add up to 2, so h scales the sum to the interval: a
    // constant speed of 4 over [0, 0.5] gives 8 * 0.25 = 2.
    double h = 0.5 * (b - a), m = 0.5 * (a + b), sum = 0;
    for (int i = 0; i < 5; ++i) sum += ws[i] * c.Speed(m + h * xs[i]);
    return sum * h;
}

// Compares one rule over the interval with two over its halves and splits while they differ by
// more than tol. Each half gets half the tolerance, so the parts together stay within the
// caller's. A start depth of 10 bounds the work at 1024 innermost calls.
double Adaptive(const Cubic& c, double a, double b, double whole, double tol, int depth) {
    double m = 0.5 * (a + b);
    double left = Gauss5(c, a, m), right = Gauss5(c, m, b);
    if (depth <= 0 || !(std::fabs(left + right - whole) > tol)) return left + right;  // NaN stops too
    return Adaptive(c, a, m, left, tol * 0.5, depth - 1) + Adaptive(c, m, b, right, tol * 0.5, depth - 1);
}

float Clamp01(float t) {
    if (!(t >= 0.0f)) return 0.0f;  // also NaN
    return t > 1.0f ? 1.0f : t;
}

// Direction of a cubic where its derivative vanishes: toward the next
// distinct control point at the ends, a central difference inside.
V3 LimitDirection(const Cubic& c, double t) {
    // Relative to the curve's size, so small and large splines are judged alike. The floor keeps
    // the threshold above zero when all control points coincide.
    double tiny = 1e-9 * std::max(c.Scale(), 1e-30);
    if (t <= 1e-4) {
        // With p1 on p0 the curve leaves p0 toward p2, and with p2 there as well toward p3, hence
        // the order of the candidates.
        const V3 cand[3] = {c.p1 - c.p0, c.p2 - c.p0, c.p3 - c.p0};
        for (const V3& v : cand)
            if (v.Len() > tiny) return v;
    } else if (t >= 1 - 1e-4) {
        const V3 cand[3] = {c.p3 - c.p2, c.p3 - c.p1, c.p3 - c.p0};
        for (const V3& v : cand)
            if (v.Len() > tiny) return v;
    } else {
        double h = 1e-3;
        V3 v = c.At(std::min(1.0, t + h)) - c.At(std::max(0.0, t - h));
        if (v.Len() > tiny) return v;
        v = c.p3 - c.p0;
        if (v.Len() > tiny) return v;
    }
    return {};
}

Point3 UnitOf(const V3& v) {
    double l = v.Len();
    // Catches NaN as well as zero; both give a default point instead of a division.
    if (!(l > 0)) return Point3();
    return Point3((float)(v.x / l), (float)(v.y / l), (float)(v.z / l));
}

}  // namespace

Spline3D::Spline3D(int itype, int dtype, int ptype) : itype_(itype), dtype_(dtype), ptype_(ptype) {
    // cum_ holds one entry more than there are segments, so an empty spline has the single entry
    // 0.
    cum_.assign(1, 0.0f);
}

void Spline3D::NewSpline() {
    knots_.clear();
    closed_ = false;
    RebuildAll();
}

void Spline3D::InvalidateGeomCache() { RebuildAll(); }

void Spline3D::SetClosed(int flag) {
    bool c = flag != 0;
    if (c == closed_) return;
    closed_ = c;
    // The closing segment appears or goes, which changes the size of the per-segment arrays.
    RebuildAll();
}

int Spline3D::AddKnot(const SplineKnot& k, int where) {
    int n = KnotCount();
    if (where < 0 || where >= n) {
        knots_.push_back(k);
        // Appending leaves the earlier segments' indices alone, so their cached data can stay and
        // the arrays only grow.
        int segs = Segments();
        segLen_.resize((size_t)segs, 0.0f);
        table_.resize((size_t)segs * kStride, 0.0f);
        solveMask_.resize((size_t)segs, 0u);
        geom_.resize((size_t)segs);
        cum_.resize((size_t)segs + 1, 0.0f);
        int last = n;  // index of the new knot
        int lo = segs;
        // Appending knot 3 to an open spline creates segment 2, and segment 3 is skipped as out of
        // range. On a closed one, segment 2 now ends at the new knot and segment 3 leads back to
        // knot 0, so both are measured.
        for (int seg : {last - 1, last}) {
            int s = WrapSeg(seg);
            if (s < 0) continue;
            ComputeSegment(s);
            lo = std::min(lo, s);
        }
        UpdatePrefix(lo);
        return last;
    }
    knots_.insert(knots_.begin() + where, k);
    // Segments from the insertion point on change index, so data cached by index no longer fits.
    RebuildAll();
    return where;
}

int Spline3D::DeleteKnot(int where) {
    if (where < 0 || where >= KnotCount()) return FALSE;
    knots_.erase(knots_.begin() + where);
    RebuildAll();
    return TRUE;
}

// Returns the index to compute, or -1 for no such segment. On a closed spline of 4 segments, -1
// becomes 3, the segment ending at knot 0; the added segs corrects the negative remainder.
int Spline3D::WrapSeg(int seg) const {
    int segs = Segments();
    if (segs <= 0) return -1;
    if (closed_) return ((seg % segs) + segs) % segs;
    return (seg >= 0 && seg < segs) ? seg : -1;
}

void Spline3D::RebuildSegments(int first, int last) {
    int segs = Segments();
    // Stays at segs when no segment is valid, and UpdatePrefix then has nothing to do. On a
    // wrapped range it ends as the lowest index touched, from which the running lengths must be
    // redone.
    int lo = segs;
    for (int seg = first; seg <= last; ++seg) {
        int s = WrapSeg(seg);
        if (s < 0) continue;
        ComputeSegment(s);
        lo = std::min(lo, s);
    }
    UpdatePrefix(lo);
}

void Spline3D::SetKnot(int i, const SplineKnot& k) {
    if (i < 0 || i >= KnotCount()) return;
    knots_[(size_t)i] = k;
    // A knot ends segment i - 1 and starts segment i; both read its point.
    RebuildSegments(i - 1, i);
}

SplineKnot Spline3D::GetKnot(int i) const {
    if (i < 0 || i >= KnotCount()) return SplineKnot();
    return knots_[(size_t)i];
}

int Spline3D::GetKnotType(int i) const { return (i >= 0 && i < KnotCount()) ? knots_[(size_t)i].Ktype() : KTYPE_CORNER; }

void Spline3D::SetKnotType(int i, int type) {
    if (i < 0 || i >= KnotCount()) return;
    knots_[(size_t)i].SetKtype(type);
}

int Spline3D::GetLineType(int i) const { return (i >= 0 && i < KnotCount()) ? knots_[(size_t)i].Ltype() : LTYPE_CURVE; }

void Spline3D::SetLineType(int i, int type) {
    if (i < 0 || i >= KnotCount()) return;
    knots_[(size_t)i].SetLtype(type);
    RebuildSegments(i, i);
}

int Spline3D::GetMatID(int seg) const { return (seg >= 0 && seg < KnotCount()) ? knots_[(size_t)seg].GetMatID() : 0; }

void Spline3D::SetMatID(int seg, int id) {
    // No rebuild: the material ID has no part in the cached geometry.
    if (seg >= 0 && seg < KnotCount()) knots_[(size_t)seg].SetMatID(id);
}

Point3 Spline3D::GetKnotPoint(int i) const { return (i >= 0 && i < KnotCount()) ? knots_[(size_t)i].Knot() : Point3(); }
Point3 Spline3D::GetInVec(int i) const { return (i >= 0 && i < KnotCount()) ? knots_[(size_t)i].InVec() : Point3(); }
Point3 Spline3D::GetOutVec(int i) const { return (i >= 0 && i < KnotCount()) ? knots_[(size_t)i].OutVec() : Point3(); }

void Spline3D::SetKnotPoint(int i, const Point3& p) {
    if (i < 0 || i >= KnotCount()) return;
    knots_[(size_t)i].SetKnot(p);
    RebuildSegments(i - 1, i);
}

void Spline3D::SetInVec(int i, const Point3& p) {
    if (i < 0 || i >= KnotCount()) return;
    knots_[(size_t)i].SetInVec(p);
    // The incoming handle shapes just the segment that ends at this knot.
    RebuildSegments(i - 1, i - 1);
}

void Spline3D::SetOutVec(int i, const Point3& p) {
    if (i < 0 || i >= KnotCount()) return;
    knots_[(size_t)i].SetOutVec(p);
    RebuildSegments(i, i);
}

// Places the handles of corner and auto knots and leaves those of other knot types as they are. It
// reads only the points of neighbouring knots, never their handles, so the order in which knots
// are visited does not matter.
void Spline3D::ComputeBezPoints() {
    const int n = KnotCount();
    // Knots whose handles move; only the segments beside them are measured again.
    std::vector<char> moved((size_t)n, 0);
    for (int k = 0; k < n; ++k) {
        SplineKnot& kn = knots_[(size_t)k];
        const Point3 p = kn.Knot(), in = kn.InVec(), out = kn.OutVec();
        if (kn.Ktype() == KTYPE_CORNER) {
            kn.SetInVec(p);
            kn.SetOutVec(p);
        } else if (kn.Ktype() == KTYPE_AUTO) {
            bool hasPrev = k > 0 || closed_;
            bool hasNext = k < n - 1 || closed_;
            // At the end of an open spline the missing neighbour is replaced by the knot itself,
            // so the handle on that side has length zero and lands on the knot.
            Point3 prev = hasPrev ? knots_[(size_t)((k + n - 1) % n)].Knot() : p;
            Point3 next = hasNext ? knots_[(size_t)((k + 1) % n)].Knot() : p;
            // The handles lie along the line from previous to next knot, each a third of the
            // distance to its own neighbour. Knots at x = 0, 3 and 9 give the middle one handles
            // at x = 2 and 5.
            Point3 t = (next - prev).Normalize();
            kn.SetInVec(p - t * ((p - prev).Length() / 3.0f));
            kn.SetOutVec(p + t * ((next - p).Length() / 3.0f));
        }
        moved[(size_t)k] = kn.InVec() != in || kn.OutVec() != out;
    }
    const int segs = Segments();
    int lo = segs;
    for (int seg = 0; seg < segs; ++seg) {
        // A segment depends on the outgoing handle of its first knot and the incoming one of its
        // second, so either knot's move calls for a new measurement.
        if (!moved[(size_t)seg] && !moved[(size_t)((seg + 1) % n)]) continue;
        ComputeSegment(seg);
        lo = std::min(lo, seg);
    }
    UpdatePrefix(lo);
}

void Spline3D::ControlPoints(int seg, Point3& p0, Point3& p1, Point3& p2, Point3& p3) const {
    int n = KnotCount();
    const SplineKnot& a = knots_[(size_t)seg];
    // The modulo joins the last knot to knot 0 for the closing segment. The caller must pass a
    // valid segment, as no range is checked here.
    const SplineKnot& b = knots_[(size_t)((seg + 1) % n)];
    p0 = a.Knot();
    p1 = a.OutVec();
    p2 = b.InVec();
    p3 = b.Knot();
}

bool Spline3D::IsLineSegment(int seg) const { return knots_[(size_t)seg].Ltype() == LTYPE_LINE; }

namespace {
Cubic MakeCubic(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3) {
    return Cubic{V3(p0), V3(p1), V3(p2), V3(p3)};
}
// A straight segment evaluates at normalised parameters as the chord at
// uniform speed: a line segment, or one whose handles sit on its knots.
bool IsStraight(bool line, const Point3& p0, const Point3& p1, const Point3& p2, const Point3& p3) {
    return line || (p1 == p0 && p2 == p3);
}
}  // namespace

namespace {
constexpr int kSteps = Spline3D::kTableSteps;

// The parameter t of a cubic at arc length s, given a forward table of
// cumulative lengths at t = j / kSteps: a binary search, then a safeguarded
// Newton solve inside one table interval.
template <class Table>
double SolveForward(const Cubic& cu, const Table* fwd, double s, double len) {
    if (s <= 0) return 0.0;
    if (s >= len) return 1.0;
    // The first entry greater than s, less one, starts the interval that holds s. The clamp covers
    // a target that rounding pushes past the table.
    int j = (int)(std::upper_bound(fwd, fwd + kSteps + 1, (Table)s) - fwd) - 1;
    j = std::clamp(j, 0, kSteps - 1);
    double lo = (double)j / kSteps, hi = (double)(j + 1) / kSteps;
    // base stays at the interval's start while lo moves, because s0 is the length up to that point
    // and the integral below must begin there.
    const double base = lo, s0 = fwd[j], s1 = fwd[j + 1];
    // First guess by linear interpolation: s = 3 between entries 2 and 4 starts halfway through
    // the interval.
    double t = s1 > s0 ? lo + (hi - lo) * std::clamp((s - s0) / (s1 - s0), 0.0, 1.0) : lo;
    const double tol = 1e-8 * len;
    for (int it = 0; it < 40; ++it) {
        double f = s0 + Gauss5(cu, base, t) - s;
        if (std::fabs(f) <= tol) break;
        // Arc length does not decrease with t, so the sign of the miss tells which side of the
        // bracket to move.
        if (f > 0) hi = t; else lo = t;
        if (hi - lo < 1e-12) break;
        double sp = cu.Speed(t);
        // The derivative of arc length is the speed, which makes this the Newton step. A step that
        // leaves the bracket, or a zero speed, falls back to bisection.
        double next = sp > 0 ? t - f / sp : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
        t = next;
    }
    return t;
}

// Cubic Hermite interpolation of t(u) inside interval j at fraction f; der
// holds dt/du already divided by the number of intervals.
inline double HermiteParam(const float* inv, const float* der, int j, double f) {
    const double t0 = inv[j], t1 = inv[j + 1], m0 = der[j], m1 = der[j + 1];
    // t0 + f (m0 + f (c2 + f c3)), the Hermite cubic in power form.
    const double dt = t1 - t0;
    // At f = 1 the terms add up to t0 + dt, so neighbouring intervals meet at their node. With m0
    // = m1 = dt both coefficients are 0 and the result is linear.
    const double c2 = 3 * dt - 2 * m0 - m1, c3 = m0 + m1 - 2 * dt;
    double t = t0 + f * (m0 + f * (c2 + f * c3));
    // The cubic can overshoot; clamping keeps the parameter inside its own interval.
    return t < t0 ? t0 : (t > t1 ? t1 : t);
}
}  // namespace

void Spline3D::ComputeSegment(int seg) {
    Point3 a, b, c, d;
    ControlPoints(seg, a, b, c, d);
    // A segment's part of table_ holds three runs of kSteps + 1 values: length at each t, then t
    // at each length fraction, then the slope of that second table.
    float* fwd = &table_[(size_t)seg * kStride];
    float* inv = fwd + (kSteps + 1);
    float* der = inv + (kSteps + 1);
    solveMask_[(size_t)seg] = 0u;
    SegmentGeom& g = geom_[(size_t)seg];
    for (int i = 0; i < 3; ++i) {
        const double v0 = a[i], v1 = b[i], v2 = c[i], v3 = d[i];
        // Bernstein form turned into a*t^3 + b*t^2 + c*t + d for quick evaluation. Coordinates 0,
        // 1, 2, 3 give a = 0, b = 0, c = 3, d = 0, that is 3t.
        g.a[i] = -v0 + 3 * v1 - 3 * v2 + v3;
        g.b[i] = 3 * v0 - 6 * v1 + 3 * v2;
        g.c[i] = -3 * v0 + 3 * v1;
        g.d[i] = v0;
        g.chord[i] = v3 - v0;
    }
    g.chordDir = UnitOf(V3(d) - V3(a));
    g.line = IsLineSegment(seg);
    g.straight = IsStraight(g.line, a, b, c, d);
    g.scale = (float)MakeCubic(a, b, c, d).Scale();
    // One NaN or infinite coordinate makes the sum non-finite, so a single test covers all twelve.
    const bool finite = std::isfinite(a.x + a.y + a.z + b.x + b.y + b.z + c.x + c.y + c.z + d.x + d.y + d.z);
    if (!finite) {
        // A damaged segment gets no length, so the spline's lengths and
        // lookups stay finite; its points are what its knots make them.
        for (int j = 0; j <= kSteps; ++j) {
            fwd[j] = 0.0f;
            inv[j] = (float)j / kSteps;
            der[j] = 0.0f;
        }
        segLen_[(size_t)seg] = 0.0f;
        return;
    }
    // The chord has uniform speed, so the tables are plain proportions and need no integration.
    if (g.straight) {
        double len = (V3(d) - V3(a)).Len();
        for (int j = 0; j <= kSteps; ++j) {
            fwd[j] = (float)(len * j / kSteps);
            inv[j] = (float)j / kSteps;
            der[j] = 1.0f / kSteps;
        }
        segLen_[(size_t)seg] = (float)len;
        return;
    }
    Cubic cu = MakeCubic(a, b, c, d);
    // Divided by kSteps so that the errors of all intervals together stay near 1e-9 of the curve's
    // size.
    double tol = 1e-9 * std::max(cu.Scale(), 1e-30) / kSteps;
    // Kept in double for the solving below; the float copy in the table serves later lookups.
    double F[kSteps + 1];
    F[0] = 0;
    for (int j = 0; j < kSteps; ++j) {
        double t0 = (double)j / kSteps, t1 = (double)(j + 1) / kSteps;
        F[j + 1] = F[j] + Adaptive(cu, t0, t1, Gauss5(cu, t0, t1), tol, 10);
    }
    const double len = F[kSteps];
    for (int j = 0; j <= kSteps; ++j) fwd[j] = (float)F[j];
    segLen_[(size_t)seg] = fwd[kSteps];
    // A segment whose control points coincide has no speed to invert, so the parameter passes
    // through unchanged.
    if (!(len > 0)) {
        for (int j = 0; j <= kSteps; ++j) {
            inv[j] = (float)j / kSteps;
            der[j] = 0.0f;
        }
        return;
    }

    // The inverse table: t and dt/du at u = j / kSteps. Where the speed
    // vanishes (a handle on its knot, a cusp) dt/du is unbounded and the
    // intervals beside the node solve instead.
    unsigned mask = 0u;
    for (int j = 0; j <= kSteps; ++j) {
        double t = SolveForward(cu, F, len * j / kSteps, len);
        inv[j] = (float)t;
        double sp = cu.Speed(t);
        // len is also the mean speed over t from 0 to 1, so this asks whether the speed here is a
        // millionth of the average or less.
        if (sp > 1e-6 * len) {
            // dt/du is len / speed; the division by kSteps gives the slope per table interval that
            // HermiteParam expects.
            der[j] = (float)(len / sp / kSteps);
        } else {
            der[j] = 0.0f;
            // Bit j stands for the interval from node j to node j + 1, so kSteps may not exceed
            // the bits of an unsigned. A vanishing speed at node 3 marks bits 2 and 3, the
            // intervals on both sides.
            if (j > 0) mask |= 1u << (j - 1);
            if (j < kSteps) mask |= 1u << j;
        }
    }
    // Check each interpolated interval at its quarter points: the arc length
    // from the interval's start node to the interpolated parameter must match
    // the target within 1e-6 of the segment's length, or the interval solves
    // on lookup.
    for (int j = 0; j < kSteps; ++j) {
        if (mask & (1u << j)) continue;
        for (double f : {0.25, 0.5, 0.75}) {
            double th = HermiteParam(inv, der, j, f);
            double miss = len * j / kSteps + Gauss5(cu, inv[j], th) - len * (j + f) / kSteps;
            // Written as a negated test so that a NaN miss also sends the interval to the solver.
            if (!(std::fabs(miss) <= 1e-6 * len)) {
                mask |= 1u << j;
                break;
            }
        }
    }
    solveMask_[(size_t)seg] = mask;
}

// Recomputes the running lengths behind segment from, trusting cum_ up to that index. Lengths 2,
// 3, 5 give 0, 2, 5, 10; if segment 1 grows to 4, starting at 1 changes the last two to 6 and 11.
// A start at the segment count does nothing.
void Spline3D::UpdatePrefix(int from) {
    int segs = Segments();
    if (from < 0) from = 0;
    for (int i = from; i < segs; ++i) cum_[(size_t)i + 1] = cum_[(size_t)i] + segLen_[(size_t)i];
}

// Sizes the arrays before measuring, because ComputeSegment writes into them by index, and sums
// the lengths only once they are all known.
void Spline3D::RebuildAll() {
    int segs = Segments();
    segLen_.assign((size_t)segs, 0.0f);
    table_.assign((size_t)segs * kStride, 0.0f);
    solveMask_.assign((size_t)segs, 0u);
    geom_.assign((size_t)segs, SegmentGeom());
    cum_.assign((size_t)segs + 1, 0.0f);
    for (int s = 0; s < segs; ++s) ComputeSegment(s);
    UpdatePrefix(0);
}

float Spline3D::SegmentLength(int seg) const {
    if (seg < 0 || seg >= Segments()) return 0.0f;
    return segLen_[(size_t)seg];
}

float Spline3D::SegmentStart(int seg) const {
    int segs = Segments();
    // Indices below the range give 0 and those above it the full length, so the result stays on
    // the spline.
    if (seg <= 0) return 0.0f;
    if (seg >= segs) return SplineLength();
    return cum_[(size_t)seg];
}

// The cubic's parameter at arc-length fraction u of a curved segment.
float Spline3D::SimpleParam(int seg, float u) const {
    float len = segLen_[(size_t)seg];
    if (!(len > 0.0f)) return u;
    if (u <= 0.0f) return 0.0f;
    if (u >= 1.0f) return 1.0f;
    const float* fwd = &table_[(size_t)seg * kStride];
    const float* inv = fwd + (kSteps + 1);
    const float* der = inv + (kSteps + 1);
    // The whole part picks the interval and the rest is the fraction in it: with 8 steps, u = 0.3
    // would give 2.4, interval 2 at 0.4.
    double x = (double)u * kSteps;
    int j = std::min((int)x, kSteps - 1);
    if (!(solveMask_[(size_t)seg] & (1u << j))) return (float)HermiteParam(inv, der, j, x - j);
    Point3 a, b, c, d;
    ControlPoints(seg, a, b, c, d);
    // Marked intervals solve on the cubic itself, since interpolation there misses the tolerance
    // or has no usable slope.
    return (float)SolveForward(MakeCubic(a, b, c, d), fwd, (double)u * len, (double)len);
}

#ifndef NDEBUG
namespace {
// A tag for the calling thread: the address of a thread-local, never 0.
std::uintptr_t ThisThreadTag() {
    static thread_local char tag;
    return reinterpret_cast<std::uintptr_t>(&tag);
}
}  // namespace
#endif

// In debug builds, claims the spline for the calling thread and aborts if another thread holds it.
// Evaluators call one another, so a nested Scope finds its own thread's tag and claims nothing.
// With NDEBUG defined it does nothing.
SplineEvalCheck::Scope::Scope(const SplineEvalCheck& check) {
#ifndef NDEBUG
    const std::uintptr_t self = ThisThreadTag();
    std::uintptr_t expected = 0;
    if (check.owner_.compare_exchange_strong(expected, self, std::memory_order_acq_rel)) {
        owned_ = &check;
    } else if (expected != self) {
        std::fprintf(stderr,
                     "Spline3D evaluated from two threads at once: give each worker its own copy of the spline\n");
        std::abort();
    }
#else
    (void)check;
#endif
}

SplineEvalCheck::Scope::~Scope() {
    // Only the Scope that made the claim gives it up; a nested one doing so would open the spline
    // to other threads while the outer evaluation still runs.
    if (owned_) owned_->owner_.store(0, std::memory_order_release);
}

Point3 Spline3D::InterpBezier3D(int segment, float t, int ptype) const {
    const SplineEvalCheck::Scope evaluating(evalCheck_);
    int segs = Segments();
    if (segs <= 0) return KnotCount() > 0 ? knots_[0].Knot() : Point3();
    if (segment < 0) return knots_[0].Knot();
    // Past the end, a closed spline has come round to knot 0 and an open one stops at its last
    // knot.
    if (segment >= segs) return closed_ ? knots_[0].Knot() : knots_.back().Knot();
    t = Clamp01(t);
    // The ends return the stored knot, so adjoining segments meet exactly instead of within
    // rounding.
    if (t <= 0.0f) return knots_[(size_t)segment].Knot();
    if (t >= 1.0f) return knots_[(size_t)((segment + 1) % KnotCount())].Knot();
    const SegmentGeom& g = geom_[(size_t)segment];
    // Handles resting on their knots still give uneven speed in the simple parameter, so such a
    // segment counts as a chord only for normalised lookups; a line segment does for both.
    if (g.line || (ptype == SPLINE_INTERP_NORMALIZED && g.straight))
        return Point3(g.d[0] + g.chord[0] * t, g.d[1] + g.chord[1] * t, g.d[2] + g.chord[2] * t);
    double u = ptype == SPLINE_INTERP_NORMALIZED ? SimpleParam(segment, t) : t;
    return Point3(((g.a[0] * u + g.b[0]) * u + g.c[0]) * u + g.d[0], ((g.a[1] * u + g.b[1]) * u + g.c[1]) * u + g.d[1],
                  ((g.a[2] * u + g.b[2]) * u + g.c[2]) * u + g.d[2]);
}

Point3 Spline3D::TangentBezier3D(int segment, float t, int ptype) const {
    const SplineEvalCheck::Scope evaluating(evalCheck_);
    int segs = Segments();
    if (segs <= 0) return Point3();
    // An outside segment index gives the tangent at the nearest end, on closed splines too.
    if (segment < 0) {
        segment = 0;
        t = 0.0f;
    } else if (segment >= segs) {
        segment = segs - 1;
        t = 1.0f;
    }
    t = Clamp01(t);
    const SegmentGeom& g = geom_[(size_t)segment];
    if (g.line || (ptype == SPLINE_INTERP_NORMALIZED && g.straight)) return g.chordDir;
    double u = ptype == SPLINE_INTERP_NORMALIZED ? SimpleParam(segment, t) : t;
    double dx = (3 * g.a[0] * u + 2 * g.b[0]) * u + g.c[0];
    double dy = (3 * g.a[1] * u + 2 * g.b[1]) * u + g.c[1];
    double dz = (3 * g.a[2] * u + 2 * g.b[2]) * u + g.c[2];
    double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The limit grows with the control polygon, so a small curve's ordinary derivative is not
    // taken for a vanishing one.
    if (len > 1e-7 * g.scale) {
        const double r = 1.0 / len;
        return Point3(dx * r, dy * r, dz * r);
    }
    // The derivative vanishes (a handle on its knot, a cusp): its limit.
    Point3 a, b, c, d;
    ControlPoints(segment, a, b, c, d);
    return UnitOf(LimitDirection(MakeCubic(a, b, c, d), u));
}

namespace {
// Normalises a whole-spline parameter: wraps on closed splines, clamps on open.
float CurveParam(float u, bool closed) {
    if (!std::isfinite(u)) return 0.0f;
    if (closed) {
        // Subtracting the floor wraps both ways: 1.25 becomes 0.25 and -0.25 becomes 0.75. A tiny
        // negative value can round to 1, which the next line turns into 0.
        u = u - std::floor(u);
        return u >= 1.0f ? 0.0f : u;
    }
    return Clamp01(u);
}
}  // namespace

Point3 Spline3D::InterpCurve3D(float u, int ptype) const {
    const SplineEvalCheck::Scope evaluating(evalCheck_);
    int segs = Segments();
    if (segs <= 0) return KnotCount() > 0 ? knots_[0].Knot() : Point3();
    u = CurveParam(u, closed_);
    if (ptype != SPLINE_INTERP_NORMALIZED) {
        // Here each segment takes an equal share of u, whatever its length: with 4 segments, u =
        // 0.6 gives x = 2.4, segment 2 at 0.4. The minimum below keeps u = 1 in the last segment.
        float x = u * (float)segs;
        int seg = std::min((int)x, segs - 1);
        return InterpBezier3D(seg, x - (float)seg, SPLINE_INTERP_SIMPLE);
    }
    float s = u * SplineLength();
    // Running lengths 0, 2, 5, 10 and u = 0.4 give s = 4: the first larger entry is 5, so segment
    // 1 at (4 - 2) / 3. At u = 1 no entry is larger, and the clamp selects the last segment.
    int seg = (int)(std::upper_bound(cum_.begin(), cum_.end(), s) - cum_.begin()) - 1;
    seg = std::clamp(seg, 0, segs - 1);
    float len = segLen_[(size_t)seg];
    float local = len > 0.0f ? Clamp01((s - cum_[(size_t)seg]) / len) : 1.0f;
    return InterpBezier3D(seg, local, SPLINE_INTERP_NORMALIZED);
}

Point3 Spline3D::TangentCurve3D(float u, int ptype) const {
    const SplineEvalCheck::Scope evaluating(evalCheck_);
    int segs = Segments();
    if (segs <= 0) return Point3();
    u = CurveParam(u, closed_);
    if (ptype != SPLINE_INTERP_NORMALIZED) {
        float x = u * (float)segs;
        int seg = std::min((int)x, segs - 1);
        return TangentBezier3D(seg, x - (float)seg, SPLINE_INTERP_SIMPLE);
    }
    float total = SplineLength();
    float s = u * total;
    int seg = (int)(std::upper_bound(cum_.begin(), cum_.end(), s) - cum_.begin()) - 1;
    seg = std::clamp(seg, 0, segs - 1);
    // At a point shared by zero-length segments, take the next segment that
    // has a length so the direction is defined.
    while (segLen_[(size_t)seg] <= 0.0f && seg + 1 < segs && cum_[(size_t)seg + 1] <= s) ++seg;
    float len = segLen_[(size_t)seg];
    float local = len > 0.0f ? Clamp01((s - cum_[(size_t)seg]) / len) : 1.0f;
    return TangentBezier3D(seg, local, SPLINE_INTERP_NORMALIZED);
}

// Sums cross products around a sampled outline in the xy plane, ignoring z; the sum is twice the
// signed area. The unit square taken from (0,0) through (1,0), (1,1) and (0,1) gives 2 and returns
// FALSE, and the reverse order gives -2 and TRUE.
BOOL Spline3D::IsClockWise() const {
    int segs = Segments();
    int n = KnotCount();
    if (n < 2 && segs < 1) return FALSE;
    const int steps = 16;
    double area2 = 0;
    V3 first(knots_[0].Knot()), prev = first;
    for (int s = 0; s < segs; ++s) {
        for (int j = 1; j <= steps; ++j) {
            V3 p(InterpBezier3D(s, (float)j / steps, SPLINE_INTERP_SIMPLE));
            area2 += prev.x * p.y - p.x * prev.y;
            prev = p;
        }
    }
    // Joins the last sample to the first, so an open spline is judged as if a straight line closed
    // it. On a closed one the two coincide and this adds nothing.
    area2 += prev.x * first.y - first.x * prev.y;
    return area2 < 0 ? TRUE : FALSE;
}
