// The knot table along the path: given knots measured, filtered, expanded
// into gap pairs, moved between outlines and cut into per-spline lists.
#include "deform/knot_table.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "build/path_knots.h"
#include "deform/spline_path.h"
#include "object/row_modes.h"

namespace {
constexpr float kStraightCos = -0.9999939f;
constexpr float kHalfPi = 1.5707964f;

// The spline of k on shape when k names one of its segments, else null.
Spline3D* SegmentSpline(BezierShape* shape, const QN_Knot& k) {
    if (!shape || k.SplineIndex < 0 || k.SplineIndex >= shape->splineCount) return nullptr;
    Spline3D* s = shape->GetSpline(k.SplineIndex);
    if (!s || k.SegmentIndex < 0 || k.SegmentIndex >= s->Segments()) return nullptr;
    return s;
}

// The segment before (step -1) or after (step +1) seg, -1 when there is none.
int NeighbourSegment(const Spline3D* s, int seg, int step) {
    int segs = s->Segments();
    int g = seg + step;
    if (g >= 0 && g < segs) return g;
    if (!s->Closed() || segs == 0) return -1;
    // A closed spline wraps: with 4 segments, step -1 from segment 0 gives (-1 + 4) % 4 = 3.
    return (g + segs) % segs;
}

// Index of k's segment in the segment starts, -1 when k is not on the shape.
int SegmentStartIndex(BezierShape* shape, const QN_Knot& k, const Tab<float>& starts, const Tab<int>& firstSegment) {
    if (!SegmentSpline(shape, k) || k.SplineIndex >= firstSegment.Count()) return -1;
    int idx = firstSegment[k.SplineIndex] + k.SegmentIndex;
    return idx >= 0 && idx < starts.Count() ? idx : -1;
}
}  // namespace

void BuildSegmentStarts(BezierShape* shape, Tab<float>& starts, Tab<int>& firstSegment) {
    starts.ZeroCount();
    firstSegment.ZeroCount();
    if (!shape) return;
    int total = 0;
    for (int i = 0; i < shape->splineCount; ++i) total += shape->GetSpline(i)->Segments();
    if (total == 0) return;
    starts.SetCount(total);
    firstSegment.SetCount(shape->splineCount);
    starts[0] = 0;
    for (int i = 0; i < shape->splineCount; ++i) {
        Spline3D* s = shape->GetSpline(i);
        firstSegment[i] = i == 0 ? 0 : firstSegment[i - 1] + shape->GetSpline(i - 1)->Segments();
        // A running sum: the last pass of a spline writes the first entry of the next one, and the
        // break keeps the final spline inside the table. Segments of 10 and 20 on one spline and 5
        // on the next give starts 0, 10, 30 and firstSegment 0, 2.
        for (int k = 1; k <= s->Segments(); ++k) {
            int index = firstSegment[i] + k;
            if (index >= total) break;
            starts[index] = starts[index - 1] + s->SegmentLength(k - 1);
        }
    }
}

void NormaliseGivenKnots(QN_RowSettings* settings) {
    if (!settings || !settings->GivenKnots || settings->GivenKnots->Count() == 0 || !settings->LinkedShape) return;
    BezierShape* shape = settings->LinkedShape;
    Tab<float> starts;
    Tab<int> first;
    BuildSegmentStarts(shape, starts, first);
    Tab<QN_Knot>& knots = *settings->GivenKnots;
    for (int j = 0; j < knots.Count(); ++j) {
        QN_Knot& k = knots[j];
        // A knot of a spline the linked shape does not have ends the pass; the
        // rest of the list stays as it was.
        if (k.SplineIndex < 0 || k.SplineIndex >= shape->splineCount) return;
        int idx = SegmentStartIndex(shape, k, starts, first);
        if (idx < 0) continue;
        k.PathPos = k.SegmentPos + starts[idx];
        k.SegmentLength = k.ParamLength = shape->GetSpline(k.SplineIndex)->SegmentLength(k.SegmentIndex);
        // Sets a corner knot slightly apart from an ordinary knot at the same place;
        // BuildKnotTable takes the 0.01 off again before it compares positions.
        if (k.CornerKnot) k.PathPos += 0.01f;
    }
    knots.Sort(CompareKnots);
}

