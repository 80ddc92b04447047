// SplineShape: the host's editable spline object, holding a BezierShape
// (its splines, vertex selection and named vertex selection sets).
#pragma once
#include "object.h"
#include "shape.h"

class SplineShape : public ShapeObject {
public:
    BezierShape shape;

    SplineShape() = default;
    explicit SplineShape(const BezierShape& s) : shape(s) {}
    // A copy of the shape data (splines, selection, named sets); the copy has
    // no references or dependents of its own.
    SplineShape(const SplineShape& o) : ShapeObject(), shape(o.shape) {}
    ~SplineShape() override = default;

    BezierShape& GetShape() { return shape; }
    const BezierShape& GetShape() const { return shape; }

    // Object interface.
    Class_ID ClassID() override { return splineShapeClassID; }
    void GetClassName(MSTR& s, bool localized = true) const override;
    const MCHAR* GetObjectName(bool localized = true) const override;
    void InitNodeName(MSTR& s) override { s = L"Line"; }
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
    int CanConvertToType(Class_ID obtype) override;
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;
    void GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vp, Box3& box) override;
    void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vp, Box3& box) override;
    void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm = nullptr, BOOL useSel = FALSE) override;
    RefTargetHandle Clone(RemapDir& remap) override;

    // Curves: one per spline; pieces are the spline's segments.
    int NumberOfCurves(TimeValue t) override;
    BOOL CurveClosed(TimeValue t, int curve) override;
    Point3 InterpCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) override;
    Point3 TangentCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) override;
    float LengthOfCurve(TimeValue t, int curve) override;
    int NumberOfPieces(TimeValue t, int curve) override;
    Point3 InterpPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) override;
    Point3 TangentPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) override;
    int NumberOfVertices(TimeValue t, int curve = -1) override;
    BOOL CanMakeBezier() override { return TRUE; }
};
