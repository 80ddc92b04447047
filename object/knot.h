// One point on the path: where it lies (spline, segment, arc lengths), the
// evaluated knot with its handles and tangent, and its placement flags.
// Knot lists are Tab<QN_Knot> holding knots by value.
#pragma once
#include "point3.h"
#include "spline3d.h"
#include "win_types.h"

class QN_Knot {
public:
    int SplineIndex;        // spline of the path shape
    int SegmentIndex;       // segment of that spline
    float SegmentPos;       // arc length from the segment's start
    float PathPos;          // arc length from the start of the path (splines in order)
    float SplinePos;        // arc length from the start of the knot's spline
    float WalkRemainder;    // scratch of the arc-length walk
    float SegmentLength;    // arc length of the knot's segment
    float ParamLength;      // second segment-length field
    float Param;            // segment parameter of the evaluated point
    SplineKnot Knot;        // the evaluated point with its in and out handles
    Point3 Tangent;         // tangent direction, not normalised
    BYTE Found;             // the knot lies on the path
    BYTE Selected;          // the knot is taken
    BYTE CornerKnot;        // the knot is a corner knot
    BYTE GapMark;           // the knot lies at a corner gap
    BYTE StartCut;          // starts a piece after a gap
    BYTE EndCut;            // ends a piece before a gap
    float PrevGap;          // path distance from the previous taken knot

    QN_Knot()
        : SplineIndex(0), SegmentIndex(0), SegmentPos(0.0f), PathPos(0.0f), SplinePos(0.0f),
          WalkRemainder(0.0f), SegmentLength(0.0f), ParamLength(0.0f), Param(0.0f), Knot(),
          Tangent(0.0f, 0.0f, 0.0f), Found(0), Selected(0), CornerKnot(0), GapMark(0),
          StartCut(0), EndCut(0), PrevGap(0.0f) {}
    ~QN_Knot() {}
    QN_Knot(const QN_Knot&) = default;
    QN_Knot& operator=(const QN_Knot&) = default;
};
