// Scene objects: BaseObject (display and creation), Object (evaluation and
// conversion), GeomObject (renderable geometry) and ShapeObject (curves), and
// the ObjectState a node's evaluation produces.
#pragma once
#include "ref.h"
#include "box3.h"
#include "matrix3.h"
#include "point2.h"
#include "ipoint2.h"
#include "mesh.h"
#include "Graphics/IRenderItemContainer.h"
#include "Graphics/ObjectDisplayRequirement.h"

class INode;
class SnapInfo;
namespace MaxSDK {
namespace Graphics {
class UpdateDisplayContext;
class UpdateNodeContext;
}  // namespace Graphics
}  // namespace MaxSDK
class Object;
class ViewExp;
class CreateMouseCallBack;
class PolyShape;

// Object channels (ChannelMask, *_CHANNEL) come with mesh.h; they use the
// same bits as the PART_ masks.

// Curve parameter types of ShapeObject and Spline3D.
#ifndef PARAM_SIMPLE
#define PARAM_SIMPLE 0
#endif
#ifndef PARAM_NORMALIZED
#define PARAM_NORMALIZED 1
#endif

// Class IDs of the host's standard objects.
#define triObjectClassID    Class_ID(TRIOBJ_CLASS_ID, 0)
#define polyObjectClassID   Class_ID(POLYOBJ_CLASS_ID, 0)
#define epolyObjectClassID  Class_ID(EPOLYOBJ_CLASS_ID, 0)
#define splineShapeClassID  Class_ID(SPLINESHAPE_CLASS_ID, 0)
#define patchObjectClassID  Class_ID(PATCHOBJ_CLASS_ID, 0)
#define defObjectClassID    Class_ID(0xaab66c00, 0)   // any deformable object
#define mapObjectClassID    Class_ID(0xbcd66a00, 0)   // any mappable object
#define genericShapeClassID Class_ID(SHAPE_CLASS_ID, 0)

// Display and hit-test flags.
#define HIT_TYPE_POINT 1
#define HIT_TYPE_BOX   2
#define USE_DAMAGE_RECT (1 << 0)

// Mouse messages of the creation procedure, and its answers.
#define MOUSE_ABORT     0
#define MOUSE_IDLE      1
#define MOUSE_POINT     2
#define MOUSE_MOVE      3
#define MOUSE_DBLCLICK  4
#define MOUSE_INIT      5
#define MOUSE_UNINIT    6
#define MOUSE_FREEMOVE  7
#define CREATE_CONTINUE 1
#define CREATE_STOP     0
#define CREATE_ABORT    (-1)

// Places a new object with the mouse: the host calls proc for each mouse
// event of the creation, with the creation matrix the node will get.
class CreateMouseCallBack : public MaxHeapOperators {
public:
    virtual ~CreateMouseCallBack() = default;
    virtual int proc(ViewExp* vpt, int msg, int point, int flags, IPoint2 m, Matrix3& mat) = 0;
    virtual int override(int mode) { return mode; }
    virtual BOOL StartNewCreation() { return TRUE; }
    virtual BOOL TolerateOrthoMode() { return FALSE; }
};

// A rendering view, as handed to GetRenderMesh.
class View : public MaxHeapOperators {
public:
    Matrix3 worldToView;
    Matrix3 affineTM;
    int projType = 0;
    float fov = 0.7853982f;
    float pixelAspect = 1.0f;
    int screenW = 640, screenH = 480;
    virtual ~View() = default;
    virtual Point2 ViewToScreen(Point3 p) { return Point2(p.x, p.y); }
    virtual BOOL CheckForRenderAbort() { return FALSE; }
};

// What the evaluation of a node's pipeline gives: the object, and an optional
// transform with its validity. An ObjectState owns a copy of its transform.
class ObjectState : public MaxHeapOperators {
public:
    Object* obj = nullptr;
    Matrix3* tm = nullptr;
    Interval tmvi = FOREVER;
    int mtlID = 0;

    ObjectState() = default;
    explicit ObjectState(Object* ob) : obj(ob) {}
    ObjectState(const ObjectState& o);
    ObjectState& operator=(const ObjectState& o);
    ~ObjectState();

    Interval tmValid() const { return tmvi; }
    // The validity of the object at time t (FOREVER without an object).
    Interval obValid(TimeValue t) const;
    Matrix3* GetTM() const { return tm; }
    void SetTM(Matrix3* mat, Interval iv);
    BOOL TMIsIdentity() const { return tm == nullptr; }
    void ApplyTM(Matrix3* mat, Interval iv);
};