// Also changes k itself: its segment index is wrapped into the spline's range and its lengths are
// measured on linkedShape. out stays empty when the spline is missing or has no segments, and a
// half that falls off an open end is left out.
void ExpandGivenKnot(TimeValue, BezierShape* linkedShape, const QN_RowSettings* settings, QN_Knot* k, Tab<QN_Knot>& out,
                     bool mirrorTangent) {
    out.ZeroCount();
    if (!k) return;
    if (!linkedShape) {
        out.AppendCopy(*k);
        return;
    }
    Spline3D* s = k->SplineIndex >= 0 && k->SplineIndex < linkedShape->splineCount
                      ? linkedShape->GetSpline(k->SplineIndex)
                      : nullptr;
    if (!s || s->Segments() == 0) return;
    const int segs = s->Segments();
    k->SegmentIndex = ((k->SegmentIndex % segs) + segs) % segs;
    k->ParamLength = k->SegmentLength = s->SegmentLength(k->SegmentIndex);
    if (!settings || !settings->MakeKnotGaps) {
        out.AppendCopy(*k);
        return;
    }
    const float g = settings->LinkedFittedLength / 2.0f;

    // A knot that only starts a piece yields just the half after the gap, one that only ends a
    // piece just the half before it. With both flags or neither, both halves are made.
    if (!(k->StartCut && !k->EndCut)) {
        // The end of the piece before the gap.
        QN_Knot a = *k;
        a.SegmentPos -= g;
        // With segments of 30 and 40 and g = 8, a knot 5 into the second moves to -3, which
        // becomes 27 on the first. It steps back one segment at most; a position still negative
        // then drops this half below.
        if (a.SegmentPos < 0) {
            int prev = NeighbourSegment(s, a.SegmentIndex, -1);
            if (prev >= 0) {
                a.SegmentIndex = prev;
                a.ParamLength = s->SegmentLength(prev);
                a.SegmentPos += a.ParamLength;
            }
        }
        // Shifted without wrapping, so on a closed spline PathPos can fall below the spline's
        // start. BuildKnotTable derives it again from SegmentPos.
        a.PathPos -= g;
        a.SplinePos -= g;
        a.PrevGap -= g;
        a.EndCut = 1;
        a.StartCut = 0;
        a.SegmentLength = a.ParamLength;
        if (a.SegmentPos >= 0) {
            EvalPathKnot(linkedShape, &a, mirrorTangent);
            out.AppendCopy(a);
        }
    }
    if (!(k->EndCut && !k->StartCut)) {
        // The start of the piece after the gap.
        QN_Knot b = *k;
        b.SegmentPos += g;
        bool dropped = false;
        // On a segment of 40, a knot at 35 with g = 8 lands at 43 and becomes 3 on the next one.
        // Past an open end the half is dropped.
        if (b.SegmentPos > b.ParamLength) {
            int next = NeighbourSegment(s, b.SegmentIndex, +1);
            if (next >= 0) {
                b.SegmentPos -= b.ParamLength;
                b.SegmentIndex = next;
                b.ParamLength = s->SegmentLength(next);
                // A knot moves by one segment at most: it stays on that one.
                b.SegmentPos = std::min(b.SegmentPos, b.ParamLength);
            } else {
                dropped = true;
            }
        }
        b.PathPos += g;
        b.SplinePos += g;
        b.PrevGap += g;
        b.StartCut = 1;
        b.EndCut = 0;
        b.SegmentLength = b.ParamLength;
        if (!dropped) {
            EvalPathKnot(linkedShape, &b, mirrorTangent);
            out.AppendCopy(b);
        }
    }
}

