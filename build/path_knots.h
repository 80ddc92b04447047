// Knot lists of a path: the corner knots, all knots or the selected vertices
// of a shape as QN_Knot records with their distances along the path (the
// splines of the shape taken one after the other), the open ends of its
// splines, evaluation of a knot at its segment position, and the sort order.
#pragma once
#include "bitarray.h"
#include "maxtypes.h"
#include "tab.h"
#include "object/knot.h"
#include "object/row_settings.h"

class BezierShape;

// Sort order for Tab::Sort: SplineIndex, then SegmentIndex, then PathPos,
// all ascending; -1, 0 or 1.
int CompareKnots(const void* a, const void* b);

// The knot bit 3k + 1 of the spline's selection; false when the table has no
// entry for the spline or the bit lies beyond the array.
bool IsKnotVertexSelected(const Tab<BitArray>* selections, int spline, int k);

// Appends the chosen knots of the whole shape to out in path order:
// distributionType 0 the corner knots (open ends excluded), 1 every knot,
// 2 and 3 the knots selected in selections (with deformRow also the corners
// after a spline's first selected knot). Knots inside "OffsetStart" are
// skipped; t is not used.
void BuildPathKnots(TimeValue t, BezierShape* shape, Tab<QN_Knot>* out, const QN_RowSettings& settings,
                    const Tab<BitArray>* selections, int distributionType, bool deformRow);

// Evaluates k on its spline and segment at SegmentPos / SegmentLength: the
// point and handles of k.Knot, Tangent and Param (1 - u). The direction is
// never zero or NaN, also on a zero-length segment and at a corner whose
// handles sit on its point.
void EvalPathKnot(BezierShape* shape, QN_Knot* k, bool mirrorTangent);

// Appends a start and an end knot for every open spline with at least two
// knots; t and settings are not used.
void AddOpenSplineEndKnots(TimeValue t, BezierShape* shape, const QN_RowSettings* settings, Tab<QN_Knot>* list);
