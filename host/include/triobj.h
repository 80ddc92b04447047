// TriObject: the host's triangle-mesh object, holding one Mesh.
#pragma once
#include "object.h"
#include "mesh.h"

// Presents one triangle mesh to the host as a deformable geometry object. The mesh is held by
// value, so it lives exactly as long as the object, and GetMesh and the public field reach the
// same data. Deformation counts its points through NumPoints, which are the mesh's vertices.
class TriObject : public GeomObject {
public:
    Mesh mesh;

    TriObject() = default;
    ~TriObject() override = default;

    Mesh& GetMesh() { return mesh; }

    Class_ID ClassID() override { return triObjectClassID; }
    void GetClassName(MSTR& s, bool localized = true) const override;
    const MCHAR* GetObjectName(bool localized = true) const override;
    // The object is its own result at any time, so the state points at this object and not at a
    // copy.
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
    int CanConvertToType(Class_ID obtype) override;
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;
    BOOL PolygonCount(TimeValue t, int& numFaces, int& numVerts) override;
    void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vp, Box3& box) override;
    void GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vp, Box3& box) override;
    void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm = nullptr, BOOL useSel = FALSE) override;
    int IsDeformable() override { return TRUE; }
    int NumPoints() override { return mesh.getNumVerts(); }
    Point3 GetPoint(int i) override;
    void SetPoint(int i, const Point3& p) override;
    // needDelete tells the caller whether it must delete the returned mesh.
    Mesh* GetRenderMesh(TimeValue t, INode* inode, View& view, BOOL& needDelete) override;
    RefTargetHandle Clone(RemapDir& remap) override;
};

// A new, empty triangle-mesh object.
TriObject* CreateNewTriObject();
