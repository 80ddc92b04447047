/*
 * Measures one run of a spline and works out the points, cutting planes and rolls at its two ends,
 * where it meets neighbouring runs. BuildLengthTables finds the run's length, the share of the
 * start and end offsets that falls on it, and its measured end points. Prepare sets the joined
 * flags and builds the evaluation tables. LinkNeighbours starts from the measured points, so it
 * has to follow BuildLengthTables; it derives the corners from the adjoining runs. Copies borrow
 * the spline, while CloneForThread gives the clone a spline of its own.
 */
#include "deform/segment_deformer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include "deform/angle_helpers.h"
#include "deform/knot_table.h"
#include "deform/path_directions.h"
#include "deform/run_evaluator.h"
#include "spline3d.h"

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kHalfPi = 1.5707964f;

// A mitred profile reaches width x tan(half the corner angle) beyond the
// corner; near a hairpin that grows without bound, so it is held to this many
// widths (the cut plane still closes the joint; only the overlap is shorter).
constexpr float kMaxExtensionPerWidth = 10.0f;

// How far a profile of this width overlaps at the corner. A width below FLT_EPSILON, negative ones
// included, gives 0; a width of 2 gives at most 20, whatever the angle.
float Extension(float width, float cornerAngle) {
    if (width < FLT_EPSILON) return 0.0f;
    float e = std::fabs(width * std::tan(WrapAngle(cornerAngle / 2.0f, kHalfPi)));
    return std::min(e, kMaxExtensionPerWidth * width);
}

// Corner roll between the run's own direction and its neighbour's; none when
// either direction is missing or both run the same way.
float CornerRoll(const Point3& own, const Point3& other) {
    float lo = other.Length();
    if (own.Length() == 0.0f || lo == 0.0f) return 0.0f;
    // Directions that differ by less than a thousandth of other's length count as the same. The
    // zero-length test above has to come first because of this division.
    if ((own - other).Length() / lo < 0.001f) return 0.0f;
    Point3 axis;
    return JointRoll(own, other, axis);
}
}  // namespace

QN_SegmentDeformer::QN_SegmentDeformer() { InitFrame(); }

QN_SegmentDeformer::QN_SegmentDeformer(const QN_RowSettings& settings) : Settings(settings) { InitFrame(); }

// The copy borrows the source's spline without owning it, so it must not be used once the owner
// has deleted that spline.
QN_SegmentDeformer::QN_SegmentDeformer(const QN_SegmentDeformer& src) { CopyMembers(src); }

QN_SegmentDeformer& QN_SegmentDeformer::operator=(const QN_SegmentDeformer& src) {
    // Without this test, self-assignment would release the spline and clear the pointer before
    // copying it.
    if (this != &src) {
        ReleaseSpline();
        CopyMembers(src);
    }
    return *this;
}

QN_SegmentDeformer::QN_SegmentDeformer(QN_SegmentDeformer&& src) noexcept {
    CopyMembers(src);
    // CopyMembers clears OwnsSpline, so the flag is taken over after it. The source keeps its
    // pointer but no longer deletes the spline, which leaves one owner.
    OwnsSpline = src.OwnsSpline;
    src.OwnsSpline = 0;
}

QN_SegmentDeformer& QN_SegmentDeformer::operator=(QN_SegmentDeformer&& src) noexcept {
    if (this != &src) {
        ReleaseSpline();
        CopyMembers(src);
        OwnsSpline = src.OwnsSpline;
        src.OwnsSpline = 0;
    }
    return *this;
}

QN_SegmentDeformer::~QN_SegmentDeformer() { ReleaseSpline(); }

// Deletes an owned spline and merely forgets a borrowed one. The object is not Usable afterwards
// until it is given a spline again.
void QN_SegmentDeformer::ReleaseSpline() {
    if (OwnsSpline && Spline) delete Spline;
    Spline = nullptr;
    OwnsSpline = 0;
}

