// Spline3D and SplineKnot: the host's cubic Bezier splines.
//
// A knot has a point, absolute in and out handle points, a knot type and the
// line type of the segment that leaves it. Segment i runs from knot i to knot
// i + 1; the closing segment of a closed spline runs from the last knot back
// to knot 0. Segments() is n - 1 on an open spline and n on a closed one.
//
// Arc lengths are tabulated whenever the spline changes: SegmentLength and
// SplineLength are O(1), a normalised lookup is a binary search plus a local
// solve.
//
// Threads: one Spline3D is evaluated (InterpBezier3D, TangentBezier3D,
// InterpCurve3D, TangentCurve3D) by one thread at a time. A host's splines
// may fill caches while they evaluate, so a worker that evaluates a spline
// another thread also uses works on its own copy (the deform engine's
// QN_SegmentDeformer::CloneForThread). These tabulated splines would survive
// concurrent reads, so nothing would show a break of the rule; instead a
// debug build checks it (SplineEvalCheck): an evaluation that overlaps one on
// another thread stops the process with a message. Copies, lengths and knot
// reads carry no such rule; no spline may change while another thread reads it.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>
#include "maxheap.h"
#include "point3.h"
#include "win_types.h"

// Knot types.
#define KTYPE_AUTO 0
#define KTYPE_CORNER 1
#define KTYPE_BEZIER 2
#define KTYPE_BEZIER_CORNER (KTYPE_BEZIER | KTYPE_CORNER)
#define KTYPE_RESET 4

// Line types (of the segment that leaves a knot).
#define LTYPE_CURVE 0
#define LTYPE_LINE 1

// Knot parameterisation types of a spline (kept, not used for evaluation).
#define PARM_UNIFORM 0
#define PARM_ARCLENGTH 1
#define PARM_CENTRIPETAL 2
#define PARM_CUSTOM 3

// Parameter types of the evaluation calls: 0 is the cubic's own parameter,
// 1 is normalised (proportional to arc length).
#define SPLINE_INTERP_SIMPLE 0
#define SPLINE_INTERP_NORMALIZED 1
#define PARAM_SIMPLE 0
#define PARAM_NORMALIZED 1

class SplineKnot : public MaxHeapOperators {
    int ktype_ = KTYPE_CORNER;
    int ltype_ = LTYPE_CURVE;
    Point3 point_, inVec_, outVec_;
    int matID_ = 0;
    DWORD flags_ = 0;

public:
    SplineKnot() = default;
    SplineKnot(int k, int l, Point3 p, Point3 in, Point3 out, int mtl = 0, DWORD fl = 0)
        : ktype_(k), ltype_(l), point_(p), inVec_(in), outVec_(out), matID_(mtl), flags_(fl) {}

    int Ktype() const { return ktype_; }
    void SetKtype(int t) { ktype_ = t; }
    int Ltype() const { return ltype_; }
    void SetLtype(int t) { ltype_ = t; }
    Point3 Knot() const { return point_; }
    void SetKnot(const Point3& p) { point_ = p; }
    Point3 InVec() const { return inVec_; }
    void SetInVec(const Point3& p) { inVec_ = p; }
    Point3 OutVec() const { return outVec_; }
    void SetOutVec(const Point3& p) { outVec_ = p; }
    int GetMatID() const { return matID_; }
    void SetMatID(int id) { matID_ = id; }
    DWORD GetFlags() const { return flags_; }
    void SetFlags(DWORD f) { flags_ = f; }

    bool operator==(const SplineKnot& o) const {
        return ktype_ == o.ktype_ && ltype_ == o.ltype_ && point_ == o.point_ && inVec_ == o.inVec_ &&
               outVec_ == o.outVec_ && matID_ == o.matID_ && flags_ == o.flags_;
    }
    bool operator!=(const SplineKnot& o) const { return !(*this == o); }
};

// The debug-build check of one evaluating thread per spline. Scope marks an
// evaluation; nested scopes on the same thread are one evaluation. In a
// build with NDEBUG it does nothing. A copy starts unowned.
class SplineEvalCheck {
public:
    SplineEvalCheck() = default;
    SplineEvalCheck(const SplineEvalCheck&) noexcept {}
    SplineEvalCheck& operator=(const SplineEvalCheck&) noexcept { return *this; }

    class Scope {
    public:
        explicit Scope(const SplineEvalCheck& check);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const SplineEvalCheck* owned_ = nullptr;
    };

private:
    mutable std::atomic<std::uintptr_t> owner_{0};
};

class Spline3D : public MaxHeapOperators {
public:
    // Number of table intervals per segment.
    static constexpr int kTableSteps = 32;

    Spline3D(int itype = KTYPE_CORNER, int dtype = KTYPE_BEZIER, int ptype = PARM_UNIFORM);
    Spline3D(const Spline3D&) = default;
    Spline3D(Spline3D&&) noexcept = default;
    Spline3D& operator=(const Spline3D&) = default;
    Spline3D& operator=(Spline3D&&) noexcept = default;
    virtual ~Spline3D() = default;

    // Removes every knot and opens the spline.
    void NewSpline();
    // Tables are rebuilt on every change; this rebuilds them all again.
    void InvalidateGeomCache();

