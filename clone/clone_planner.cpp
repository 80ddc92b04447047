// The clone engine's planner: Build plans the copies of one row along the
// path, spline by spline or on the whole shape, and hands them to the
// executor; PlaceCopies plans one pass in one of the modes of
// "Distribution".
#include <algorithm>
#include <cmath>
#include <vector>

#include "build/path_knots.h"
#include "clone/clone_mesh_to_spline.h"
#include "deform/knot_table.h"
#include "deform/spline_path.h"
#include "maxapi.h"
#include "object/row_modes.h"

namespace {

int SplineCount(const BezierShape* shape) { return shape ? shape->splineCount : 0; }

// Linked rows ("DistributionType" LinkedRow) place at knots of the whole
// path: the given knots and the deformer runs name splines and distances of
// the whole shape, so such rows are never planned spline by spline.
bool PlansOnWholeShape(const QN_RowSettings& s) {
    if (s.DistributionType != QN_DistributionType::LinkedRow) return false;
    return s.Distribution == QN_Distribution::AtKnots || s.Distribution == QN_Distribution::PerSegment ||
           s.Distribution == QN_Distribution::TilesOrEnds;
}

// The path distance at the start of every spline of the shape, and one
// entry more for the end of the last.
std::vector<float> SplineStarts(const BezierShape* shape) {
    const int n = SplineCount(shape);
    std::vector<float> starts((size_t)n + 1, 0.0f);
    for (int s = 0; s < n; ++s) starts[(size_t)s + 1] = starts[(size_t)s] + shape->GetSpline(s)->SplineLength();
    return starts;
}

// shift moved into the usable range: one above it comes round from the
// start, a negative one counts back from the end. A shift equal to the
// usable length stays there (the copy sits at the range end).
float WrapShift(float shift, float usable) {
    if (!std::isfinite(shift)) return 0.0f;
    if (!(usable > 0.0f)) return shift;
    if (shift > usable) {
        shift = std::fmod(shift, usable);
        if (shift == 0.0f) shift = usable;
    } else if (shift < 0.0f) {
        shift = std::fmod(shift, usable);
        if (shift < 0.0f) shift += usable;
    }
    return shift;
}

}  // namespace

void QN_CloneMeshToSpline::Build(QN_SplinePath* path, int /*repeatX*/) {
    PathObject = path;
    Placements.ZeroCount();
    Placements.Shrink();
    PathKnots.ZeroCount();

    // The row gives the gap between copies; planning works with the distance
    // between their centres. A negative "Distance" on a TilesOrEnds row is
    // no gap: it asks for copies at the segment ends only, and stays so.
    const bool endsOnly = Settings.Distribution == QN_Distribution::TilesOrEnds && Settings.Distance < 0.0f;
    if (!Settings.DistanceFromeCenter && !endsOnly) Settings.Distance += Settings.FittedLength;
    // A negative offset keeps the whole path at that end: the range never
    // starts before the path's start or ends after its end.
    Settings.OffsetStart = std::max(Settings.OffsetStart, 0.0f);
    Settings.OffsetEnd = std::max(Settings.OffsetEnd, 0.0f);
    CopyOffset = Point3(0.0f, 0.0f, Settings.Offset.z);

    PreparedMesh = WorkMesh;
    if (PrepareSource) {
        Point3 pivot = Pivot;
        PrepareSource(&PreparedMesh, Params, Settings, &pivot);
    }

    InputShape = path ? &path->WorkShape : nullptr;
    const int splines = SplineCount(InputShape);
    const bool perSpline = Settings.ProcessSplinesSeparately && splines >= 2 && !PlansOnWholeShape(Settings);
    const QN_RowSettings backup = Settings;
    const std::vector<float> starts = SplineStarts(InputShape);

    if (!perSpline) {
        CurrentShape = InputShape;
        PlaceCopies();
        for (int i = 0; i < Placements.Count(); ++i) {
            QN_Knot& p = Placements[i];
            if (p.SplineIndex >= 0 && p.SplineIndex < splines) p.SplinePos = p.PathPos - starts[(size_t)p.SplineIndex];
        }
    } else {
        for (int s = 0; s < splines; ++s) {
            // Spline 0 of the pass reads the selections of spline s.
            // A table without an entry for spline s gives the pass an empty
            // one: no knot of this spline is selected.
            Tab<BitArray> selSet, vertexSel;
            if (backup.SelSetSelections) {
                if (s < backup.SelSetSelections->Count()) selSet.AppendCopy((*backup.SelSetSelections)[s]);
                Settings.SelSetSelections = &selSet;
            }
            if (backup.VertexSelections) {
                if (s < backup.VertexSelections->Count()) vertexSel.AppendCopy((*backup.VertexSelections)[s]);
                Settings.VertexSelections = &vertexSel;
            }
            BezierShape single;
            Spline3D* sp = single.AddSpline(new Spline3D(*InputShape->GetSpline(s)));
            single.InvalidateGeomCache();
            if (sp->Closed()) {
                Settings.OffsetStart = 0.0f;
                Settings.OffsetEnd = 0.0f;
            }
            CurrentShape = &single;
            const int first = Placements.Count();
            PlaceCopies();
            CurrentShape = nullptr;

            for (int i = first; i < Placements.Count(); ++i) {
                QN_Knot& p = Placements[i];
                p.SplinePos = p.PathPos;
                p.PathPos += starts[(size_t)s];
                p.SplineIndex = s;
            }
            Settings = backup;
        }
        CurrentShape = InputShape;
        TotalLength = starts.back();
    }

    if (Placements.Count() == 0) {
        WorkMesh.FreeAll();
        return;
    }
    Interface* core = GetCOREInterface();
    BuildPathKnots(core ? core->GetTime() : 0, InputShape, &PathKnots, Settings, nullptr,
                   QN_DistributionType::CornerKnots, false);
    CloneAll();
}

