// PolyObject: the polygon-mesh object.
#include "polyobj.h"
#include "inode.h"
#include "triobj.h"

// Wraps the polygon mesh mm as a scene object, answering questions about type, size and points
// straight from the mesh. The time arguments do not affect the mesh data; only a node's transform
// is looked up by time.
void PolyObject::GetClassName(MSTR& s, bool) const { s = L"Editable Poly"; }

const MCHAR* PolyObject::GetObjectName(bool) const { return L"Poly"; }

int PolyObject::CanConvertToType(Class_ID obtype) {
    return obtype == polyObjectClassID || obtype == triObjectClassID || obtype == defObjectClassID ||
                   obtype == mapObjectClassID
               ? TRUE
               : FALSE;
}

// The triangle case comes first because CanConvertToType accepts that class too and would return
// this. It yields a new object, so a caller must compare the result with the source before freeing
// it.
Object* PolyObject::ConvertToType(TimeValue t, Class_ID obtype) {
    if (obtype == triObjectClassID) {
        TriObject* tri = CreateNewTriObject();
        mm.OutToTri(tri->GetMesh());
        return tri;
    }
    if (CanConvertToType(obtype)) return this;
    return GeomObject::ConvertToType(t, obtype);
}

// Dead elements keep their index, so FNum and VNum include them: 10 faces with 2 dead count as 8.
BOOL PolyObject::PolygonCount(TimeValue, int& numFaces, int& numVerts) {
    numFaces = 0;
    for (int i = 0; i < mm.FNum(); ++i)
        if (!mm.F(i)->GetFlag(MN_DEAD)) ++numFaces;
    numVerts = 0;
    for (int i = 0; i < mm.VNum(); ++i)
        if (!mm.V(i)->GetFlag(MN_DEAD)) ++numVerts;
    return TRUE;
}

void PolyObject::GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL) { box = mm.getBoundingBox(tm); }

void PolyObject::GetLocalBoundBox(TimeValue t, INode*, ViewExp*, Box3& box) { GetDeformBBox(t, box); }

void PolyObject::GetWorldBoundBox(TimeValue t, INode* inode, ViewExp*, Box3& box) {
    if (!inode) {
        GetDeformBBox(t, box);
        return;
    }
    Matrix3 tm = inode->GetObjectTM(t);
    GetDeformBBox(t, box, &tm);
}

// An index out of range reads as the origin, and SetPoint ignores it.
Point3 PolyObject::GetPoint(int i) { return i >= 0 && i < mm.VNum() ? mm.P(i) : Point3(0, 0, 0); }

void PolyObject::SetPoint(int i, const Point3& p) {
    if (i >= 0 && i < mm.VNum()) mm.P(i) = p;
}

RefTargetHandle PolyObject::Clone(RemapDir& remap) {
    PolyObject* p = new PolyObject;
    p->mm = mm;
    BaseClone(this, p, remap);
    return p;
}

PolyObject* CreateEditablePolyObject() { return new PolyObject; }
