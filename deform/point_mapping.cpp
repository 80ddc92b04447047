// Point mapping of a segment deformer: tile space (x along the run, y and z
// across) onto the path.
#include <cmath>

#include "deform/angle_helpers.h"
#include "deform/run_evaluator.h"
#include "deform/segment_deformer.h"
#include "spline3d.h"

namespace {
constexpr int kNorm = PARAM_NORMALIZED;

inline bool IsZero(const Point3& d) { return d.x == 0.0f && d.y == 0.0f && d.z == 0.0f; }

// d normalised, or the first usable fallback; a direction is never zero.
inline Point3 Direction(const Point3& d, const Point3& fallback) {
    Point3 n = d.Normalize();
    if (!IsZero(n)) return n;
    n = fallback.Normalize();
    if (!IsZero(n)) return n;
    return Point3(1, 0, 0);
}
// Turns the cross-section of p into the frame along T (rolled by roll
// unless flat) and moves it onto P.
inline void PlaceInFrame(Point3& p, const Point3& T, const Point3& P, float roll, bool flat) {
    if (flat)
        RotateToHeading(p, Point2(T.x, T.y));
    else
        MatrixFromDirection(p, T, roll, true);
    p += P;
}
}  // namespace

void QN_SegmentDeformer::TransformPoint(Point3& p) const {
    if (SegmentRanges.Count() == 0 || KnotRanges.Count() == 0 || !Spline || Spline->KnotCount() == 0) return;
    const Spline3D* s = Spline;
    const float x = p.x;
    const QN_Interval& r0 = SegmentRanges[0];
    const float c0 = r0.StartCutLength;
    const float R = RunLength + c0;
    const float xs = x + c0;
    const float splineLength = s->SplineLength();
    // The run's own tables answer the normalised evaluations where they can;
    // the host answers the rest (the same results to within float rounding).
    const QN_RunEvaluator* ev = Evaluator && Evaluator->Matches(*s) ? Evaluator.get() : nullptr;

    // A run without length maps everything onto its start (before it) or its
    // end (beyond it).
    const float u = R > 0.0f ? xs / R : (xs > 0.0f ? 1.0f : 0.0f);
    // The host's normalised parameter, needed only where the host answers.
    auto V = [&] { return splineLength > 0.0f ? (x + StartDistance) / splineLength : 0.0f; };
    float w = 1.0f - u;
    const int seg0 = r0.First;
    const float l0 = ev ? ev->SegmentLength(*s, seg0) : s->SegmentLength(seg0);

    // Inside the run, past its first segment: the curve's point and tangent
    // at x from the run's tables, in one lookup.
    if (ev && u >= 0.01f && u <= 0.99f && (xs >= l0 || l0 <= 0.0f)) {
        Point3 fastP, fastT;
        if (ev->AtLength(*s, x + StartDistance, fastP, fastT) && !IsZero(fastT)) {
            PlaceInFrame(p, fastT, fastP, w * StartRoll + (1.0f - w) * EndRoll, Settings.AlignTypeFlat != 0);
            return;
        }
    }

    Point3 P, T;
    if (u >= 0.01f && u <= 0.99f) {
        // The curve's point and tangent at x (the tangent zero only on a
        // zero-length segment; the frames below normalise it).
        Point3 curveT;
        const bool fast = ev && ev->AtLength(*s, x + StartDistance, P, curveT);
        if (!fast) P = s->InterpCurve3D(V(), kNorm);
        auto curveTangent = [&] { return fast ? curveT : s->TangentCurve3D(V(), kNorm); };
        if (xs >= l0 || l0 <= 0.0f) {
            T = curveTangent();
        } else {
            // A chord near the knots, the segment's tangent between them.
            const float t0 = xs / l0;
            Point3 unused;
            if (!(fast && t0 > 0.01f && t0 < 0.99f && ev->AtSegment(*s, seg0, t0, unused, T)))
                GetTangent(T, s, seg0, t0);
            T = T.Normalize();
        }
        if (IsZero(T)) T = Direction(curveTangent(), Point3());
    } else if (u < 0.01f) {
        const float t0 = l0 > 0.0f ? xs / l0 : 0.0f;
        if (t0 > 0.01f) {
            Point3 segT;
            if (!(ev && ev->AtSegment(*s, seg0, t0, P, segT))) {
                segT = s->TangentBezier3D(seg0, t0, kNorm);
                P = s->InterpBezier3D(seg0, t0, kNorm);
            }
            T = segT.Normalize();
            if (IsZero(T)) T = Direction(s->TangentCurve3D(V(), kNorm), Point3());
        } else {
            const int k = KnotRanges[0].First;
            const Point3 K = s->GetKnotPoint(k);
            const Point3 chord = s->InterpBezier3D(k, 0.01f, kNorm) - K;
            const Point3 along = s->TangentBezier3D(k, 0.0f, kNorm);
            if (StartJoined) {
                T = Direction(chord, along);
                P = K + T * xs;
                w = 1.0f;
            } else if (u > 0.0f) {
                P = s->InterpCurve3D(V(), kNorm);
                T = Direction(chord, along);
            } else {
                // Straight on backwards along the knot's out handle; a corner
                // knot keeps its handles on its point, so its chord serves.
                T = Direction(s->GetOutVec(k) - K, Direction(chord, along));
                P = K + T * xs;
            }
        }
    } else {
        const QN_Interval& rl = SegmentRanges[SegmentRanges.Count() - 1];
        const int sL = rl.Last;
        const float lL = s->SegmentLength(sL);
        const float a = lL - rl.EndCutLength;
        const float b = R - a;
        const float t = lL > 0.0f ? (xs - b) / lL : 1.0f;
        if (t >= 0.99f) {
            int k = Closed ? KnotRanges[0].First : KnotRanges[KnotRanges.Count() - 1].Last;
            if (s->Closed() && k == s->Segments() - 1 && KnotRanges[0].First == KnotRanges[0].Last) k = 0;
            const Point3 K = s->GetKnotPoint(k);
            const Point3 chord = K - s->InterpBezier3D(sL, 0.99f, kNorm);
            const Point3 along = s->TangentBezier3D(sL, 1.0f, kNorm);
            if (EndJoined) {
                T = Direction(chord, along);
                P = K + T * (x - RunLength);
                w = 0.0f;
            } else if (u < 1.0f) {
                P = s->InterpCurve3D(V(), kNorm);
                float sum = P.Length() + K.Length();
                if (sum == 0.0f || (P - K).Length() / sum < 0.001f || V() > 0.99f)
                    T = Direction(chord, along);
                else
                    T = Direction(s->TangentCurve3D(V(), kNorm), chord);
            } else {
                T = Direction(chord, along);
                P = K + T * (x - RunLength - r0.EndCutLength);
            }
        } else if (t <= 0.01f) {
            // Past the knot that starts the last segment, along its in handle
            // (or, for a corner knot whose handle sits on it, along the
            // segment it starts).
            const Point3 K = s->GetKnotPoint(sL);
            T = Direction(K - s->GetInVec(sL),
                          Direction(s->InterpBezier3D(sL, 0.01f, kNorm) - K, s->TangentBezier3D(sL, 0.0f, kNorm)));
            P = K + T * (xs - b);
            w = 0.0f;
        } else {
            if (!(ev && ev->AtSegment(*s, sL, t, P, T))) {
                T = s->TangentBezier3D(sL, t, kNorm);
                P = s->InterpBezier3D(sL, t, kNorm);
            }
            if (IsZero(T)) T = Direction(s->TangentCurve3D(V(), kNorm), Point3());
        }
    }

    PlaceInFrame(p, T, P, w * StartRoll + (1.0f - w) * EndRoll, Settings.AlignTypeFlat != 0);
}
