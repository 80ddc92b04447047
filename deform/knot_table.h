// Helpers of the knot table along the path: re-measuring given knots on the
// shape they came from, gap pairs around a linked row's copies, moving knots
// between outlines of different widths, and a knot with handles re-derived
// from the neighbouring curve.
#pragma once
#include "maxtypes.h"
#include "object/knot.h"
#include "object/row_settings.h"
#include "shape.h"
#include "spline3d.h"
#include "tab.h"

// Measures GivenKnots on LinkedShape (path position, segment lengths) and
// sorts them.
void NormaliseGivenKnots(QN_RowSettings* settings);

// starts: one entry per segment of all splines in order, the arc length from
// the start of the first spline to the start of that segment; firstSegment:
// per spline, the index of its first segment in starts.
void BuildSegmentStarts(BezierShape* shape, Tab<float>& starts, Tab<int>& firstSegment);

// Empties out, then puts k into it, or, while the settings ask for knot gaps,
// the pair of knots half the linked row's fitted length before and after k.
void ExpandGivenKnot(TimeValue t, BezierShape* linkedShape, const QN_RowSettings* settings, QN_Knot* k,
                     Tab<QN_Knot>& out, bool mirrorTangent);

// Whether moving a gap pair onto this row's outline would draw its two knots
// together or across each other.
bool IsKnotPairReversed(float w, BezierShape* workShape, const QN_RowSettings* settings, Tab<QN_Knot>& pair);

// Moves k's SegmentPos on shape to the point nearest to where k lies on
// linkedShape shifted sideways by the width difference w (mitred).
void AdjustKnotToOffset(BezierShape* shape, BezierShape* linkedShape, float w, QN_Knot* k, bool noSearch,
                        bool continueClamped);

// Knot k of s with its in and out handles replaced by the curve points at
// 0.99 of the segment before it and 0.01 of the segment after it (mirrored
// through the knot at the ends of an open spline).
SplineKnot GetKnotWithTangents(Spline3D* s, int k);
