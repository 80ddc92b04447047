// Change tests of the change tracking: whether a spline, a path shape or a
// source mesh differs from the copy the last build used, and the bound box
// of a node's evaluated object. The spline and mesh tests follow the user's
// selection: a spline is compared only while exactly one node is selected,
// a mesh not while two or more are.
#pragma once
#include "box3.h"
#include "maxtypes.h"

class Spline3D;
class ShapeObject;
class Mesh;
class INode;
class ViewExp;

bool IsSplineChanged(Spline3D* a, Spline3D* b);
// The old shape's curves are counted at t, the new one's at recorded.
bool IsShapeChanged(ShapeObject* oldShape, ShapeObject* newShape, TimeValue t, TimeValue recorded);
// Counts (faces, vertices, texture vertices) and bounding boxes within 1e-6.
bool IsMeshChanged(Mesh* a, Mesh* b);
// The world (world true) or local bound box of the node's object at t.
void GetNodeBoundBox(TimeValue t, INode* node, ViewExp* view, Box3& box, bool world);
