// Evaluation tables for the segments of one run: what point mapping needs to
// answer a point and its tangent at one arc length with one lookup.
//
// The host answers InterpCurve3D and TangentCurve3D separately, each with its
// own search over the whole spline and its own arc-length solve. A run keeps,
// per curved segment it covers, the curve over equal arc-length pieces, each
// piece a cubic Hermite polynomial in the piece's own arc-length fraction
// (through the curve's points and tangents at the piece's ends), and finds the
// segment with a bucket grid over the run's arc-length span; point and tangent
// come from one polynomial and its derivative. The answers are the host's
// normalised evaluations to within float rounding: every piece is checked
// against the cubic itself when the tables are built, and wherever a piece
// cannot reach that (speed vanishing near a handle on its knot, a cusp, a
// tight bend) or a lookup falls outside the run's segments, the host answers.
//
// The tables are built once from a spline and only read afterwards, so
// several threads may evaluate one set at once (each with its own spline).
#pragma once
#include <algorithm>
#include <cmath>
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

    // The host's SegmentLength(seg), kept for the first segment of the run.
    float SegmentLength(const Spline3D& spline, int seg) const {
        return seg == firstSeg_ ? firstLength_ : spline.SegmentLength(seg);
    }

private:
    struct Segment {
        double a[3], b[3], c[3], d[3];  // ((a t + b) t + c) t + d
        double chord[3];
        Point3 start, end;              // the knots
        Point3 chordDir;                // the host's tangent on a straight segment
        float cum;                      // host arc length at the segment's start
        float end_s;                    // cum + length, as the host sums them
        float len;                      // host arc length of the segment
        float pieceScale;               // kPieces / len
        int index;                      // segment index on the spline
        std::uint32_t hostPieces;       // one bit per piece the host answers
        bool straight;                  // the chord at uniform speed
        int piece0;                     // first of its kPieces entries in pieces_
    };
    // The point ((a f + b) f + c) f + d over one piece, f in [0, 1] its
    // arc-length fraction; the derivative points along the tangent.
    struct Piece {
        double a[3], b[3], c[3], d[3];
    };

    void Evaluate(const Spline3D& spline, const Segment& g, float local, float x, Point3& P, Point3& T) const;
    struct PointAndTangent {
        Point3 P, T;
    };
    // Out of line, and by value, so that the inline lookups keep their
    // results in registers.
    PointAndTangent AskHost(const Spline3D& spline, const Segment& g, float local) const;
    void BuildCurved(Segment& g);
    const Segment* Find(float s) const;

    std::vector<Segment> segs_;   // sorted by arc length
    std::vector<Piece> pieces_;
    std::vector<int> buckets_;    // first segment ending past each bucket's start
    float sMin_ = 0.0f, sMax_ = 0.0f, bucketScale_ = 0.0f;
    float length_ = 0.0f;
    int knots_ = 0;
    int firstSeg_ = -1;
    float firstLength_ = 0.0f;
    bool closed_ = false;
};

inline bool QN_RunEvaluator::Matches(const Spline3D& spline) const {
    return spline.KnotCount() == knots_ && (spline.Closed() != 0) == closed_ && spline.SplineLength() == length_;
}

// The lookups are inline: point mapping runs them for every vertex.

inline const QN_RunEvaluator::Segment* QN_RunEvaluator::Find(float s) const {
    if (!(s >= sMin_ && s < sMax_)) return nullptr;
    const int n = (int)segs_.size();
    const int nb = (int)buckets_.size();
    int b = (int)((s - sMin_) * bucketScale_);
    b = b < 0 ? 0 : (b >= nb ? nb - 1 : b);
    int e = buckets_[(size_t)b];
    while (e > 0 && segs_[(size_t)e - 1].end_s > s) --e;
    while (e < n && segs_[(size_t)e].end_s <= s) ++e;
    if (e >= n || segs_[(size_t)e].cum > s) return nullptr;  // a segment of another run
    return &segs_[(size_t)e];
}

// local is the arc-length fraction on the segment, in [0, 1]; x is local in
// table pieces.
inline void QN_RunEvaluator::Evaluate(const Spline3D& spline, const Segment& g, float local, float x, Point3& P,
                                      Point3& T) const {
    if (g.straight) {
        T = g.chordDir;
        if (local <= 0.0f)
            P = g.start;
        else if (local >= 1.0f)
            P = g.end;
        else
            P = Point3(g.d[0] + g.chord[0] * local, g.d[1] + g.chord[1] * local, g.d[2] + g.chord[2] * local);
        return;
    }
    int j;
    double f;
    if (local <= 0.0f) {
        j = 0;
        f = 0;
    } else if (local >= 1.0f) {
        j = kPieces - 1;
        f = 1;
    } else {
        j = std::min((int)x, kPieces - 1);
        f = (double)x - j;
    }
    if (g.hostPieces & (1u << j)) {
        const PointAndTangent h = AskHost(spline, g, local);
        P = h.P;
        T = h.T;
        return;
    }
    const Piece& p = pieces_[(size_t)(g.piece0 + j)];
    // The derivative points along the tangent (its length about the piece's
    // arc length); the callers normalise.
    T = Point3((3 * p.a[0] * f + 2 * p.b[0]) * f + p.c[0], (3 * p.a[1] * f + 2 * p.b[1]) * f + p.c[1],
               (3 * p.a[2] * f + 2 * p.b[2]) * f + p.c[2]);
    if (local <= 0.0f)
        P = g.start;
    else if (local >= 1.0f)
        P = g.end;
    else
        P = Point3(((p.a[0] * f + p.b[0]) * f + p.c[0]) * f + p.d[0], ((p.a[1] * f + p.b[1]) * f + p.c[1]) * f + p.d[1],
                   ((p.a[2] * f + p.b[2]) * f + p.c[2]) * f + p.d[2]);
}

inline bool QN_RunEvaluator::AtLength(const Spline3D& spline, float s, Point3& P, Point3& T) const {
    if (!(s >= 0.0f && s < length_)) {
        if (!closed_ || !std::isfinite(s) || !(length_ > 0.0f)) return false;  // the host's ends
        s -= std::floor(s / length_) * length_;
    }
    const Segment* g = Find(s);
    if (!g) return false;
    const float x = (s - g->cum) * g->pieceScale;
    const float local = x >= (float)kPieces ? 1.0f : x * (1.0f / kPieces);
    Evaluate(spline, *g, local, x, P, T);
    return true;
}