// Builds a target point Q beside linkedShape at k's place, then searches the segment of the same
// index on shape for the parameter closest to Q. The knot never changes segment, and it is left
// untouched when either shape lacks that segment.
void AdjustKnotToOffset(BezierShape* shape, BezierShape* linkedShape, float w, QN_Knot* k, bool noSearch,
                        bool continueClamped) {
    if (!shape || !linkedShape || !k) return;
    Spline3D* s = SegmentSpline(shape, *k);
    Spline3D* ls = SegmentSpline(linkedShape, *k);
    if (!s || !ls) return;
    const int seg = k->SegmentIndex;
    const int norm = PARAM_NORMALIZED;
    // The share along the segment needs the length k was measured with, so it is taken before
    // ParamLength is replaced by the length on shape. Position 10 on a length of 40 gives 0.25.
    float u0 = k->ParamLength > 0 ? std::clamp(k->SegmentPos / k->ParamLength, 0.0f, 1.0f) : 0.0f;
    k->ParamLength = k->SegmentLength = s->SegmentLength(seg);
    // Keeps the samples 0.01 to either side within the segment. The search starts here too, so a
    // knot on a segment end starts 0.01 inside it.
    float u = std::clamp(u0, 0.01f, 0.99f);

    Point3 P = ls->InterpBezier3D(seg, u0, norm);
    Point3 dPrev = (ls->InterpBezier3D(seg, u - 0.01f, norm) - P).Normalize();
    Point3 dNext = (ls->InterpBezier3D(seg, u + 0.01f, norm) - P).Normalize();
    // A knot on a segment end has no curve on one side within this segment:
    // that side's direction comes from the neighbouring segment, or, at an
    // open end, continues straight.
    if (dPrev.Length() == 0) {
        int prev = NeighbourSegment(ls, seg, -1);
        if (u0 <= 0.01f && prev >= 0) dPrev = (ls->InterpBezier3D(prev, 0.99f, norm) - P).Normalize();
        if (dPrev.Length() == 0) dPrev = -dNext;
    }
    if (dNext.Length() == 0) {
        int next = NeighbourSegment(ls, seg, +1);
        if (u0 >= 0.99f && next >= 0) dNext = (ls->InterpBezier3D(next, 0.01f, norm) - P).Normalize();
        if (dNext.Length() == 0) dNext = -dPrev;
    }
    Point3 T = (dNext - dPrev).Normalize();
    float c = dPrev % dNext;
    float a;
    int steps;
    if (c >= kStraightCos) {
        a = -std::acos(std::clamp(c, -1.0f, 1.0f)) / 2.0f;
        steps = 10;
    } else {
        a = kHalfPi;
        steps = 1;
    }
    const float h = -w / 2.0f;
    float r = h;
    float ta = std::tan(a);
    // The mitre: r has the size |h| / |sin a|, where a is half the angle between the two sides.
    // For w = 10, h is -5: a right angle gives r = -7.07, a straight path -5. Where the path folds
    // back on itself the tangent is near zero, and r stays h rather than being divided by it.
    if (std::fabs(ta) >= FLT_EPSILON) {
        r = std::sqrt((h / ta) * (h / ta) + h * h);
        if (h < 0) r = -r;
    }
    // Shifts across the direction of travel in the XY plane: for a path along +x and r = -5, Q
    // lies 5 towards +y at the same height.
    Point3 Q = P + Point3(T.y * r, -T.x * r, 0.0f);

    float dist = (s->InterpBezier3D(seg, u, norm) - Q).Length();
    float best = dist, bestU = u;
    const float L = s->SegmentLength(seg);
    if (!noSearch && L > 0) {
        // Each pass takes the remaining distance to Q as an arc length and tries that far ahead
        // and behind: L = 100, u = 0.5 and dist = 5 give 0.55 and 0.45. The better trial may still
        // be worse than the last position, so the best one seen is kept apart.
        for (int step = 0; step < steps; ++step) {
            float uPlus = (L * u + dist) / L, uMinus = (L * u - dist) / L;
            float cp = std::clamp(uPlus, 0.0f, 1.0f), cm = std::clamp(uMinus, 0.0f, 1.0f);
            // Without continueClamped, a trial that leaves the segment on either side ends the
            // search with the best position so far.
            if (!continueClamped && (std::fabs(cp - uPlus) > FLT_EPSILON || std::fabs(cm - uMinus) > FLT_EPSILON))
                break;
            float dp = (s->InterpBezier3D(seg, cp, norm) - Q).Length();
            float dm = (s->InterpBezier3D(seg, cm, norm) - Q).Length();
            float prevU = u;
            if (dm <= dp) {
                u = cm;
                dist = dm;
            } else {
                u = cp;
                dist = dp;
            }
            if (dist < best) {
                best = dist;
                bestU = u;
            }
            if (std::fabs(u - prevU) < 0.001f) break;
        }
    }
    k->SegmentPos = k->ParamLength * bestU;
}

