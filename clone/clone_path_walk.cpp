// The usable range of the path and the arc-length walk of a knot along it.
#include <algorithm>
#include <cmath>

#include "clone/clone_mesh_to_spline.h"
#include "deform/knot_table.h"
#include "object/row_modes.h"

namespace {

int SplineCount(const BezierShape* shape) { return shape ? shape->splineCount : 0; }

// The sum of the spline's segment lengths (the host keeps it exactly).
float SplineTotal(Spline3D* sp) { return sp->SplineLength(); }

// A knot at the start knot k of spline s at path distance d, as the range
// start takes it.
QN_Knot KnotAt(Spline3D* sp, int s, int k, float d, float splineStart) {
    QN_Knot knot;
    knot.Found = 1;
    knot.Knot = GetKnotWithTangents(sp, k);
    knot.Tangent = knot.Knot.OutVec() - knot.Knot.Knot();
    knot.SplineIndex = s;
    knot.SegmentIndex = k;
    knot.PathPos = d;
    knot.SplinePos = d - splineStart;
    if (k >= sp->Segments()) {
        // The last knot of an open spline sits at the end of its last segment.
        knot.SegmentIndex = k - 1;
        knot.SegmentLength = knot.SegmentPos = sp->SegmentLength(k - 1);
    } else {
        knot.SegmentLength = sp->SegmentLength(k);
    }
    return knot;
}

}  // namespace

void QN_CloneMeshToSpline::ComputePathRange() {
    BezierShape* shape = CurrentShape;
    const int splines = SplineCount(shape);
    TotalLength = 0.0f;
    for (int s = 0; s < splines; ++s) TotalLength += SplineTotal(shape->GetSpline(s));
    ExtraEnd = 0;

    // A negative offset keeps the path's own end: the range never starts
    // before the path's start (a walk cannot go back) nor ends after its end.
    const float os = std::max(Settings.OffsetStart, 0.0f), oe = std::max(Settings.OffsetEnd, 0.0f);
    float usable = TotalLength - (os + oe);
    if (!(usable > 0.0f)) {
        // No usable range: leave none behind either, so that nothing plans
        // on the range of an earlier pass.
        RangeStart = QN_Knot();
        RangeEnd = QN_Knot();
        return;
    }
    if (Settings.CutType != QN_CutType::Trimmed) usable = TotalLength;

    // The range starts at the first knot of the first spline that has a
    // segment (a one-knot spline has no place to start from).
    int startSpline = -1;
    for (int s = 0; s < splines && startSpline < 0; ++s)
        if (shape->GetSpline(s)->Segments() > 0) startSpline = s;
    if (startSpline < 0) {
        RangeStart = QN_Knot();
        RangeEnd = QN_Knot();
        return;
    }
    int startKnot = 0;
    float startDist = 0.0f;
    float startSplineStart = 0.0f;

    if (Settings.Distribution == QN_Distribution::PerSegment && QN_DistributionType::IsSelection(Settings.DistributionType)) {
        Tab<BitArray>* table =
            Settings.DistributionType == QN_DistributionType::VertexSelection ? Settings.VertexSelections : Settings.SelSetSelections;
        bool any = false;
        float endDist = 0.0f, d = 0.0f;
        for (int s = 0; s < splines; ++s) {
            Spline3D* sp = shape->GetSpline(s);
            const float splineStart = d;
            const int segs = sp->Segments();
            if (segs < 1) continue;
            for (int k = 0; k < sp->KnotCount(); ++k) {
                if (IsCutKnot(table, s, k, false)) {
                    if (!any) {
                        startSpline = s;
                        startKnot = k;
                        startDist = d;
                        startSplineStart = splineStart;
                        any = true;
                    }
                    endDist = d;
                }
                if (k < segs) d += sp->SegmentLength(k);
            }
        }
        if (any)
            usable = endDist - (os + oe) - startDist;
        else
            usable = -(os + oe);
    }

    RangeStart = KnotAt(shape->GetSpline(startSpline), startSpline, startKnot, startDist, startSplineStart);
    if (Settings.CutType == QN_CutType::Trimmed) {
        // The walk sets PathPos to the path distance it reached: the start
        // distance plus "OffsetStart", also for a range that starts at a
        // selected knot.
        WalkKnot(RangeStart, os, true, false);
    }

    RangeEnd = RangeStart;
    WalkKnot(RangeEnd, usable, true, true);
    RangeEnd.PathPos = RangeStart.PathPos + usable;

    if (splines > 0) {
        ExtraEnd = 1;
        const int es = RangeEnd.SplineIndex;
        if (es >= 0 && es < splines && shape->GetSpline(es)->Closed() &&
            !(RangeEnd.SegmentPos < RangeEnd.SegmentLength) &&
            (RangeStart.SplineIndex != RangeEnd.SplineIndex ||
             (RangeStart.SegmentIndex < 1 && !(RangeStart.SegmentPos > 0.0f))))
            ExtraEnd = 0;
    }
}

