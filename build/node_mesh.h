// Fetching a source node's mesh: the render mesh of the node's geometric
// object at a time, copied so that the row owns it, with the node's pivot in
// the mesh's coordinates, and outside a full-quality build replaced by the
// row's preview substitute ("Preview": 0 the mesh, 1 a basic copy, 2 a box
// of the same extents, 3 nothing).
#pragma once
#include "maxtypes.h"
#include "mesh.h"
#include "object.h"
#include "object/row_modes.h"
#include "object/row_settings.h"

class INode;

// The view a render mesh is asked for with: identity world-to-view, 640 x
// 480, projection type 1 for a full-quality request and -1 otherwise.
class NullView : public View {
public:
    explicit NullView(bool fullQuality);
    Point2 ViewToScreen(Point3 p) override { return Point2(p.x, p.y); }
};

// The mesh of node at t. With a given mesh, that mesh is the source and is
// never freed. Otherwise the node must be valid and its world state at t a
// geometric object that is not (and cannot become) a spline shape; its
// render mesh is copied. pivotOut, when given, receives the node's pivot in
// the copy's coordinates. Outside full quality the settings' "Preview"
// substitutes a basic copy (optimised above 400 vertices as OptimizeMesh
// decides for the row's "Distribution"), a box proxy or an empty mesh; a
// source without vertices gives an empty box proxy. Answers null when there
// is no mesh. needDelete is 1 when the caller owns the answer (release it
// with ReleaseNodeMesh), 0 when it is the given mesh.
Mesh* GetNodeMesh(INode* node, TimeValue t, int& needDelete, const QN_RowSettings& settings, bool fullQuality,
                  Point3* pivotOut, Mesh* given);

// Empties and deletes a mesh that GetNodeMesh handed over with needDelete
// set; does nothing otherwise. mesh becomes null either way.
void ReleaseNodeMesh(Mesh*& mesh, int needDelete);

// Empties and deletes an owned mesh; mesh becomes null.
void DeleteOwnedMesh(Mesh*& mesh);

// The bounding-box size of mesh; (0, 0, 0) for a mesh without vertices.
Point3 MeshBoxSize(Mesh& mesh);