void QN_CloneMeshToSpline::PlaceCopies() {
    // Every pass plans its own "RepeatX" copies, within its own limit of
    // kMaxClonesPerPass: the count of a later spline does not grow with the
    // copies of the earlier ones.
    BeginPass();
    Segments.ZeroCount();
    Segments.Shrink();
    ComputePathRange();

    BezierShape* shape = CurrentShape;
    const int splines = SplineCount(shape);
    if (Settings.ModelVersion > 15 && splines > 0) {
        if (shape->GetSpline(0)->Closed()) Settings.OffsetStart = 0.0f;
        if (shape->GetSpline(splines - 1)->Closed()) Settings.OffsetEnd = 0.0f;
    }
    float usable = TotalLength - (Settings.OffsetStart + Settings.OffsetEnd);
    if (!(usable > 0.0f)) return;
    if (Settings.CutType == QN_CutType::Whole && Settings.CutTypeCorner == QN_CutTypeCorner::DropInGaps)
        usable = TotalLength;
    const float shift = WrapShift(Settings.Offset.x, usable);

    switch (Settings.Distribution) {
    case QN_Distribution::Even: PlaceEvenly(usable, shift); break;
    case QN_Distribution::AtKnots: PlaceAtKnots(shift); break;
    case QN_Distribution::PerSegment:
    case QN_Distribution::TilesOrEnds: PlacePerSegment(usable, shift); break;
    default: PlaceAtSelectedVertices(); break;
    }
}