    int KnotCount() const { return (int)knots_.size(); }
    int Segments() const {
        const int n = (int)knots_.size();
        return closed_ ? n : (n > 1 ? n - 1 : 0);
    }
    int Closed() const { return closed_ ? 1 : 0; }
    void SetClosed(int flag = 1);
    void SetOpen() { SetClosed(0); }
    int Verts() const { return KnotCount() * 3; }

    // Inserts a knot before index where (appends for -1 or past the end);
    // answers the knot's index.
    int AddKnot(const SplineKnot& k, int where = -1);
    // Removes knot where; answers FALSE when there is no such knot.
    int DeleteKnot(int where);
    // Out-of-range indices do nothing (set) or answer a default knot (get).
    void SetKnot(int i, const SplineKnot& k);
    SplineKnot GetKnot(int i) const;

    int GetKnotType(int i) const;
    void SetKnotType(int i, int type);
    int GetLineType(int i) const;
    void SetLineType(int i, int type);
    int GetMatID(int seg) const;
    void SetMatID(int seg, int id);

    Point3 GetKnotPoint(int i) const;
    void SetKnotPoint(int i, const Point3& p);
    Point3 GetInVec(int i) const;
    void SetInVec(int i, const Point3& p);
    Point3 GetOutVec(int i) const;
    void SetOutVec(int i, const Point3& p);
    // Bezier point i of Verts(): in vector, knot and out vector of knot i / 3.
    Point3 GetVert(int i) const {
        const int k = i / 3;
        switch (i % 3) {
            case 0: return GetInVec(k);
            case 1: return GetKnotPoint(k);
            default: return GetOutVec(k);
        }
    }
    Point3 GetRelInVec(int i) const { return GetInVec(i) - GetKnotPoint(i); }
    Point3 GetRelOutVec(int i) const { return GetOutVec(i) - GetKnotPoint(i); }

    // Sets the handles of automatic knots from their neighbours (tangent along
    // next - previous, each handle a third of the adjacent chord) and puts a
    // corner knot's handles on its point; bezier knots keep theirs.
    void ComputeBezPoints();

    // Point and unit tangent on one segment. t outside [0, 1] is clamped; a
    // segment index out of range answers the nearest end of the spline.
    Point3 InterpBezier3D(int segment, float t, int ptype = SPLINE_INTERP_SIMPLE) const;
    Point3 TangentBezier3D(int segment, float t, int ptype = SPLINE_INTERP_SIMPLE) const;
    // Point and unit tangent on the whole spline. Type 0 spreads u evenly over
    // the segments, type 1 is a fraction of SplineLength(). u wraps on a
    // closed spline and is clamped to [0, 1] on an open one.
    Point3 InterpCurve3D(float u, int ptype = SPLINE_INTERP_SIMPLE) const;
    Point3 TangentCurve3D(float u, int ptype = SPLINE_INTERP_SIMPLE) const;

    // Arc lengths (0 for a segment that does not exist). The sum of the segment
    // lengths in index order equals SplineLength() exactly.
    float SegmentLength(int seg) const;
    float SplineLength() const { return cum_.empty() ? 0.0f : cum_.back(); }
    // Arc length from the spline's start to the start of segment seg.
    float SegmentStart(int seg) const;

    // Sign of the XY signed area seen from +Z (TRUE for clockwise); an open
    // spline is closed by its chord.
    BOOL IsClockWise() const;

    int KnotType() const { return itype_; }
    int DragType() const { return dtype_; }
    int ParamType() const { return ptype_; }

private:
    std::vector<SplineKnot> knots_;
    bool closed_ = false;
    int itype_, dtype_, ptype_;
    // Per segment: its length; kStride table entries: the cumulative lengths
    // at t = j / kTableSteps, then the cubic's parameter t and its derivative
    // dt/du / kTableSteps at the arc-length fractions u = j / kTableSteps (the inverse, read
    // by cubic Hermite interpolation); a bit per interval where that
    // interpolation is not accurate enough and the lookup solves instead.
    // cum_[i] is the arc length at the start of segment i (Segments() + 1).
    static constexpr int kStride = 3 * (kTableSteps + 1);
    static_assert(kTableSteps <= 32, "one mask bit per table interval");
    std::vector<float> segLen_;
    std::vector<float> table_;
    std::vector<unsigned> solveMask_;
    std::vector<float> cum_;
    // Per segment, kept with the tables: the cubic in power basis
    // ((a t + b) t + c) t + d, its chord, the length of its control polygon
    // and whether it evaluates as its chord.
    struct SegmentGeom {
        double a[3], b[3], c[3], d[3], chord[3];
        Point3 chordDir;
        float scale;
        bool line;      // a line segment: the chord in both parameter modes
        bool straight;  // the chord at normalised parameters (line, or handles on the knots)
    };
    std::vector<SegmentGeom> geom_;
    SplineEvalCheck evalCheck_;

    void ControlPoints(int seg, Point3& p0, Point3& p1, Point3& p2, Point3& p3) const;
    bool IsLineSegment(int seg) const;
    float SimpleParam(int seg, float u) const;
    void RebuildAll();
    void RebuildSegments(int first, int last);
    void ComputeSegment(int seg);
    void UpdatePrefix(int from);
    int WrapSeg(int seg) const;
};
