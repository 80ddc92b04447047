#include "build/node_mesh.h"

#include "build/box_proxy.h"
#include "build/mesh_helpers.h"
#include "inode.h"
#include "object/invalid_ptr.h"
#include "object/node_validity.h"
#include "splshape.h"

NullView::NullView(bool fullQuality) {
    worldToView = Matrix3(1);
    screenW = 640;
    screenH = 480;
    projType = fullQuality ? 1 : -1;
}

void DeleteOwnedMesh(Mesh*& mesh) {
    if (!mesh) return;
    mesh->FreeAll();
    delete mesh;
    mesh = nullptr;
}

void ReleaseNodeMesh(Mesh*& mesh, int needDelete) {
    if (needDelete) DeleteOwnedMesh(mesh);
    mesh = nullptr;
}

Point3 MeshBoxSize(Mesh& mesh) {
    if (mesh.getNumVerts() <= 0) return Point3(0.0f, 0.0f, 0.0f);
    mesh.buildBoundingBox();
    const Box3 box = mesh.getBoundingBox();
    return box.pmax - box.pmin;
}

namespace {

// A copy of the render mesh of the node's geometric object at t, or null.
Mesh* FetchRenderMesh(INode* node, TimeValue t, bool fullQuality, Point3* pivotOut) {
    if (!inode_is_valid(node)) return nullptr;
    Object* obj = nullptr;
    try {
        obj = node->EvalWorldState(t, TRUE).obj;
    } catch (...) {
        return nullptr;
    }
    // The node was valid at time 0; at t its pipeline may yield nothing.
    if (IsInvalidPtr(obj)) return nullptr;
    // Shapes are never sources.
    if (obj->IsSubClassOf(splineShapeClassID) || obj->CanConvertToType(splineShapeClassID)) return nullptr;
    if (obj->SuperClassID() != GEOMOBJECT_CLASS_ID) return nullptr;

    NullView view(fullQuality);
    BOOL hostDelete = FALSE;
    Mesh* hostMesh = nullptr;
    Mesh* copy = nullptr;
    try {
        hostMesh = static_cast<GeomObject*>(obj)->GetRenderMesh(t, node, view, hostDelete);
        if (!hostMesh) return nullptr;
        copy = new Mesh(*hostMesh);
    } catch (...) {
        if (hostMesh && hostDelete) DeleteOwnedMesh(hostMesh);
        return nullptr;
    }
    if (hostDelete) DeleteOwnedMesh(hostMesh);
    copy->buildBoundingBox();

    if (pivotOut) {
        // The object's box under its object transform (object offset
        // included), brought back into the node's own space: its centre is
        // where the mesh's box centre lies relative to the pivot.
        Box3 deformBox;
        Matrix3 objectTM = node->GetObjectTM(t);
        obj->GetDeformBBox(t, deformBox, &objectTM);
        const Point3 centreInNode = deformBox.Center() * Inverse(node->GetNodeTM(t));
        *pivotOut = copy->getBoundingBox().Center() - centreInNode;
        copy->buildBoundingBox();
    }
    return copy;
}

}  // namespace

Mesh* GetNodeMesh(INode* node, TimeValue t, int& needDelete, const QN_RowSettings& settings, bool fullQuality,
                  Point3* pivotOut, Mesh* given) {
    Mesh* current = nullptr;
    if (given) {
        needDelete = 0;
        current = given;
    } else {
        needDelete = 0;
        current = FetchRenderMesh(node, t, fullQuality, pivotOut);
        if (!current) return nullptr;
        needDelete = 1;
    }

    if (fullQuality) return current;
    switch (settings.Preview) {
        case QN_Preview::BasicCopy: {
            Mesh* basic = new Mesh;
            basic->CopyBasics(*current);
            ReleaseNodeMesh(current, needDelete);
            basic->buildBoundingBox();
            OptimizeMesh(basic, settings, false);
            current = basic;
            break;
        }
        case QN_Preview::BoxProxy: {
            Mesh* box = new Mesh;
            // A source without vertices has no extents: its proxy is empty
            // rather than an inverted box of the empty bounds.
            if (current->getNumVerts() > 0) {
                current->buildBoundingBox();
                const Box3 bounds = current->getBoundingBox();
                QN_BoxProxy proxy;
                proxy.ExtentX = bounds.pmax.x - bounds.pmin.x;
                proxy.ExtentY = bounds.pmax.y - bounds.pmin.y;
                proxy.ExtentZ = bounds.pmax.z - bounds.pmin.z;
                proxy.BuildMesh(0);
                *box = std::move(proxy.BoxMesh);
            }
            ReleaseNodeMesh(current, needDelete);
            current = box;
            break;
        }
        case QN_Preview::Empty:
            ReleaseNodeMesh(current, needDelete);
            current = new Mesh;
            break;
        default:
            return current;
    }
    needDelete = 1;
    return current;
}