void QN_CloneMeshToSpline::PlaceEvenly(float usable, float shift) {
    // A range that covers a whole closed spline ends where it starts (also
    // when the range start was moved by an offset that no longer shortens
    // the range): its end is no place of its own. Otherwise the range ends
    // at the latest at the end of the shape; a copy never comes round onto
    // the copies at the start.
    const float startPos = RangeStart.PathPos;
    float endPos = startPos + usable;
    BezierShape* shape = CurrentShape;
    if (SplineCount(shape) == 1 && shape->GetSpline(0)->Closed() && !(usable < TotalLength))
        ExtraEnd = 0;
    else
        endPos = std::min(endPos, TotalLength);

    const int repeat = std::clamp(Settings.RepeatX, 0, kMaxClonesPerPass);
    int limit = repeat;
    if (Settings.Distance != 0.0f)
        limit = std::clamp(ClampedTrunc((double)usable / Settings.Distance, -kMaxClonesPerPass) + ExtraEnd, 0,
                           kMaxClonesPerPass);
    if (Settings.Filling == QN_Filling::ByRepeat) {
        // Spread "RepeatX" copies over the range, the last just inside it.
        if (repeat == 0) return;
        if (repeat > 1) {
            const double gaps = ExtraEnd == 1 ? repeat - 1 : repeat;
            Settings.Distance = (float)((double)usable / gaps - 0.003 / (double)repeat);
        }
        limit = repeat;
    }
    const int count = (Settings.Filling == QN_Filling::ByDistance || repeat > limit) ? limit : repeat;
    if (count <= 0 || !RangeStart.Found) return;

    // Copies at shift, shift + Distance, ... up to the range end. A spacing
    // of 0 gives one copy: the others would stack on it.
    const float distance = Settings.Distance;
    // A step that ends this close past the range end ends on it (rounding
    // of the summed steps).
    const float endTolerance = 1e-5f * usable;
    const int target = distance == 0.0f ? 1 : count;
    // Grid positions are measured from the range start in double precision
    // and every step is taken to the next one from where the walker really
    // is, so that rounding does not add up over thousands of steps.
    QN_Knot walker = RangeStart;
    float at = startPos;  // the path distance the walker was walked to, not wrapped
    double origin = shift;
    int index = 0;
    bool restarted = false;
    while (PassPlaced() < target) {
        double want = (double)startPos + origin + (double)index * distance;
        if (want > endPos) {
            if (want <= (double)endPos + endTolerance) {
                want = endPos;
            } else {
                // Past the range end: the rest continue the spacing grid from
                // the range start, up to the first copy and never onto it. On
                // a closed range the grid runs on across the seam; on an open
                // one it is the grid before the first copy, back to the range
                // start.
                if (restarted || PassPlaced() == 0 || !(distance > 0.0f)) break;
                restarted = true;
                origin = ExtraEnd == 0 ? want - endPos : std::fmod((double)shift, (double)distance);
                index = 0;
                want = (double)startPos + origin;
                walker = RangeStart;
                at = startPos;
            }
        }
        if (restarted && !(want < (double)startPos + shift - 0.5 * distance)) break;
        const float step = (float)(want - (double)at);
        WalkKnot(walker, step, false, false);
        if (!walker.Found) break;
        AppendPlacement(walker);
        at += step;
        ++index;
    }

    // The spread copies end exactly on the range end when an end offset
    // trims it (when no copy came round from the start).
    if (Settings.Filling == QN_Filling::ByRepeat && Settings.OffsetEnd > 0.0f && PassPlaced() > 0 && !restarted &&
        RangeEnd.Found)
        Placements[Placements.Count() - 1] = RangeEnd;
}

QN_Knot QN_CloneMeshToSpline::KnotPlacement(int s, int k, float d) const {
    Spline3D* sp = CurrentShape->GetSpline(s);
    const int segs = sp->Segments();
    QN_Knot p;
    p.Found = 1;
    p.Knot = GetKnotWithTangents(sp, k);
    p.Tangent = p.Knot.OutVec() - p.Knot.Knot();
    if (p.Tangent == Point3(0.0f, 0.0f, 0.0f)) p.Tangent = p.Knot.Knot() - p.Knot.InVec();
    p.SegmentPos = 0.0f;
    p.PathPos = d;
    p.WalkRemainder = 0.0f;
    p.SplineIndex = s;
    if (k >= segs) {
        // The last knot of an open spline lies at the end of its last segment.
        p.SegmentIndex = segs - 1;
        p.SegmentLength = p.SegmentPos = sp->SegmentLength(segs - 1);
    } else {
        p.SegmentIndex = k;
        p.SegmentLength = sp->SegmentLength(k);
    }
    return p;
}

