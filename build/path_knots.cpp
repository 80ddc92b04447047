// Knot lists of a path and the evaluation of a knot at its segment position.
#include "build/path_knots.h"
#include <cfloat>
#include <cmath>
#include "build/knot_smoothness.h"
#include "object/row_modes.h"
#include "shape.h"
#include "spline3d.h"

namespace {

// Corner knots sit this far past the knot along the path, so that a walk
// from them starts inside the following segment.
constexpr float kCornerKnotNudge = 0.01f;

// PathPos ordering with NaN after every number, so the order stays total.
int ComparePos(float a, float b) {
    bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
    return a < b ? -1 : (a > b ? 1 : 0);
}

float Clamp01(float u) {
    if (!(u >= 0.0f)) return 0.0f;  // also NaN
    return u > 1.0f ? 1.0f : u;
}

bool IsZeroDir(const Point3& d) { return !(d.Length() > FLT_EPSILON) || !std::isfinite(d.x + d.y + d.z); }

// A unit direction of travel at parameter u of segment seg, also where the
// segment has no length: the nearest segment with a length along the path,
// forward first, then backward; the X axis when the whole spline is a point.
Point3 DirectionNear(const Spline3D* s, int seg, float u) {
    Point3 d = s->TangentBezier3D(seg, u, SPLINE_INTERP_NORMALIZED);
    if (!IsZeroDir(d)) return d;
    const int segs = s->Segments();
    for (int step = 1; step < segs; ++step) {
        int f = seg + step;
        if (s->Closed()) f %= segs;
        if (f < segs && s->SegmentLength(f) > 0.0f) return s->TangentBezier3D(f, 0.0f, SPLINE_INTERP_NORMALIZED);
        int b = seg - step;
        if (s->Closed()) b = (b % segs + segs) % segs;
        if (b >= 0 && s->SegmentLength(b) > 0.0f) return s->TangentBezier3D(b, 1.0f, SPLINE_INTERP_NORMALIZED);
    }
    return Point3(1, 0, 0);
}

}  // namespace

int CompareKnots(const void* a, const void* b) {
    const QN_Knot* ka = static_cast<const QN_Knot*>(a);
    const QN_Knot* kb = static_cast<const QN_Knot*>(b);
    if (ka->SplineIndex != kb->SplineIndex) return ka->SplineIndex < kb->SplineIndex ? -1 : 1;
    if (ka->SegmentIndex != kb->SegmentIndex) return ka->SegmentIndex < kb->SegmentIndex ? -1 : 1;
    return ComparePos(ka->PathPos, kb->PathPos);
}

bool IsKnotVertexSelected(const Tab<BitArray>* selections, int spline, int k) {
    if (!selections || spline < 0 || spline >= selections->Count() || k < 0) return false;
    const BitArray& bits = (*selections)[spline];
    int bit = 3 * k + 1;
    return bit < bits.GetSize() && bits[bit] != 0;
}

void BuildPathKnots(TimeValue, BezierShape* shape, Tab<QN_Knot>* out, const QN_RowSettings& settings,
                    const Tab<BitArray>* selections, int distributionType, bool deformRow) {
    if (!shape || !out) return;
    const float total = shape->GetLengthOfCurve();
    float dist = 0.0f, prevPos = 0.0f;
    for (int s = 0; s < shape->splineCount; ++s) {
        const Spline3D* sp = shape->GetSpline(s);
        const int n = sp->KnotCount(), segs = sp->Segments();
        const float length = sp->SplineLength();
        float startOff = settings.OffsetStart, endOff = settings.OffsetEnd;
        if (sp->Closed() && settings.ProcessSplinesSeparately) startOff = endOff = 0.0f;
        // A spline of fewer than two knots has no knot to place on the path.
        if (n < 2 || startOff - dist >= length) {
            dist += length;
            continue;
        }
        float splineStart = dist;
        bool added = false;
        int seg = 0;
        if (startOff - dist > 0.0f) {
            // Inside the start offset. The loop below keeps the end knot of an
            // open spline when it lies beyond the offset, also after one segment.
            dist += sp->SegmentLength(0);
            seg = 1;
        } else if (sp->Closed() && length > total - dist - endOff) {
            // The end offset reaches back into this closed spline: its first
            // knot, which is also where it ends, is left out.
            dist += sp->SegmentLength(0);
            seg = 1;
        }
        while (startOff - dist > 0.0f && seg < segs) {
            dist += sp->SegmentLength(seg);
            ++seg;
        }
        for (int i = seg; i < n; ++i) {
            bool take = false, corner = false;
            switch (distributionType) {
                case QN_DistributionType::CornerKnots:
                    take = corner = !IsKnotSmooth(sp, i);
                    break;
                case QN_DistributionType::AllKnots:
                    take = true;
                    break;
                case QN_DistributionType::VertexSelection:
                case QN_DistributionType::NamedSelection:
                    take = IsKnotVertexSelected(selections, s, i);
                    if (!take && added && deformRow) take = !IsKnotSmooth(sp, i);
                    break;
                default:
                    break;
            }
            bool openEnd = !sp->Closed() && (i == 0 || i == n - 1);
            if (take && !(distributionType == QN_DistributionType::CornerKnots && openEnd)) {
                QN_Knot k;
                k.SplineIndex = s;
                k.Knot = sp->GetKnot(i);
                k.Found = 1;
                k.Selected = 1;
                k.CornerKnot = corner ? 1 : 0;
                k.PathPos = dist + (distributionType == QN_DistributionType::CornerKnots ? kCornerKnotNudge : 0.0f);
                k.SplinePos = dist - splineStart;
                k.PrevGap = (added && deformRow) ? k.PathPos - prevPos : 0.0f;
                prevPos = k.PathPos;
                if (i < segs) {
                    k.SegmentIndex = i;
                    k.SegmentPos = 0.0f;
                    k.SegmentLength = k.ParamLength = sp->SegmentLength(i);
                } else {
                    k.SegmentIndex = i - 1;
                    k.SegmentPos = k.SegmentLength = k.ParamLength = sp->SegmentLength(i - 1);
                }
                k.Param = 0.0f;
                Point3 p = k.Knot.Knot();
                k.Tangent = k.Knot.OutVec() == p ? p - k.Knot.InVec() : k.Knot.OutVec() - p;
                out->Append(std::move(k));
                added = true;
            }
            if (i < segs) dist += sp->SegmentLength(i);
        }
    }
}