void QN_CloneMeshToSpline::WalkKnot(QN_Knot& knot, float distance, bool wholeShape, bool useKnotHandles) {
    BezierShape* shape = CurrentShape;
    const int splines = SplineCount(shape);
    knot.StartCut = 0;
    knot.EndCut = 0;
    if (splines < 1 || !std::isfinite(distance)) {
        knot.Found = 0;
        return;
    }

    float pos = knot.SegmentPos;
    float target = knot.PathPos + distance;
    bool wrapped = false;
    if (TotalLength > 0.0f && std::isfinite(target)) {
        // A target past the end of the shape comes round from its start.
        // One exactly at the end stays there on an open last spline (its
        // end is a place of its own) and becomes 0 on a closed one.
        if (target > TotalLength) {
            target = std::fmod(target, TotalLength);
            wrapped = true;
        } else if (target == TotalLength && shape->GetSpline(splines - 1)->Closed()) {
            target = 0.0f;
        }
    }
    if (wrapped) {
        // Restart at the start of the shape and walk the wrapped target from
        // there (not the distance less the rest of the knot's segment, which
        // only holds when the knot sits on the last segment).
        distance = target;
        knot.SegmentPos = 0.0f;
        knot.SplineIndex = 0;
        knot.SegmentIndex = 0;
        knot.PathPos = 0.0f;
        knot.SplinePos = 0.0f;
        Spline3D* first = shape->GetSpline(0);
        knot.SegmentLength = first->Segments() > 0 ? first->SegmentLength(0) : 0.0f;
        if (first->KnotCount() > 0) knot.Knot = GetKnotWithTangents(first, 0);
        pos = 0.0f;
    }

    float splinePos = target;
    for (int s = 0; s < splines - 1; ++s) {
        const float len = SplineTotal(shape->GetSpline(s));
        if (!(splinePos > len)) break;
        splinePos -= len;
    }

    float remaining = pos + distance;
    int beginSpline = knot.SplineIndex;
    int beginSegment = knot.SegmentIndex;
    if (distance == 0.0f) return;

    // A negative distance runs no pass: the knot keeps its position, not
    // found (it never walks backwards inside its segment).
    knot.Found = 0;
    if (distance < 0.0f || !(remaining > 0.0f)) return;

    const int endSpline = std::clamp(RangeEnd.SplineIndex, 0, splines - 1);
    for (int passes = 1; remaining > 0.0f; ++passes) {
        const int lastSpline = wholeShape ? splines - 1 : endSpline;
        for (int s = std::max(beginSpline, 0); s <= lastSpline; ++s) {
            Spline3D* sp = shape->GetSpline(s);
            int n = sp->Segments();
            if (!wholeShape && s == endSpline) n = std::min(n, RangeEnd.SegmentIndex + 1);
            const bool closed = sp->Closed();
            for (int i = (s == beginSpline ? std::max(beginSegment, 0) : 0); i < n; ++i) {
                const float len = sp->SegmentLength(i);
                if (closed && i == sp->Segments() - 1 && std::fabs(remaining - len) < 0.0001f && s != lastSpline) {
                    // Closing-segment rule: land at the start of the next
                    // spline rather than at the end of the closed one.
                    remaining = 0.0f;
                    knot.WalkRemainder = 0.0f;
                    continue;
                }
                const bool stops = !(len < remaining) ||
                                   (i == n - 1 && wholeShape && remaining - len < 0.001f * len);
                if (!stops) {
                    remaining -= len;
                    knot.WalkRemainder = remaining;
                    continue;
                }
                knot.Found = 1;
                knot.SegmentPos = remaining;
                knot.PathPos = target;
                knot.SplinePos = splinePos;
                knot.SegmentLength = len;
                knot.SegmentIndex = i;
                knot.SplineIndex = s;
                EvaluateWalkedKnot(knot, useKnotHandles);
                return;
            }
        }
        if (knot.Found || passes >= 11 || !(remaining > 0.0f)) break;
        // Not reached within the range: go on from the range start with what
        // is left, measured from the start of the range start's segment.
        beginSpline = RangeStart.SplineIndex;
        beginSegment = RangeStart.SegmentIndex;
        target = RangeStart.PathPos + remaining;
        remaining += RangeStart.SegmentPos;
        if (TotalLength > 0.0f && target > TotalLength) target = std::fmod(target, TotalLength);
    }
}

void QN_CloneMeshToSpline::EvaluateWalkedKnot(QN_Knot& knot, bool useKnotHandles) {
    Spline3D* sp = CurrentShape->GetSpline(knot.SplineIndex);
    const int i = knot.SegmentIndex;
    float u = knot.SegmentLength > 0.0f ? knot.SegmentPos / knot.SegmentLength : 0.0f;
    const int next = i + 1 < sp->KnotCount() ? i + 1 : 0;
    if (useKnotHandles) knot.Knot = GetKnotWithTangents(sp, next);

    const Point3 point = sp->InterpBezier3D(i, u, PARAM_NORMALIZED);
    knot.Knot.SetKnot(point);
    Point3 dir(0.0f, 0.0f, 0.0f);
    bool fromCurve = true;
    if (u < 0.01f || u > 0.99f) {
        knot.Param = useKnotHandles ? u : 1.0f - u;
        if (u < 0.01f) {
            dir = point - sp->GetKnotPoint(i);
            u = 0.01f;
        } else {
            dir = sp->GetKnotPoint(next) - point;
            u = 0.99f;
        }
        fromCurve = dir.LengthSquared() <= 0.01f;
    }
    float inLen = 1.0f, outLen = 1.0f;
    if (fromCurve) {
        const int h = std::max(next - 1, 0);
        inLen = std::max((sp->GetKnotPoint(h) - sp->GetInVec(h)).Length(), 0.01f);
        outLen = (sp->GetOutVec(h) - sp->GetKnotPoint(h)).Length();
        if (useKnotHandles) {
            knot.Param = u;
            dir = sp->TangentBezier3D(i, u, PARAM_NORMALIZED) * u;
        } else {
            knot.Param = 1.0f - u;
            dir = sp->InterpBezier3D(i, u + 0.01f, PARAM_NORMALIZED) - sp->InterpBezier3D(i, u - 0.01f, PARAM_NORMALIZED);
        }
    }
    knot.Tangent = dir;
    knot.Knot.SetInVec(point - dir * inLen);
    knot.Knot.SetOutVec(point + dir * outLen);
}
