// Preparing a row's source before an engine lays it along the path: the
// alignment point (the node's pivot, a point of the box grid, or that point
// snapped to the geometry) is fitted onto the origin, and the sources of
// rows linked to this row by geometry are aligned in the same way, placed
// on it by their own alignment and offsets, and attached, before the row's
// mirror and rotation act on the whole assembly.
//
// A row is a linked child of row r when its "Distribution" is 2, its
// "DistributionType" 4 and its "DistributionGeometry" is r's source node.
#pragma once
#include "iparamb2.h"
#include "mesh.h"
#include "tab.h"
#include "object/row_modes.h"
#include "object/row_records.h"

// Appends, in row order, every other row that is a linked child of row
// `row` at t. A row without a source node has no children.
void CollectLinkedChildren(IParamBlock2* pb, int row, TimeValue t, Tab<int>& out);

// Reads the alignment settings of row `row` at t ("PivotAlign", the three
// offsets, "isRenderable", "UseGeometryLinkPivot", "Preview",
// "UseLocalRotation") and the model version into settings.
void ReadRowTransformSettings(IParamBlock2* pb, QN_RowSettings& settings, int row, TimeValue t);

// Fits mesh so that its alignment point lands on the origin; pivot (the
// node's pivot in the mesh's coordinates) is carried through the fit. A row
// with children keeps its mirror (and, unless it rotates locally, its
// rotation) for the assembly. isChild: the mesh is a linked child.
void AlignSourceMesh(Mesh& mesh, const qnTransformParams& params, IParamBlock2* pb, int row, QN_RowSettings settings,
                     Point3& pivot, const Tab<int>& children, bool isChild);

// Where a child aligned by its settings sits on the parent mesh, plus the
// child's offsets.
void GetChildOffset(Mesh& parentMesh, const QN_RowSettings& childSettings, const Point3& parentPivot,
                    const Point3& childPivot, Point3& offset);

// Aligns and attaches the sources of the children (their own children
// first), releases the children's result meshes, then mirrors and rotates
// the whole assembly by parentParams. Depth is bounded by the "NodeList"
// count, so rows that link to each other end.
void AssembleLinkedGeometry(Mesh& parentMesh, const qnTransformParams& parentParams, IParamBlock2* pb, int row,
                            TimeValue t, bool fullQuality, Point3 parentPivot, Tab<QN_ObjROW>* rows,
                            const Tab<int>& children, int depth);

// The whole preparation of a row's source: its children, its alignment and
// the assembly.
void PrepareSourceMesh(Mesh& mesh, const qnTransformParams& params, IParamBlock2* pb, int row, TimeValue t,
                       bool fullQuality, QN_RowSettings settings, Point3& pivot, Tab<QN_ObjROW>* rows, int depth);
