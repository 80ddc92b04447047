// PolyObject: the host's polygon-mesh object, holding one MNMesh.
#pragma once
#include "object.h"
#include "mnmesh.h"

class PolyObject : public GeomObject {
public:
    MNMesh mm;

    PolyObject() = default;
    ~PolyObject() override = default;

    MNMesh& GetMesh() { return mm; }

    Class_ID ClassID() override { return polyObjectClassID; }
    void GetClassName(MSTR& s, bool localized = true) const override;
    const MCHAR* GetObjectName(bool localized = true) const override;
    ObjectState Eval(TimeValue) override { return ObjectState(this); }
    // Converts to itself and to a triangle-mesh object (a new TriObject the
    // caller owns).
    int CanConvertToType(Class_ID obtype) override;
    Object* ConvertToType(TimeValue t, Class_ID obtype) override;
    BOOL PolygonCount(TimeValue t, int& numFaces, int& numVerts) override;
    void GetLocalBoundBox(TimeValue t, INode* inode, ViewExp* vp, Box3& box) override;
    void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vp, Box3& box) override;
    void GetDeformBBox(TimeValue t, Box3& box, Matrix3* tm = nullptr, BOOL useSel = FALSE) override;
    int IsDeformable() override { return TRUE; }
    int NumPoints() override { return mm.VNum(); }
    Point3 GetPoint(int i) override;
    void SetPoint(int i, const Point3& p) override;
    RefTargetHandle Clone(RemapDir& remap) override;
};

// A new, empty polygon-mesh object.
PolyObject* CreateEditablePolyObject();
