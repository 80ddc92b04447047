// Turning closed splines to start at their first corner knot.
#include "build/corner_start_shape.h"
#include <vector>
#include "build/knot_smoothness.h"
#include "splshape.h"

namespace {

// The first corner k >= 1 of a closed spline whose knot 0 is smooth; 0 when
// the spline keeps its start.
int CornerStartKnot(const Spline3D* s) {
    // A spline that already starts at a corner needs no turn; 0 can mean that because the search
    // below begins at knot 1.
    if (!s || !s->Closed() || s->KnotCount() < 2 || !IsKnotSmooth(s, 0)) return 0;
    for (int k = 1; k < s->KnotCount(); ++k)
        if (!IsKnotSmooth(s, k)) return k;
    return 0;
}

// Rotates every spline's bit array of sel by three bits per knot of start.
void RotateSplineSelections(ShapeVSel& sel, const std::vector<int>& start) {
    // Knot k owns bits 3k to 3k+2, so a start at knot 2 turns the bits by 6.
    for (int i = 0; i < sel.Count() && i < (int)start.size(); ++i) RotateSelection(sel[i], 3 * start[(size_t)i]);
}

}  // namespace

void RotateSplineStart(const Spline3D* src, Spline3D* dst, int k) {
    if (!src || !dst) return;
    const int n = src->KnotCount();
    if (n > 0) {
        // The second modulo brings a negative k into range: with 4 knots, -1 gives 3.
        k = ((k % n) + n) % n;
        for (int i = 0; i < n; ++i) dst->AddKnot(src->GetKnot((k + i) % n));
    }
    dst->SetClosed(src->Closed());
    dst->ComputeBezPoints();
}

bool NeedsCornerStart(const SplineShape* shape) {
    if (!shape) return false;
    for (int s = 0; s < shape->shape.splineCount; ++s)
        if (CornerStartKnot(shape->shape.GetSpline(s)) > 0) return true;
    return false;
}

void RotateSelection(BitArray& bits, int k) {
    const int size = bits.GetSize();
    if (size <= 0) return;
    k = ((k % size) + size) % size;
    if (k == 0) return;
    // Turning in place would overwrite bits that are still to be read. With 12 bits and k = 3, bit
    // 3 lands at 0 and bits 0 to 2 at 9 to 11.
    BitArray rotated(size);
    for (int j = 0; j < size; ++j) rotated.Set(j, bits[(k + j) % size]);
    bits = rotated;
}

void MakeCornerStartShape(SplineShape** shape, BOOL* owned) {
    if (!shape || !*shape) return;
    const BezierShape& from = (*shape)->shape;
    SplineShape* made = new SplineShape();
    BezierShape& to = made->shape;
    std::vector<int> start((size_t)from.splineCount, 0);
    for (int s = 0; s < from.splineCount; ++s) {
        const Spline3D* src = from.GetSpline(s);
        int k = CornerStartKnot(src);
        Spline3D* spline;
        if (k > 0) {
            spline = new Spline3D(KTYPE_CORNER, KTYPE_BEZIER);
            RotateSplineStart(src, spline, k);
        } else {
            spline = new Spline3D(*src);
        }
        to.InsertSpline(spline, s);
        start[(size_t)s] = k;
    }
    // Selections arrive in the old knot order and are then turned by the same start as the knots,
    // so each bit stays with its knot.
    to.vertSel = from.vertSel;
    RotateSplineSelections(to.vertSel, start);
    for (int i = 0; i < from.vselSet.Count(); ++i) {
        // Turned on a copy, since the old shape lives on when the caller does not own it.
        ShapeVSel set = from.vselSet[i];
        RotateSplineSelections(set, start);
        to.vselSet.AppendSet(set, from.vselSet.ids[i], from.vselSet.GetName(i));
    }
    to.InvalidateGeomCache();
    // from refers into the old shape, so its deletion has to wait until everything has been
    // copied.
    if (owned && *owned) (*shape)->DeleteThis();
    *shape = made;
    if (owned) *owned = TRUE;
}
