// SplineShape's object side: identity, curves, bounds, conversion, clone.
#include "splshape.h"
#include "inode.h"

void SplineShape::GetClassName(MSTR& s, bool) const { s = L"Editable Spline"; }

const MCHAR* SplineShape::GetObjectName(bool) const { return L"Spline"; }

// Both accepted class IDs are served by this object itself, so ConvertToType() must be able to
// return it unchanged for whatever is listed here.
int SplineShape::CanConvertToType(Class_ID obtype) {
    return obtype == splineShapeClassID || obtype == genericShapeClassID ? TRUE : FALSE;
}

Object* SplineShape::ConvertToType(TimeValue t, Class_ID obtype) {
    // No copy is made: the result is this very object, so a caller must compare pointers before
    // disposing of a converted object.
    if (CanConvertToType(obtype)) return this;
    return ShapeObject::ConvertToType(t, obtype);
}

// Bounds the knots together with their in and out handles. A Bezier segment lies within the hull
// of its control points, so the box encloses the curve, though it may be larger than it. With a
// matrix, each point is transformed before it is added, which fits closer than transforming a
// finished box. A shape without knots leaves the box as Init() set it.
void SplineShape::GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL) {
    box.Init();
    for (int s = 0; s < shape.splineCount; ++s) {
        const Spline3D* sp = shape.GetSpline(s);
        if (!sp) continue;
        for (int k = 0; k < sp->KnotCount(); ++k) {
            const Point3 pts[3] = {sp->GetInVec(k), sp->GetKnotPoint(k), sp->GetOutVec(k)};
            for (const Point3& p : pts) box += tm ? p * *tm : p;
        }
    }
}

void SplineShape::GetLocalBoundBox(TimeValue t, INode*, ViewExp*, Box3& box) { GetDeformBBox(t, box); }

void SplineShape::GetWorldBoundBox(TimeValue t, INode* inode, ViewExp*, Box3& box) {
    // Without a node there is no object transform, so the box stays in object space.
    if (!inode) {
        GetDeformBBox(t, box);
        return;
    }
    Matrix3 tm = inode->GetObjectTM(t);
    GetDeformBBox(t, box, &tm);
}

RefTargetHandle SplineShape::Clone(RemapDir& remap) {
    // The copy constructor duplicates the object's own data; BaseClone() then handles what the
    // base classes copy.
    SplineShape* s = new SplineShape(*this);
    BaseClone(this, s, remap);
    return s;
}

int SplineShape::NumberOfCurves(TimeValue) { return shape.splineCount; }

BOOL SplineShape::CurveClosed(TimeValue, int curve) {
    const Spline3D* sp = shape.GetSpline(curve);
    return sp && sp->Closed() ? TRUE : FALSE;
}

// A curve index outside the shape makes GetSpline() return null, and the answer is then the
// origin. The other per-curve queries fall back in the same way, to a zero vector, zero or FALSE.
// The parameter itself is passed on unchecked.
Point3 SplineShape::InterpCurve3D(TimeValue, int curve, float param, int ptype) {
    const Spline3D* sp = shape.GetSpline(curve);
    return sp ? sp->InterpCurve3D(param, ptype) : Point3(0, 0, 0);
}

Point3 SplineShape::TangentCurve3D(TimeValue, int curve, float param, int ptype) {
    const Spline3D* sp = shape.GetSpline(curve);
    return sp ? sp->TangentCurve3D(param, ptype) : Point3(0, 0, 0);
}

float SplineShape::LengthOfCurve(TimeValue, int curve) {
    const Spline3D* sp = shape.GetSpline(curve);
    return sp ? sp->SplineLength() : 0.0f;
}

int SplineShape::NumberOfPieces(TimeValue, int curve) {
    const Spline3D* sp = shape.GetSpline(curve);
    return sp ? sp->Segments() : 0;
}

Point3 SplineShape::InterpPiece3D(TimeValue, int curve, int piece, float param, int ptype) {
    const Spline3D* sp = shape.GetSpline(curve);
    return sp ? sp->InterpBezier3D(piece, param, ptype) : Point3(0, 0, 0);
}

Point3 SplineShape::TangentPiece3D(TimeValue, int curve, int piece, float param, int ptype) {
    const Spline3D* sp = shape.GetSpline(curve);
    return sp ? sp->TangentBezier3D(piece, param, ptype) : Point3(0, 0, 0);
}

// A negative curve index asks for the total over all splines, while an index past the end gives 0.
int SplineShape::NumberOfVertices(TimeValue, int curve) {
    if (curve < 0) return shape.GetNumVerts();
    const Spline3D* sp = shape.GetSpline(curve);
    return sp ? sp->Verts() : 0;
}