// All copies and moves go through here, so a new member has to be added to this list or it is lost
// in each of them. The evaluator is shared, not rebuilt; its tables are const.
void QN_SegmentDeformer::CopyMembers(const QN_SegmentDeformer& src) {
    StartPoint = src.StartPoint;
    EndPoint = src.EndPoint;
    StartCornerAngle = src.StartCornerAngle;
    EndCornerAngle = src.EndCornerAngle;
    StartPlaneOffset = src.StartPlaneOffset;
    EndPlaneOffset = src.EndPlaneOffset;
    StartPlaneNormal = src.StartPlaneNormal;
    EndPlaneNormal = src.EndPlaneNormal;
    StartInDirection = src.StartInDirection;
    EndOutDirection = src.EndOutDirection;
    KnotRanges = src.KnotRanges;
    SegmentRanges = src.SegmentRanges;
    StartDistance = src.StartDistance;
    LastInRecord = src.LastInRecord;
    OwnsSpline = 0;
    RunLength = src.RunLength;
    TrimmedLength = src.TrimmedLength;
    StartTrim = src.StartTrim;
    Closed = src.Closed;
    StartRoll = src.StartRoll;
    EndRoll = src.EndRoll;
    Settings = src.Settings;
    Index = src.Index;
    Count = src.Count;
    RecordClosed = src.RecordClosed;
    NoCorners = src.NoCorners;
    StartJoined = src.StartJoined;
    EndJoined = src.EndJoined;
    Spline = src.Spline;
    KnotIndex = src.KnotIndex;
    Skip = src.Skip;
    StartKnot = src.StartKnot;
    EndKnot = src.EndKnot;
    MeasuredStartPoint = src.MeasuredStartPoint;
    MeasuredEndPoint = src.MeasuredEndPoint;
    Evaluator = src.Evaluator;
}

// The clone evaluates on its own spline while sharing the source's tables, which are only read.
// Setting OwnsSpline makes the clone delete that spline, and the flag survives a move on return.
QN_SegmentDeformer QN_SegmentDeformer::CloneForThread(const QN_SegmentDeformer& src) {
    QN_SegmentDeformer clone(src);
    if (src.Spline) {
        clone.Spline = new Spline3D(*src.Spline);
        clone.OwnsSpline = 1;
    }
    return clone;
}

// Clears the ownership flag without deleting anything, so an object that owns a spline needs
// ReleaseSpline first. Spline, Settings, the ranges and the evaluator are left as they are.
void QN_SegmentDeformer::InitFrame() {
    StartPoint = EndPoint = Point3();
    StartCornerAngle = EndCornerAngle = 0;
    StartPlaneOffset = EndPlaneOffset = 0;
    StartPlaneNormal = EndPlaneNormal = Point3();
    StartInDirection = EndOutDirection = Point3();
    StartDistance = 0;
    LastInRecord = 0;
    OwnsSpline = 0;
    RunLength = TrimmedLength = StartTrim = 0;
    Closed = 0;
    StartRoll = EndRoll = 0;
    Index = Count = 0;
    RecordClosed = NoCorners = 0;
    StartJoined = EndJoined = 0;
    KnotIndex = 0;
    Skip = 0;
    MeasuredStartPoint = MeasuredEndPoint = Point3();
}

// The other methods read the first and last entries of both range lists without further checks, so
// they test this first.
bool QN_SegmentDeformer::Usable() const {
    return Spline && Spline->KnotCount() > 0 && SegmentRanges.Count() > 0 && KnotRanges.Count() > 0;
}

// ------------------------------------------------------------------ lengths

void QN_SegmentDeformer::BuildLengthTables(int) {
    if (!Usable()) return;
    if (Settings.SplineKnotList) {
        BuildKnotListLengths();
        return;
    }
    const Spline3D* s = Spline;
    const QN_Interval& first = SegmentRanges[0];
    StartDistance = s->SegmentStart(first.First);
    // The part of the start offset that reaches into this run. With an offset of 5, a run starting
    // at 3 loses 2 and a run starting at 8 loses nothing.
    StartTrim = StartDistance < Settings.OffsetStart ? Settings.OffsetStart - StartDistance : 0.0f;

    RunLength = 0;
    // r is the trim still to be walked off. A trim of 12 over segments of 10 and 5 leaves 2 in the
    // second, so startParam is 0.4. When the trim ends exactly on a knot, the later match wins and
    // the start is parameter 0 of the next segment.
    float r = StartTrim;
    int startSeg = first.First;
    float startParam = 0;
    for (int i = 0; i < SegmentRanges.Count(); ++i) {
        for (int g = SegmentRanges[i].First; g <= SegmentRanges[i].Last; ++g) {
            float l = s->SegmentLength(g);
            if (r <= l && r >= 0 && StartTrim > 0) {
                startSeg = g;
                startParam = l > 0 ? r / l : 0.0f;
            }
            r -= l;
            RunLength += l;
        }
    }
    ApplyTrims(startSeg, startParam);
}

