// Scene objects for the source-geometry tests: a geometric object whose
// render mesh is a fresh copy the caller must free (and which remembers the
// view it was asked with), one that yields nothing after time 0, and a
// helper-class object that is not geometry.
#pragma once
#include "object.h"
#include "triobj.h"

namespace srctest {

// Hands out a new copy of its mesh with needDelete set.
struct CopyingMeshObject : GeomObject {
    Mesh mesh;
    int lastProjType = 12345;
    int renderCalls = 0;
    Class_ID ClassID() override { return Class_ID(0x51ce0001, 0x1); }
    void GetClassName(MSTR& s, bool) const override { s = L"CopyingMeshObject"; }
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
    int CanConvertToType(Class_ID id) override { return id == ClassID(); }
    void GetDeformBBox(TimeValue, Box3& box, Matrix3* tm, BOOL) override { box = mesh.getBoundingBox(tm); }
    Mesh* GetRenderMesh(TimeValue, INode*, View& view, BOOL& needDelete) override {
        lastProjType = view.projType;
        ++renderCalls;
        needDelete = TRUE;
        return new Mesh(mesh);
    }
};

// A geometric object whose pipeline yields no object after time 0.
struct VanishingObject : CopyingMeshObject {
    Class_ID ClassID() override { return Class_ID(0x51ce0002, 0x1); }
    ObjectState Eval(TimeValue t) override { return t == 0 ? ObjectState(this) : ObjectState(); }
    Interval ObjectValidity(TimeValue t) override { return Interval(t, t); }
};

// An object that is not a geometric object.
struct HelperObject : Object {
    Class_ID ClassID() override { return Class_ID(0x51ce0003, 0x1); }
    SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
    void GetClassName(MSTR& s, bool) const override { s = L"HelperObject"; }
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
};

// A flat grid of (n + 1) x (n + 1) vertices in the XY plane, n x n quads of
// two faces each, size n x n.
inline Mesh FlatGrid(int n) {
    Mesh m;
    const int side = n + 1;
    m.setNumVerts(side * side);
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i) m.verts[j * side + i] = Point3((float)i, (float)j, 0.0f);
    m.setNumFaces(2 * n * n);
    int f = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
            m.faces[f].setVerts(a, b, c);
            m.faces[f++].setEdgeVisFlags(1, 1, 0);
            m.faces[f].setVerts(c, d, a);
            m.faces[f++].setEdgeVisFlags(1, 1, 0);
        }
    return m;
}

}  // namespace srctest
