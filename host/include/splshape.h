// SplineShape: the host's editable spline object, holding a BezierShape.
// Only the data side lives here; the object side (references, evaluation,
// class IDs) extends ShapeObject and SplineShape in the object layer.
#pragma once
#include "shape.h"

// Base of the host's shape objects (data side only for now).
class ShapeObject : public MaxHeapOperators {
public:
    virtual ~ShapeObject() = default;
};

class SplineShape : public ShapeObject {
public:
    BezierShape shape;

    SplineShape() = default;
    explicit SplineShape(const BezierShape& s) : shape(s) {}
    BezierShape& GetShape() { return shape; }
    const BezierShape& GetShape() const { return shape; }
};
