// The usable range cut at its cut knots into segments, and the corner gaps
// at a segment's ends.
#include <algorithm>

#include "clone/clone_mesh_to_spline.h"
#include "deform/knot_table.h"
#include "object/row_modes.h"

// Walks the usable range spline by spline and spline segment by spline segment, growing one
// working segment until a cut knot or the spline's last segment closes it. RangeStart and RangeEnd
// must already be set. The list and both counters are cleared before the early return, so a
// missing shape or unfound start leaves an empty result.
void QN_CloneMeshToSpline::BuildSegments(float shift) {
    Segments.ZeroCount();
    CutPointCount = 0;
    OpenEndCount = 0;
    BezierShape* shape = CurrentShape;
    if (!shape || shape->splineCount < 1 || !RangeStart.Found) return;
    const int splines = shape->splineCount;
    Tab<BitArray>* table =
        Settings.DistributionType == QN_DistributionType::VertexSelection ? Settings.VertexSelections : Settings.SelSetSelections;
    const float os = Settings.OffsetStart, oe = Settings.OffsetEnd;
    const int s0 = std::clamp(RangeStart.SplineIndex, 0, splines - 1);
    const int s1 = std::clamp(RangeEnd.SplineIndex, 0, splines - 1);

    // Running path position. It grows only by the length used, so before any shift each segment
    // starts at the path position where the previous one ended.
    float d = RangeStart.PathPos;
    QN_Segment seg;
    seg.IsFirst = 1;
    bool open = false;

    for (int s = s0; s <= s1; ++s) {
        Spline3D* sp = shape->GetSpline(s);
        const int segs = sp->Segments();
        if (segs < 1) continue;
        const int first = s == s0 ? std::clamp(RangeStart.SegmentIndex, 0, segs - 1) : 0;
        const int last = s == s1 ? std::clamp(RangeEnd.SegmentIndex, 0, segs - 1) : segs - 1;
        seg.Copies = 0;
        seg.EndsSpline = 0;
        const bool closed = sp->Closed() != 0;
        const bool cutByStart = os > 0.0f && s == s0 && RangeStart.SegmentPos > 0.0f;
        const bool cutByEnd = oe > 0.0f && s == s1 && RangeEnd.SegmentLength > RangeEnd.SegmentPos;
        // A closed spline that no offset cuts into stays a loop and adds no open ends; every other
        // spline adds two.
        const bool uncut = closed && !(cutByStart || cutByEnd);
        if (!uncut) OpenEndCount += 2;

        for (int i = first; i <= last; ++i) {
            const float full = sp->SegmentLength(i);
            float len = full;
            // Both trims can hit the same spline segment: with length 100, range start at 20 and
            // range end at 70, len is 100 - 20 - 30 = 50.
            if (s == s0 && i == first) len -= RangeStart.SegmentPos;
            if (s == s1 && i == last) len -= RangeEnd.SegmentLength - RangeEnd.SegmentPos;

            if (!open) {
                // Only the first segment begins at the range start, which may lie inside a spline
                // segment; later ones begin exactly on a knot.
                if (Segments.Count() == 0 && seg.IsFirst) {
                    seg.Start = RangeStart;  // its point, tangent and position in the segment
                } else {
                    seg.Start = QN_Knot();
                    seg.Start.Knot = GetKnotWithTangents(sp, i);
                    seg.Start.SegmentPos = 0.0f;
                    seg.Start.SegmentLength = full;
                    seg.Start.Tangent = seg.Start.Knot.OutVec() - seg.Start.Knot.Knot();
                }
                seg.Start.PathPos = d;
                seg.Start.Found = 1;
                seg.Start.SplineIndex = s;
                seg.Start.SegmentIndex = i;
                open = true;
                // Counts every segment start; a spline's final end is added further down unless
                // the loop is uncut, where that end is the start knot again. An open spline with
                // one inner cut gives 2 starts + 1 end = 3.
                ++CutPointCount;
            }
            d += len;
            seg.Length += len;

            bool ends = false, endIsRangeEnd = false;
            if (i == last && closed) {
                if (uncut) {
                    seg.End.Knot = GetKnotWithTangents(sp, 0);  // the closing knot
                } else {
                    // Cut open by the offsets: the range end ends the spline
                    // on its own spline; on any other spline the closing
                    // knot does.
                    if (s == s1) {
                        seg.End = RangeEnd;
                        endIsRangeEnd = true;
                    } else {
                        seg.End.Knot = GetKnotWithTangents(sp, 0);
                    }
                    seg.EndsSpline = 1;
                    ++CutPointCount;
                }
                ends = true;
            } else if (i == last || IsCutKnot(table, s, i + 1, false)) {
                // The last spline segment always closes the working segment, so no segment runs on
                // into the next spline.
                if (s == s1 && i == last) {
                    seg.End = RangeEnd;
                    endIsRangeEnd = true;
                } else {
                    seg.End.Knot = GetKnotWithTangents(sp, i + 1);
                }
                if (i == last) {
                    seg.EndsSpline = 1;
                    ++CutPointCount;
                }
                ends = true;
            }
            if (!ends) continue;

            if (!endIsRangeEnd) {
                seg.End.SplineIndex = s;
                seg.End.SegmentIndex = i;
                seg.End.SegmentPos = seg.End.SegmentLength = full;
                // Points forward along the path, like the start tangent. For a closing knot 0 the
                // in handle belongs to the spline's last segment, so this is still the arriving
                // direction.
                seg.End.Tangent = seg.End.Knot.Knot() - seg.End.Knot.InVec();
            }
            seg.End.PathPos = d;
            seg.End.Found = 1;
            // Shifts only the two end knots; d and the segment's Length keep their unshifted
            // values, so shifts do not add up from segment to segment.
            if (shift != 0.0f) {
                WalkKnot(seg.Start, shift, false, false);
                WalkKnot(seg.End, shift, false, false);
            }
            Segments.AppendCopy(seg);
            seg.Length = 0.0f;
            seg.IsFirst = 0;
            seg.End.Found = 0;
            open = false;
        }
    }
    for (int i = 0; i < Segments.Count(); ++i) Segments[i].CreationIndex = i;
}

// Gives the corner gaps for the segment's two ends, starting from the settings and clearing those
// at the ends of an open spline.
void QN_CloneMeshToSpline::TrimSegmentEnds(BezierShape* shape, const QN_RowSettings& settings,
                                           const QN_Segment& segment, float& startGap, float& endGap) {
    startGap = settings.OffsetStartCorner;
    endGap = settings.OffsetEndCorner;
    if (!shape || shape->splineCount < 1) return;
    auto splineOf = [&](const QN_Knot& k) -> Spline3D* {
        if (k.SplineIndex < 0 || k.SplineIndex >= shape->splineCount) return nullptr;
        Spline3D* sp = shape->GetSpline(k.SplineIndex);
        if (k.SegmentIndex < 0 || k.SegmentIndex >= sp->Segments()) return nullptr;
        return sp;
    };
    Spline3D* startSpline = splineOf(segment.Start);
    // With an invalid start index both gaps keep the settings' values and the end is not examined.
    if (!startSpline) return;
    // The open ends of an open spline never get a gap.
    if (!startSpline->Closed() && segment.Start.SegmentIndex == 0) startGap = 0.0f;
    Spline3D* endSpline = splineOf(segment.End);
    // For an open spline of 3 segments cut at knot 1, the first piece ends in segment 0 and keeps
    // its end gap; the second ends in segment 2 and loses it.
    if (endSpline && !endSpline->Closed() && segment.End.SegmentIndex == endSpline->Segments() - 1) endGap = 0.0f;
}