// Tries the move on copies, so the pair itself stays as it was. It relies on ExpandGivenKnot
// putting the knot before the gap first. A single knot, two knots on one segment or equal widths
// give false.
bool IsKnotPairReversed(float w, BezierShape* workShape, const QN_RowSettings* settings, Tab<QN_Knot>& pair) {
    if (std::fabs(w) <= FLT_EPSILON || !settings || !settings->LinkedShape || pair.Count() != 2) return false;
    QN_Knot a = pair[0], b = pair[1];
    if (a.SegmentIndex == b.SegmentIndex) return false;
    if (!SegmentSpline(workShape, a) || !SegmentSpline(workShape, b)) return false;
    EvalPathKnot(workShape, &a, false);
    EvalPathKnot(workShape, &b, false);
    float d0 = (a.Knot.Knot() - b.Knot.Knot()).Length();
    // The room from the first knot to its segment's end, and from the second segment's start to
    // its knot. If either shrinks, say from 12 to 9, that knot has moved towards the other.
    float a0 = pair[0].SegmentLength - pair[0].SegmentPos;
    float b0 = pair[1].SegmentPos;
    AdjustKnotToOffset(workShape, settings->LinkedShape, w, &a, false, true);
    AdjustKnotToOffset(workShape, settings->LinkedShape, w, &b, false, true);
    EvalPathKnot(workShape, &a, false);
    EvalPathKnot(workShape, &b, false);
    float d1 = (a.Knot.Knot() - b.Knot.Knot()).Length();
    float a1 = a.SegmentLength - a.SegmentPos;
    float b1 = b.SegmentPos;
    return d1 - d0 < -FLT_EPSILON || a1 < a0 || b1 < b0;
}

SplineKnot GetKnotWithTangents(Spline3D* s, int k) {
    if (!s || k < 0 || k >= s->KnotCount()) return SplineKnot();
    SplineKnot knot = s->GetKnot(k);
    const Point3 P = knot.Knot();
    const int segs = s->Segments();
    if (segs == 0) {
        knot.SetInVec(P);
        knot.SetOutVec(P);
        return knot;
    }
    int prev = k - 1, next = k;
    // Only the end knot of an open spline has no segment after it.
    if (!s->Closed() && k >= segs) next = -1;
    if (s->Closed() && k == 0) prev = segs - 1;
    const int norm = PARAM_NORMALIZED;
    // At an open start the curve is mirrored through the knot: with the knot at x = 0 and the
    // curve at x = 0.3 for parameter 0.01, the in handle goes to x = -0.3.
    knot.SetInVec(prev >= 0 ? s->InterpBezier3D(prev, 0.99f, norm) : P * 2.0f - s->InterpBezier3D(0, 0.01f, norm));
    knot.SetOutVec(next >= 0 ? s->InterpBezier3D(next, 0.01f, norm)
                             : P * 2.0f - s->InterpBezier3D(segs - 1, 0.99f, norm));
    return knot;
}

// Points *list at a new table holding just the selected knots of one spline. The old table is not
// freed here; created tells the caller that *list is now a new allocation, even when no knot
// matched.
void QN_SplinePath::BuildSplineKnots(Tab<QN_Knot>** list, int spline, Spline3D* s, bool* created,
                                     int distributionType) {
    if (created) *created = false;
    if (!list || !*list || (*list)->Count() == 0) return;
    Tab<QN_Knot>* result = new Tab<QN_Knot>;
    if (created) *created = true;
    for (int j = 0; j < (*list)->Count(); ++j) {
        const QN_Knot& k = (**list)[j];
        if (k.Selected && k.SplineIndex == spline) result->AppendCopy(k);
    }
    // Repeats the first knot one spline length further on, so that the stretch from the last knot
    // back to the first also has a gap. Knots at 0, 30 and 70 on a length of 100 get a closing
    // knot at 100 with PrevGap 30.
    if (s && s->Closed() && result->Count() > 0) {
        bool add = true;
        if (QN_DistributionType::IsSelection(distributionType)) add = result->Count() >= s->KnotCount();
        if (add) {
            QN_Knot closing = (*result)[0];
            closing.PathPos += s->SplineLength();
            closing.PrevGap = closing.PathPos - (*result)[result->Count() - 1].PathPos;
            result->AppendCopy(closing);
        }
    }
    *list = result;
}

