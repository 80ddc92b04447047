// The clone engine's planner: Build plans the copies of one row along the
// path and runs the executor; PlaceCopies plans one pass.
#include "clone/clone_mesh_to_spline.h"

// Placeholder so that callers link: the planner proper replaces these.
void QN_CloneMeshToSpline::Build(QN_SplinePath* path, int /*repeatX*/) {
    PathObject = path;
    Placements.SetCount(0);
    WorkMesh.FreeAll();
}

void QN_CloneMeshToSpline::PlaceCopies() {}