void EvalPathKnot(BezierShape* shape, QN_Knot* k, bool mirrorTangent) {
    if (!shape || !k) return;
    const Spline3D* s = shape->GetSpline(k->SplineIndex);
    if (!s || s->Segments() < 1) return;
    const int n = s->KnotCount(), segs = s->Segments();
    // A zero-length segment evaluates at its start; a position outside the
    // segment at its nearest end; a missing segment at the nearest end of
    // the spline.
    float u = k->SegmentLength > FLT_EPSILON ? Clamp01(k->SegmentPos / k->SegmentLength) : 0.0f;
    int seg = k->SegmentIndex;
    if (seg < 0) {
        seg = 0;
        u = 0.0f;
    } else if (seg >= segs) {
        seg = segs - 1;
        u = 1.0f;
    }
    k->Param = 1.0f - u;
    const Point3 point = s->InterpBezier3D(seg, u, SPLINE_INTERP_NORMALIZED);
    const int next = seg + 1 < n ? seg + 1 : 0;

    Point3 dir;
    float inLen = 1.0f, outLen = 1.0f;
    bool fromHandles = false;
    if (u < 0.01f) {
        dir = (s->GetOutVec(seg) - s->GetKnotPoint(seg)) * (1.0f - u);
        fromHandles = true;
    } else if (u > 0.99f) {
        dir = (s->GetKnotPoint(next) - s->GetInVec(next)) * u;
        fromHandles = true;
    }
    if (!fromHandles || dir == Point3(0, 0, 0)) {
        dir = s->TangentBezier3D(seg, mirrorTangent ? k->Param : u, SPLINE_INTERP_NORMALIZED) * k->Param;
        int h = next - 1 > 0 ? next - 1 : 0;
        inLen = std::max((s->GetKnotPoint(h) - s->GetInVec(h)).Length(), 0.01f);
        outLen = (s->GetOutVec(h) - s->GetKnotPoint(h)).Length();
    }
    // At the segment's end (Param 0), on a zero-length segment or at a corner
    // whose handles sit on its point the product above vanishes: take the
    // unit direction of travel there instead.
    if (IsZeroDir(dir)) dir = DirectionNear(s, seg, mirrorTangent ? k->Param : u);

    k->Tangent = dir;
    k->Knot.SetKnot(point);
    k->Knot.SetInVec(point - dir * inLen);
    k->Knot.SetOutVec(point + dir * outLen);
}

void AddOpenSplineEndKnots(TimeValue, BezierShape* shape, const QN_RowSettings*, Tab<QN_Knot>* list) {
    if (!shape || !list) return;
    float pos = 0.01f;
    for (int s = 0; s < shape->splineCount; ++s) {
        const Spline3D* sp = shape->GetSpline(s);
        const float length = sp->SplineLength();
        if (sp->Closed() || sp->KnotCount() < 2) {
            pos += length;
            continue;
        }
        const int last = sp->Segments() - 1;
        QN_Knot start;
        start.SplineIndex = s;
        start.SegmentIndex = 0;
        start.SegmentPos = 0.0f;
        start.PathPos = pos;
        start.SplinePos = 0.0f;
        start.SegmentLength = start.ParamLength = sp->SegmentLength(0);
        start.Found = start.Selected = start.CornerKnot = 1;
        start.Knot = sp->GetKnot(0);
        EvalPathKnot(shape, &start, false);
        list->Append(std::move(start));

        pos += length;
        QN_Knot end;
        end.SplineIndex = s;
        end.SegmentIndex = last;
        end.SegmentPos = end.SegmentLength = end.ParamLength = sp->SegmentLength(last);
        end.PathPos = pos;
        end.SplinePos = length;
        end.Found = end.Selected = end.CornerKnot = 1;
        end.Knot = sp->GetKnot(sp->KnotCount() - 1);
        EvalPathKnot(shape, &end, false);
        list->Append(std::move(end));
    }
}