class BaseObject : public ReferenceTarget {
public:
    // Drawing and picking in the viewports; the defaults draw nothing.
    virtual int Display(TimeValue, INode*, ViewExp*, int /*flags*/) { return 0; }
    virtual int HitTest(TimeValue, INode*, int /*type*/, int /*crossing*/, int /*flags*/, IPoint2*, ViewExp*) { return 0; }
    virtual void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vp, Box3& box);
    virtual void GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vp, Box3& box);
    // The mouse procedure that creates the object interactively.
    virtual CreateMouseCallBack* GetCreateMouseCallBack() { return nullptr; }
    // The name the object's nodes get, and that lists show.
    virtual const MCHAR* GetObjectName(bool localized = true) const;
    virtual BOOL OKToChangeTopology(MSTR&) { return TRUE; }
    // Tells the dependents that the object changed.
    virtual void ForceNotify(Interval& i);
    virtual BOOL HasUVW() { return FALSE; }
    virtual BOOL HasUVW(int mapChannel) { return mapChannel == 1 ? HasUVW() : FALSE; }
    virtual void SetGenUVW(BOOL) {}
    virtual void SetGenUVW(int mapChannel, BOOL sw) { if (mapChannel == 1) SetGenUVW(sw); }
    virtual int UsesWireColor() { return TRUE; }
    virtual int NumSubObjTypes() { return 0; }
    virtual void SetExtendedDisplay(int) {}
    virtual void Snap(TimeValue, INode*, SnapInfo*, IPoint2*, ViewExp*) {}

    // Retained-mode display. GetObjectDisplayRequirement answers
    // ObjectDisplayRequireLegacyDisplayMode when the host must also call
    // Display in retained-mode viewports. The host calls PrepareDisplay once
    // per object and UpdatePerNodeItems per node, with an empty container.
    virtual unsigned long GetObjectDisplayRequirement() const { return 0; }
    virtual bool PrepareDisplay(const MaxSDK::Graphics::UpdateDisplayContext&) { return false; }
    virtual bool UpdatePerNodeItems(const MaxSDK::Graphics::UpdateDisplayContext&,
                                    MaxSDK::Graphics::UpdateNodeContext&,
                                    MaxSDK::Graphics::IRenderItemContainer&) { return false; }
    // The object's own render items.
    MaxSDK::Graphics::RenderItemHandleArray mRenderItemHandles;
};

class Object : public BaseObject {
public:
    // The object's state at time t (pipeline evaluation).
    virtual ObjectState Eval(TimeValue t) = 0;
    virtual Interval ObjectValidity(TimeValue) { return FOREVER; }
    virtual void InitNodeName(MSTR& s) { s = GetObjectName(); }
    virtual int IsRenderable() { return FALSE; }
    virtual BOOL IsShapeObject() { return FALSE; }
    virtual BOOL IsWorldSpaceObject() { return FALSE; }
    virtual int IsDeformable() { return FALSE; }
    virtual int IsMappable() { return 0; }
    virtual int NumPoints() { return 0; }
    virtual Point3 GetPoint(int) { return Point3(0, 0, 0); }
    virtual void SetPoint(int, const Point3&) {}
    virtual void PointsWereChanged() {}
    virtual void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm = nullptr, BOOL useSel = FALSE);

    // Conversion: the default converts an object only to its own class, to
    // which it is itself the answer.
    virtual int CanConvertToType(Class_ID obtype);
    virtual Object* ConvertToType(TimeValue t, Class_ID obtype);
    // The classes a collapse may produce, with their names (new strings the
    // caller deletes). The default lists Editable Mesh and Editable Poly as
    // far as CanConvertToType allows them.
    virtual void GetCollapseTypes(Tab<Class_ID>& clist, Tab<MSTR*>& nlist);
    virtual Class_ID PreferredCollapseType() { return triObjectClassID; }

    virtual BOOL PolygonCount(TimeValue t, int& numFaces, int& numVerts);
    virtual Interval ChannelValidity(TimeValue, int /*nchan*/) { return FOREVER; }
    virtual void SetChannelValidity(int, Interval) {}
    virtual void InvalidateChannels(ChannelMask) {}
    virtual Object* FindBaseObject() { return this; }
    virtual BOOL CheckObjectIntegrity() { return TRUE; }
};

class GeomObject : public Object {
public:
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    int IsRenderable() override { return TRUE; }
    virtual int IsInstanceDependent() { return FALSE; }
    // The mesh to render. The default converts the object to a triangle-mesh
    // object and answers a copy of its mesh with needDelete set; null when the
    // object cannot convert.
    virtual Mesh* GetRenderMesh(TimeValue t, INode* inode, View& view, BOOL& needDelete);
};

class ShapeObject : public GeomObject {
public:
    SClass_ID SuperClassID() override { return SHAPE_CLASS_ID; }
    BOOL IsShapeObject() override { return TRUE; }
    int IsRenderable() override { return FALSE; }

    // Curves of the shape at time t. The defaults describe an empty shape.
    virtual int NumberOfCurves(TimeValue) { return 0; }
    virtual BOOL CurveClosed(TimeValue, int /*curve*/) { return FALSE; }
    virtual Point3 InterpCurve3D(TimeValue, int /*curve*/, float /*param*/, int /*ptype*/ = PARAM_SIMPLE) {
        return Point3(0, 0, 0);
    }
    virtual Point3 TangentCurve3D(TimeValue, int /*curve*/, float /*param*/, int /*ptype*/ = PARAM_SIMPLE) {
        return Point3(0, 0, 0);
    }
    virtual float LengthOfCurve(TimeValue, int /*curve*/) { return 0.0f; }
    virtual int NumberOfPieces(TimeValue, int /*curve*/) { return 0; }
    virtual Point3 InterpPiece3D(TimeValue, int /*curve*/, int /*piece*/, float /*param*/, int /*ptype*/ = PARAM_SIMPLE) {
        return Point3(0, 0, 0);
    }
    virtual Point3 TangentPiece3D(TimeValue, int /*curve*/, int /*piece*/, float /*param*/, int /*ptype*/ = PARAM_SIMPLE) {
        return Point3(0, 0, 0);
    }
    virtual int NumberOfVertices(TimeValue, int /*curve*/ = -1) { return 0; }
    virtual BOOL CanMakeBezier() { return FALSE; }
};
