// TriObject: the triangle-mesh object.
#include "triobj.h"
#include "inode.h"

void TriObject::GetClassName(MSTR& s, bool) const { s = L"Editable Mesh"; }

const MCHAR* TriObject::GetObjectName(bool) const { return L"Mesh"; }

int TriObject::CanConvertToType(Class_ID obtype) {
    return obtype == triObjectClassID || obtype == defObjectClassID || obtype == mapObjectClassID ? TRUE : FALSE;
}

Object* TriObject::ConvertToType(TimeValue t, Class_ID obtype) {
    // The accepted types are all served by this same object, so the result is not a new object to
    // be freed separately.
    if (CanConvertToType(obtype)) return this;
    return GeomObject::ConvertToType(t, obtype);
}

BOOL TriObject::PolygonCount(TimeValue, int& numFaces, int& numVerts) {
    numFaces = mesh.getNumFaces();
    numVerts = mesh.getNumVerts();
    return TRUE;
}

void TriObject::GetLocalBoundBox(TimeValue, INode*, ViewExp*, Box3& box) { box = mesh.getBoundingBox(); }

void TriObject::GetWorldBoundBox(TimeValue t, INode* inode, ViewExp*, Box3& box) {
    if (!inode) {
        box = mesh.getBoundingBox();
        return;
    }
    // The node's object transform is passed to the mesh so that the box comes out in world space;
    // without a node it stays in object space.
    Matrix3 tm = inode->GetObjectTM(t);
    box = mesh.getBoundingBox(&tm);
}

void TriObject::GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL) { box = mesh.getBoundingBox(tm); }

// A bad index reads as the origin, which can't be told from a real vertex there; SetPoint()
// ignores such an index.
Point3 TriObject::GetPoint(int i) {
    return i >= 0 && i < mesh.getNumVerts() ? mesh.getVert(i) : Point3(0, 0, 0);
}

void TriObject::SetPoint(int i, const Point3& p) {
    if (i >= 0 && i < mesh.getNumVerts()) mesh.getVert(i) = p;
}

Mesh* TriObject::GetRenderMesh(TimeValue, INode*, View&, BOOL& needDelete) {
    // The returned pointer is to the mesh embedded in this object, so the caller must not delete
    // it and may use it only while the object lives.
    needDelete = FALSE;
    return &mesh;
}

RefTargetHandle TriObject::Clone(RemapDir& remap) {
    // Starts from a default object and copies the mesh by assignment, leaving the base class data
    // to BaseClone().
    TriObject* t = new TriObject;
    t->mesh = mesh;
    BaseClone(this, t, remap);
    return t;
}

TriObject* CreateNewTriObject() { return new TriObject; }
