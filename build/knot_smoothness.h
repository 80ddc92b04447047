// Which knots of a spline are corners. A knot is smooth when the path goes
// straight through it (within a tenth of pi) or turns back on itself; curved
// automatic and bezier knots between two curve segments are always smooth.
// Every caller treats "not smooth" as a corner knot.
#pragma once
#include "point3.h"

class Spline3D;

// True when a and b are within 0.1 pi of parallel or of anti-parallel; a zero
// vector counts as parallel to anything.
bool IsParallelDirection(Point3 a, Point3 b);

// True when the two directions at a knot lie on one line.
bool IsCollinearTangents(Point3 in, Point3 out);

// True when knot k of the spline is smooth, false for a corner. A missing
// spline or knot answers false.
bool IsKnotSmooth(const Spline3D* spline, int k);