void QN_SegmentDeformer::ApplyTrims(int startSeg, float startParam) {
    const Spline3D* s = Spline;
    const float os = Settings.OffsetStart, oe = Settings.OffsetEnd;
    // The part of the end offset that reaches back into this run. On a spline of length 100, a run
    // ending at 95 with an end offset of 8 loses 3.
    float excess = oe - (s->SplineLength() - (StartDistance + RunLength));
    TrimmedLength = RunLength - StartTrim;
    // A knot-list run that wraps past the spline's start has StartDistance + RunLength beyond the
    // spline's length, which makes excess positive even with no end offset. The test on oe keeps
    // such a run at its length.
    if (excess > 0 && oe > 0) TrimmedLength -= excess;

    const QN_Interval& last = SegmentRanges[SegmentRanges.Count() - 1];
    int endSeg = last.Last;
    float endParam = 1.0f;
    // The same walk as for the start, from the run's end backwards: an excess of 3 in a last
    // segment of length 10 gives endParam 0.7.
    if (excess > 0) {
        float r = excess;
        for (int i = SegmentRanges.Count() - 1; i >= 0; --i) {
            for (int g = SegmentRanges[i].Last; g >= SegmentRanges[i].First; --g) {
                float l = s->SegmentLength(g);
                if (r <= l && r >= 0) {
                    endSeg = g;
                    endParam = l > 0 ? (l - r) / l : 1.0f;
                }
                r -= l;
            }
        }
    }
    if (Settings.SplineKnotList) return;  // the knot-list form takes its points from its knots

    StartPoint = startParam == 0 ? s->GetKnotPoint(startSeg) : s->InterpBezier3D(startSeg, startParam, PARAM_NORMALIZED);
    // Without a net trim the end is taken straight from the knot, and a closed run ends exactly on
    // its start point. With one, the two ends of a closed run can lie apart, so the end is
    // evaluated on the curve.
    if (os + oe > 0)
        EndPoint = s->InterpBezier3D(endSeg, endParam, PARAM_NORMALIZED);
    else if (!Closed)
        EndPoint = s->GetKnotPoint(KnotRanges[KnotRanges.Count() - 1].Last);
    else
        EndPoint = StartPoint;
    MeasuredStartPoint = StartPoint;
    MeasuredEndPoint = EndPoint;
}

void QN_SegmentDeformer::BuildKnotListLengths() {
    const Spline3D* s = Spline;
    const Tab<QN_Knot>& list = *Settings.SplineKnotList;
    // A run needs a knot and its successor in the list. Otherwise the lengths and points keep
    // their earlier values.
    if (KnotIndex < 0 || KnotIndex + 1 >= list.Count()) return;
    StartKnot = list[KnotIndex];
    EndKnot = list[KnotIndex + 1];

    const QN_Interval& first = SegmentRanges[0];
    const int segs = s->Segments();
    // SegmentPos is an arc length within the knot's segment, so it adds directly to the segment's
    // start.
    StartDistance = s->SegmentStart(first.First) + StartKnot.SegmentPos;
    StartTrim = StartDistance < Settings.OffsetStart ? Settings.OffsetStart - StartDistance : 0.0f;

    // A range wraps around a closed spline when it ends before it starts, and
    // also when both knots share a segment and the end knot does not lie after
    // the start knot: the closing run back to the first knot, or a single
    // knot's run around the whole loop.
    RunLength = 0;
    for (int i = 0; i < SegmentRanges.Count(); ++i) {
        const QN_Interval& r = SegmentRanges[i];
        bool wraps = r.Last < r.First ||
                     (s->Closed() && r.Last == r.First && EndKnot.SegmentPos <= StartKnot.SegmentPos);
        if (!wraps) {
            for (int g = r.First; g <= r.Last; ++g) RunLength += s->SegmentLength(g);
        } else {
            for (int g = r.First; g < segs; ++g) RunLength += s->SegmentLength(g);
            for (int g = 0; g <= r.Last && g < segs; ++g) RunLength += s->SegmentLength(g);
        }
    }
    // Whole segments were summed above; the parts before the start knot and after the end knot
    // come off here. On a closed spline with two segments of 10, going from 7 round to 2 in
    // segment 0 sums 30, then 30 - 7 - 8 = 15.
    const QN_Interval& last = SegmentRanges[SegmentRanges.Count() - 1];
    RunLength -= StartKnot.SegmentPos;
    RunLength -= s->SegmentLength(last.Last) - EndKnot.SegmentPos;
    if (RunLength < 0) RunLength = 0;

    // Called for TrimmedLength alone: with a knot list it returns before setting points, which are
    // the list's knots themselves, not moved by the offsets.
    ApplyTrims(first.First, 0.0f);
    StartPoint = StartKnot.Knot.Knot();
    EndPoint = EndKnot.Knot.Knot();
    MeasuredStartPoint = StartPoint;
    MeasuredEndPoint = EndPoint;
}

