// Default behaviour of BaseObject, Object and GeomObject.
#include "object.h"
#include "inode.h"
#include "triobj.h"

void BaseObject::GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vp, Box3& box) {
    GetLocalBoundBox(t, inode, vp, box);
    if (inode && !box.IsEmpty()) box = box * inode->GetObjectTM(t);
}

void BaseObject::GetLocalBoundBox(TimeValue, INode*, ViewExp*, Box3& box) { box.Init(); }

const MCHAR* BaseObject::GetObjectName(bool) const { return L"Object"; }

void BaseObject::ForceNotify(Interval& i) { NotifyDependents(i, PART_ALL, REFMSG_CHANGE); }

void Object::GetDeformBBox(TimeValue, Box3& box, Matrix3*, BOOL) { box.Init(); }

int Object::CanConvertToType(Class_ID obtype) { return obtype == ClassID() ? TRUE : FALSE; }

Object* Object::ConvertToType(TimeValue, Class_ID obtype) { return obtype == ClassID() ? this : nullptr; }

void Object::GetCollapseTypes(Tab<Class_ID>& clist, Tab<MSTR*>& nlist) {
    // The editable forms the object converts to; the caller frees the names.
    if (CanConvertToType(triObjectClassID)) {
        clist.AppendCopy(triObjectClassID);
        nlist.AppendCopy(new MSTR(L"Editable Mesh"));
    }
    if (CanConvertToType(polyObjectClassID)) {
        clist.AppendCopy(polyObjectClassID);
        nlist.AppendCopy(new MSTR(L"Editable Poly"));
    }
}

BOOL Object::PolygonCount(TimeValue, int& numFaces, int& numVerts) {
    numFaces = 0;
    numVerts = 0;
    return FALSE;
}

Mesh* GeomObject::GetRenderMesh(TimeValue t, INode*, View&, BOOL& needDelete) {
    needDelete = FALSE;
    if (!CanConvertToType(triObjectClassID)) return nullptr;
    Object* conv = ConvertToType(t, triObjectClassID);
    if (!conv) return nullptr;
    // The converted object is a TriObject by contract; its mesh is copied
    // out so that the temporary object can go.
    Mesh* m = new Mesh(static_cast<TriObject*>(conv)->GetMesh());
    if (conv != this) conv->DeleteMe();
    needDelete = TRUE;
    return m;
}