void QN_CloneMeshToSpline::PlaceAtKnots(float shift) {
    const int type = Settings.DistributionType;
    if (type == QN_DistributionType::LinkedRow) {
        // The knots where the linked row placed its copies, as they are.
        if (!Settings.GivenKnots) return;
        const Tab<QN_Knot>& given = *Settings.GivenKnots;
        for (int i = 0; i < given.Count() && PassPlaced() < kMaxClonesPerPass; ++i) Placements.AppendCopy(given[i]);
        return;
    }
    if (type < QN_DistributionType::CornerKnots || type > QN_DistributionType::LinkedRow) return;

    BezierShape* shape = CurrentShape;
    const int splines = SplineCount(shape);
    Tab<BitArray>* table =
        type == QN_DistributionType::VertexSelection ? Settings.VertexSelections : Settings.SelSetSelections;
    if (QN_DistributionType::IsSelection(type) && (!table || table->Count() < splines)) return;
    if (!RangeStart.Found || splines < 1) return;

    const int cap = Settings.Filling == QN_Filling::ByDistance ? shape->GetNumVerts()
                                                                : std::clamp(Settings.RepeatX, 0, kMaxClonesPerPass);
    const std::vector<float> starts = SplineStarts(shape);
    const int s0 = std::clamp(RangeStart.SplineIndex, 0, splines - 1);
    const int s1 = std::clamp(RangeEnd.SplineIndex, s0, splines - 1);
    int first = RangeStart.SegmentIndex + (RangeStart.SegmentPos > 0.0f ? 1 : 0);

    for (int s = s0; s <= s1; ++s, first = 0) {
        Spline3D* sp = shape->GetSpline(s);
        const int segs = sp->Segments();
        if (segs < 1) continue;  // a one-knot spline has no segment to place on
        int n = sp->KnotCount();
        if (s == RangeEnd.SplineIndex) {
            int lim = RangeEnd.SegmentIndex + 1;
            if (Settings.OffsetEnd > 0.0f) --lim;
            if (!sp->Closed() && !(RangeEnd.SegmentLength * 1e-5f < RangeEnd.SegmentLength - RangeEnd.SegmentPos))
                ++lim;
            n = std::min(n, lim);
        }
        // Every knot's own path distance, whatever happened to the knots
        // before it.
        float d = starts[(size_t)s];
        for (int k = 0; k < std::min(first, segs); ++k) d += sp->SegmentLength(k);
        for (int k = std::max(first, 0); k < n; ++k) {
            if (IsCutKnot(table, s, k, true)) {
                QN_Knot p = KnotPlacement(s, k, d);
                WalkKnot(p, shift, false, false);
                if (!p.Found) break;
                if (PassPlaced() < cap) AppendPlacement(p);
            }
            if (k < segs) d += sp->SegmentLength(k);
        }
    }
}

void QN_CloneMeshToSpline::PlaceAtSelectedVertices() {
    BezierShape* shape = CurrentShape;
    const int splines = SplineCount(shape);
    const Tab<BitArray>* table = Settings.SelSetSelections;
    const std::vector<float> starts = SplineStarts(shape);
    for (int s = 0; s < splines; ++s) {
        Spline3D* sp = shape->GetSpline(s);
        const int segs = sp->Segments();
        if (segs < 1) continue;  // a one-knot spline has no segment to place on
        float d = starts[(size_t)s];
        for (int k = 0; k < sp->KnotCount(); ++k) {
            if (!table || s >= table->Count() || (*table)[s].GetSize() <= 3 * k + 1) break;
            if ((*table)[s][3 * k + 1]) {
                QN_Knot p = KnotPlacement(s, k, d);
                WalkKnot(p, Settings.Offset.x, false, false);
                if (!p.Found) break;
                AppendPlacement(p);
            }
            if (k < segs) d += sp->SegmentLength(k);
        }
    }
}

void QN_CloneMeshToSpline::PlacePerSegment(float usable, float shift) {
    float spacing = Settings.Distance;
    if (Settings.Filling == QN_Filling::ByRepeat && Settings.RepeatX != 0) spacing = usable / (float)Settings.RepeatX;
    if (spacing > 0.0f)
        for (int i = 0; i < 1000 && shift > spacing; ++i) shift -= spacing;

    if (Settings.DistributionType == QN_DistributionType::LinkedRow) {
        if (Settings.GivenKnots) DistributeOverPathRecords();
        return;
    }
    BuildSegments(shift);
    if (Settings.Filling == QN_Filling::ByRepeat) {
        DistributeByCount();
        return;
    }
    if (Settings.Filling == QN_Filling::ByDistance && Settings.Distance != 0.0f) {
        // The budget: the copies the spacing allows plus room for every
        // segment end. A negative spacing allows no copies between the ends
        // and takes nothing from the room for them.
        const double between = std::max(std::trunc((double)usable / Settings.Distance), 0.0);
        const double budget = between + ExtraEnd + 3.0 * CutPointCount;
        Settings.RepeatX = ClampedTrunc(budget, -kMaxClonesPerPass);
    }
    DistributeBySpacing();
}
