// The path of the object-level benchmarks: a closed 1000 x 600 rectangle of
// corner knots, as a new spline shape the caller's node takes over.
#pragma once
#include "splshape.h"

inline SplineShape* BenchFramePath() {
    auto* shape = new SplineShape;
    Spline3D* s = new Spline3D(KTYPE_CORNER, KTYPE_BEZIER);
    for (Point3 p : {Point3(0, 0, 0), Point3(1000, 0, 0), Point3(1000, 600, 0), Point3(0, 600, 0)})
        s->AddKnot(SplineKnot(KTYPE_CORNER, LTYPE_CURVE, p, p, p));
    s->SetClosed(1);
    s->ComputeBezPoints();
    shape->shape.AddSpline(s);
    shape->shape.UpdateSels();
    return shape;
}
