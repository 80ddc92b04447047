// The clone engine object: construction, small shared helpers.
#include "clone/clone_mesh_to_spline.h"

#include <cmath>

QN_CloneMeshToSpline::QN_CloneMeshToSpline(Mesh* source) : QN_TransformMesh(source) {}

QN_CloneMeshToSpline::~QN_CloneMeshToSpline() = default;

int ClampedTrunc(double value, int lo, int hi) {
    if (std::isnan(value)) value = 0.0;
    if (value <= (double)lo) return lo;
    if (value >= (double)hi) return hi;
    return (int)std::trunc(value);
}

int CompareSegments(const void* a, const void* b) {
    const QN_Segment* x = static_cast<const QN_Segment*>(a);
    const QN_Segment* y = static_cast<const QN_Segment*>(b);
    if (x->Length > y->Length) return -1;
    if (x->Length < y->Length) return 1;
    if (x->CreationIndex < y->CreationIndex) return -1;
    if (x->CreationIndex > y->CreationIndex) return 1;
    return 0;
}

bool QN_CloneMeshToSpline::AppendPlacement(const QN_Knot& knot) {
    // A knot whose walk did not reach its position is not a place on the
    // path: it would stack a copy on the position it was walked from.
    if (!knot.Found || PassPlaced() >= kMaxClonesPerPass) return false;
    Placements.AppendCopy(knot);
    return true;
}
