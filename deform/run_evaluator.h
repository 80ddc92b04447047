// Evaluation tables for the segments of one run: what point mapping needs to
// answer a point and its unit tangent at one arc length with one lookup.
//
// The host answers InterpCurve3D and TangentCurve3D separately, each with its
// own search over the whole spline and its own arc-length solve. A run keeps,
// per segment it covers, the cubic in power basis and a table of the cubic's
// parameter over arc-length fractions (cubic Hermite pieces), and finds the
// segment with a bucket grid over the run's arc-length span. The answers are
// the host's normalised evaluations to within float rounding; wherever the
// table cannot reach that (speed vanishing near a handle on its knot, a cusp,
// a lookup outside the run's segments), the lookup reports failure and the
// caller asks the host.
//
// The tables are built once from a spline and only read afterwards, so
// several threads may evaluate one set at once (each with its own spline).
#pragma once
#include <cstdint>
#include <vector>

#include "point3.h"
#include "spline3d.h"
#include "tab.h"

struct QN_Interval;

class QN_RunEvaluator {
public:
    // Number of table pieces per curved segment.
    static constexpr int kPieces = 32;

    // Tables for every segment named by ranges (First..Last each) that has a
    // length; segments the spline lacks are left out.
    QN_RunEvaluator(const Spline3D& spline, const Tab<QN_Interval>& ranges);

    // Whether spline still has the shape the tables were built from (as far
    // as a cheap test tells: knot count, closed flag, length).
    bool Matches(const Spline3D& spline) const;

    // Point and tangent at arc length s from the spline's start (wrapped on a
    // closed spline, held to the spline on an open one), as the host's
    // InterpCurve3D and TangentCurve3D with PARAM_NORMALIZED give them at
    // s / SplineLength(); false (P and T untouched) when this run cannot
    // answer. T points along the host's tangent but need not be of unit
    // length: it is never zero. spline is the one the tables were built from,
    // or a copy of it; it answers the pieces the tables leave to it.
    bool AtLength(const Spline3D& spline, float s, Point3& P, Point3& T) const;

    // Point and tangent (as above) at normalised parameter t of segment seg,
    // as InterpBezier3D and TangentBezier3D with PARAM_NORMALIZED; false when
    // the segment is not tabulated.
    bool AtSegment(const Spline3D& spline, int seg, float t, Point3& P, Point3& T) const;

    // Number of tabulated segments.
    int SegmentCount() const { return (int)segs_.size(); }

private:
    struct Segment {
        double a[3], b[3], c[3], d[3];  // ((a t + b) t + c) t + d
        double chord[3];
        Point3 start, end;              // the knots
        Point3 chordDir;                // the host's tangent on a straight segment
        double scale;                   // length of the control polygon
        float cum;                      // host arc length at the segment's start
        float end_s;                    // cum + length, as the host sums them
        float len;                      // host arc length of the segment
        float pieceScale;               // kPieces / len
        int index;                      // segment index on the spline
        std::uint32_t hostPieces;       // one bit per piece the host answers
        bool straight;                  // the chord at uniform speed
        int piece0;                     // first of its kPieces entries in pieces_
    };
    // t = t0 + f (m0 + f (c2 + f c3)) over one piece, f in [0, 1].
    struct Piece {
        double t0, m0, c2, c3;
    };

    void Evaluate(const Spline3D& spline, const Segment& g, float local, float x, Point3& P, Point3& T) const;
    void BuildCurved(Segment& g);
    const Segment* Find(float s) const;

    std::vector<Segment> segs_;   // sorted by arc length
    std::vector<Piece> pieces_;
    std::vector<int> buckets_;    // first segment ending past each bucket's start
    float sMin_ = 0.0f, sMax_ = 0.0f, bucketScale_ = 0.0f;
    float length_ = 0.0f;
    int knots_ = 0;
    bool closed_ = false;
};

inline bool QN_RunEvaluator::Matches(const Spline3D& spline) const {
    return spline.KnotCount() == knots_ && (spline.Closed() != 0) == closed_ && spline.SplineLength() == length_;
}
