// Small mesh services shared by the build pipeline and both engines:
// attaching a mesh under a transform, emptying a mesh, and optimising a
// source or tile mesh.
#pragma once
#include "matrix3.h"
#include "mesh.h"
#include "object/row_settings.h"

// Adds source, transformed by tm, to target. An empty source changes
// nothing; an empty target becomes a transformed copy of the source. A
// failure of the host's attach leaves target as the attach left it.
void AttachMeshWithTM(Mesh* target, Mesh* source, Matrix3* tm);

// Sets the vertex, face, texture-vertex and texture-face counts to 0.
void ClearMesh(Mesh* mesh);

// Merges near-coplanar faces of meshes above 400 vertices. Deform rows
// ("Distribution" 0 or 4) are optimised only with force and with a tighter
// normal threshold. A failure leaves the mesh as far as the host got.
void OptimizeMesh(Mesh* mesh, const QN_RowSettings& settings, bool force);