void QN_SplinePath::BuildKnotTable(TimeValue t, BezierShape* workShape, QN_RowSettings* settings, bool* ok, BYTE) {
    if (ok) *ok = false;
    if (!settings || !settings->GivenKnots || settings->GivenKnots->Count() == 0 || !workShape ||
        workShape->splineCount == 0)
        return;
    NormaliseGivenKnots(settings);
    float w = settings->Offset.y - settings->LinkedOffset.y;
    // AdjustKnotToOffset shifts by half of w. Offsets of 10 and 4 at scale 1 give w = 12 here, a
    // shift of 6; the formula above gives w = 6, a shift of 3.
    if (settings->ModelVersion >= 16)
        w = 2.0f * settings->Offset.y * settings->PathScale - 2.0f * settings->LinkedOffset.y * settings->LinkedPathScale;

    Tab<QN_Knot>* result = new Tab<QN_Knot>;
    if (ok) *ok = true;
    float prevPos = -1.0f;
    int prevSpline = -1;
    Tab<float> starts;
    Tab<int> first;
    BuildSegmentStarts(workShape, starts, first);
    BezierShape* linked = settings->LinkedShape;

    const Tab<QN_Knot>& given = *settings->GivenKnots;
    Tab<QN_Knot> pair;
    for (int j = 0; j < given.Count(); ++j) {
        const bool last = j == given.Count() - 1;
        QN_Knot k = given[j];
        if (!k.Selected && !k.CornerKnot) continue;
        if (k.CornerKnot) k.PathPos -= 0.01f;
        // Drops a knot less than 0.01 beyond the last kept one on the same spline: after an
        // ordinary knot at 50, a corner knot stored at 50.01 is back at 50 and is skipped.
        if (k.PathPos < prevPos + 0.01f && k.SplineIndex == prevSpline) continue;
        k.PrevGap = prevPos < 0 ? 0.0f : k.PathPos - prevPos;
        k.Selected = 1;
        prevPos = k.PathPos;
        prevSpline = k.SplineIndex;

        ExpandGivenKnot(t, linked, settings, &k, pair, last);
        // Decided for the pair before either half moves. When true, both halves skip the search
        // below and keep their share of the segment instead of closing up.
        bool reversed = IsKnotPairReversed(w, workShape, settings, pair);
        for (int i = 0; i < pair.Count(); ++i) {
            QN_Knot p = pair[i];
            int idx = SegmentStartIndex(workShape, p, starts, first);
            if (idx < 0) continue;
            Spline3D* s = workShape->GetSpline(p.SplineIndex);
            // A knot measured on another shape may lie past its segment's end
            // on this one.
            p.SegmentPos = std::clamp(p.SegmentPos, 0.0f, s->SegmentLength(p.SegmentIndex));
            p.PathPos = p.SegmentPos + starts[idx];
            if (std::fabs(w) > FLT_EPSILON && linked) {
                // ParamLength must still be the length from the linked shape here, since the call
                // divides SegmentPos by it. PathPos is measured again afterwards because
                // SegmentPos has moved.
                AdjustKnotToOffset(workShape, linked, w, &p, reversed, false);
                p.ParamLength = p.SegmentLength = s->SegmentLength(p.SegmentIndex);
                p.PathPos = p.SegmentPos + starts[idx];
                EvalPathKnot(workShape, &p, last);
                p.PrevGap = 0;
            }
            result->AppendCopy(p);
        }
    }
    // The halves of neighbouring gaps can overlap, so the pairs need not come out in order.
    result->Sort(CompareKnots);
    settings->GivenKnots = result;
    // After an earlier call with the same settings, given refers to OwnedKnotTable itself. It may
    // therefore be freed only once the loop is done and the settings point to the new table.
    if (OwnedKnotTable != result) delete OwnedKnotTable;
    OwnedKnotTable = result;
}