// ------------------------------------------------------------------ joints

void QN_SegmentDeformer::Prepare(int, bool fromKnotList) {
    // Dropped before the test, so that tables from an earlier spline or set of ranges do not
    // outlive a run that is no longer usable.
    Evaluator.reset();
    if (!Usable()) return;
    // A single run has no joined end, even in a closed record. In an open record the outer ends of
    // the first and last runs are free.
    if (Count == 1) {
        StartJoined = EndJoined = 0;
    } else if (!RecordClosed) {
        StartJoined = Index == 0 ? 0 : 1;
        EndJoined = Index == Count - 1 ? 0 : 1;
    } else {
        StartJoined = EndJoined = 1;
    }
    // A cut at either end of a knot-list run overrides the flag derived from its place in the
    // record.
    if (fromKnotList) {
        if (SegmentRanges[0].StartCutLength > 0) StartJoined = 0;
        if (SegmentRanges[SegmentRanges.Count() - 1].EndCutLength > 0) EndJoined = 0;
    }
    Evaluator = std::make_shared<const QN_RunEvaluator>(*Spline, SegmentRanges);
}

// A closed run comes back to the knot it started from.
int QN_SegmentDeformer::RunLastKnot() const {
    return Closed ? KnotRanges[0].First : KnotRanges[KnotRanges.Count() - 1].Last;
}

void QN_SegmentDeformer::LinkNeighbours(const QN_SegmentDeformer* prev, const QN_SegmentDeformer* next) {
    // A spline with fewer than two knots has no segment to measure a joint on.
    if (!Usable() || Spline->Segments() < 1) return;
    // A run without a usable neighbour is linked to itself, so its own other end serves as the
    // adjoining one.
    if (!prev || !prev->Usable()) prev = this;
    if (!next || !next->Usable()) next = this;

    // Start from the measured points, so that finalising a record again does
    // not move them a second time.
    StartPoint = MeasuredStartPoint;
    EndPoint = MeasuredEndPoint;

    // The start goes first because it uses EndPoint - StartPoint, and LinkEndCorner may move
    // EndPoint when it anchors a trimmed end.
    LinkStartCorner(prev);
    LinkEndCorner(next);

    const float os = Settings.OffsetStart, oe = Settings.OffsetEnd;
    // A negative offset takes nothing off the run's length; it shifts the end point along its
    // plane normal instead. This needs the normals from both corners and must precede the plane
    // offsets, so that the planes pass through the shifted points.
    if (os < 0 && KnotIndex == 0) StartPoint += StartPlaneNormal * os;
    if (oe < 0 && next->KnotIndex == 0) EndPoint += EndPlaneNormal * oe;

    StartPlaneOffset = StartPlaneNormal % StartPoint;
    EndPlaneOffset = EndPlaneNormal % EndPoint;

    // A free end has no corner to take a roll from. The first and last runs of an open record copy
    // the roll of their other end, so the profile does not twist along them.
    if (Count == 1) {
        if (NoCorners || !RecordClosed) StartRoll = EndRoll = 0;
    } else if (!RecordClosed) {
        if (Index == 0) StartRoll = EndRoll;
        if (Index == Count - 1) EndRoll = StartRoll;
    }
    // The test holds when the rolls differ by more than a quarter turn; the larger then drops by
    // half a turn. Rolls of 3.0 and 0.2 differ by 2.8, so the first becomes about -0.14 and the
    // difference shrinks to about 0.34.
    float d = StartRoll - EndRoll;
    if (std::fabs(std::fabs(d) - kPi) < std::fabs(d)) {
        if (StartRoll > EndRoll)
            StartRoll -= kPi;
        else
            EndRoll -= kPi;
    }
}

