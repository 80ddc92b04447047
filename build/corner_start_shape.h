// The corner-start shape: closed splines that start at a smooth knot but
// have a corner are turned to start at their first corner, with their vertex
// selections and named selection sets turned along.
#pragma once
#include "bitarray.h"
#include "win_types.h"

class Spline3D;
class SplineShape;

// Fills the empty dst with the knots of src starting at knot k (taken modulo
// the knot count), closes it when src is closed and recomputes its handles.
void RotateSplineStart(const Spline3D* src, Spline3D* dst, int k);

// Whether some closed spline starts at a smooth knot while one of its other
// knots is a corner.
bool NeedsCornerStart(const SplineShape* shape);

// Rotates the bits so that bit k (modulo the size) becomes bit 0.
void RotateSelection(BitArray& bits, int k);

// Replaces *shape by a new spline shape whose closed splines start at a
// corner; deletes the old one when *owned was set; *owned becomes TRUE.
void MakeCornerStartShape(SplineShape** shape, BOOL* owned);