void QN_SegmentDeformer::LinkStartCorner(const QN_SegmentDeformer* prev) {
    Spline3D* s = Spline;
    int kp = Closed ? prev->KnotRanges[0].First : prev->KnotRanges[prev->KnotRanges.Count() - 1].Last;
    int k = KnotRanges[0].First;
    StartInDirection = ArrivingDirection(s, kp);
    Point3 out = LeavingDirection(s, k);
    // Nothing arrives at the start of an open record. Using the leaving direction for both sides
    // makes CornerRoll return 0.
    if (!RecordClosed && Index == 0) StartInDirection = out;

    StartPlaneNormal = MitreNormal(out, StartInDirection, out, EndPoint - StartPoint);
    StartRoll = CornerRoll(out, StartInDirection);
    StartCornerAngle = AngleBetween(StartInDirection, out);
}

void QN_SegmentDeformer::LinkEndCorner(const QN_SegmentDeformer* next) {
    Spline3D* s = Spline;
    const int segs = s->Segments();
    int k = std::clamp(RunLastKnot(), 0, s->KnotCount() - 1);
    Point3 in = ArrivingDirection(s, k);

    // The last knot of an open spline has no segment leaving it: with 4 knots there are 3
    // segments, so for knot 3 the arriving direction is used instead.
    int k2 = next->KnotRanges[0].First;
    if (k2 >= 0 && k2 < segs)
        EndOutDirection = LeavingDirection(s, k2);
    else if (k2 > 0)
        EndOutDirection = ArrivingDirection(s, std::min(k2, s->KnotCount() - 1));
    if (!RecordClosed && LastInRecord) EndOutDirection = in;

    // Negated, so the end normal faces back along the run, as it also does in AnchorTrimmedEnd.
    // That call comes last because it may replace both this normal and EndPoint.
    EndPlaneNormal = -MitreNormal(EndOutDirection, in, in, EndPoint - StartPoint);
    EndRoll = CornerRoll(in, EndOutDirection);
    EndCornerAngle = AngleBetween(in, EndOutDirection);
    AnchorTrimmedEnd();
}

void QN_SegmentDeformer::AnchorTrimmedEnd() {
    if (Closed || !LastInRecord) return;
    const Spline3D* s = Spline;
    // The run starts StartCutLength into its first segment (knot-list runs).
    float target = SegmentRanges[0].StartCutLength + StartTrim + TrimmedLength;
    float before = 0;
    // Knots First to Last bound the segments First to Last - 1, hence the strict comparison in the
    // loop.
    int last = std::min(KnotRanges[0].Last, s->Segments());
    for (int g = KnotRanges[0].First; g < last; ++g) {
        float l = s->SegmentLength(g);
        if (target <= before + l && target >= before && l > 0) {
            float u = (target - before) / l;
            // The normal is taken from the chord between u and u + 0.01, so the last hundredth of
            // a segment has no room for it; there the end keeps its measured point and mitre
            // normal. A chord of zero length likewise leaves the normal alone.
            if (u < 0.99f) {
                EndPoint = s->InterpBezier3D(g, u, PARAM_NORMALIZED);
                Point3 n = -(s->InterpBezier3D(g, u + 0.01f, PARAM_NORMALIZED) - EndPoint).Normalize();
                if (n.Length() > 0) EndPlaneNormal = n;
            }
            return;
        }
        before += l;
    }
}

// Within a hundredth of either end a short chord replaces the derivative, which vanishes at a knot
// whose handle lies on it. The chord's length differs from the derivative's, so callers can rely
// on the direction only.
void QN_SegmentDeformer::GetTangent(Point3& out, const Spline3D* spline, int segment, float u) {
    if (u <= 0.01f) {
        out = spline->InterpBezier3D(segment, 0.01f, PARAM_NORMALIZED) - spline->GetKnotPoint(segment);
    } else if (u >= 0.99f) {
        // The segment after the last knot closes the loop and ends on knot 0.
        int next = segment + 1 >= spline->KnotCount() ? 0 : segment + 1;
        out = spline->GetKnotPoint(next) - spline->InterpBezier3D(segment, 0.99f, PARAM_NORMALIZED);
    } else {
        out = spline->TangentBezier3D(segment, u, PARAM_NORMALIZED);
    }
}

// The corner angles are set by LinkNeighbours, so both extensions describe the actual joints only
// after it has run.
float QN_SegmentDeformer::GetStartExtension(float width) const { return Extension(width, StartCornerAngle); }

float QN_SegmentDeformer::GetEndExtension(float width) const { return Extension(width, EndCornerAngle); }
