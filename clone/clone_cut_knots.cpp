// Which knots cut the path into segments, and the turn of the path at a knot.
#include <cmath>

#include "build/knot_smoothness.h"
#include "clone/clone_mesh_to_spline.h"
#include "object/row_modes.h"

bool QN_CloneMeshToSpline::IsCutKnot(Tab<BitArray>* selections, int s, int k, bool forKnotPlacement) {
    BezierShape* shape = CurrentShape;
    if (!shape || s < 0 || s >= shape->splineCount) return false;
    Spline3D* sp = shape->GetSpline(s);
    const int n = sp->KnotCount();
    if (k < 0 || k >= n) return false;

    const bool gap = Settings.OffsetStartCorner > 0.0f || Settings.OffsetEndCorner > 0.0f;
    const bool closed = sp->Closed() != 0;
    const bool endKnot = !closed && (k == 0 || k == n - 1);
    const bool smooth = IsKnotSmooth(sp, k);

    switch (Settings.DistributionType) {
    case QN_DistributionType::AllKnots:
        // With a corner gap set, a corner knot takes no copy; smooth knots and the ends of an open
        // spline still do.
        if (forKnotPlacement && gap) return smooth || endKnot;
        return true;
    case QN_DistributionType::CornerKnots: {
        // A gap rules out every knot here when placing, so only the next line can bring back the
        // open ends. The turn modes below refuse end knots and then accept nothing.
        bool cut = !smooth && !(forKnotPlacement && gap);
        if (!cut && endKnot) cut = true;
        if (!forKnotPlacement || !cut) return cut;
        switch (Settings.CornerType) {
        case QN_CornerType::FirstOfOpen: return !closed && k == 0;
        case QN_CornerType::LastOfOpen: return !closed && k == n - 1;
        case QN_CornerType::TurnPositive: return !endKnot && KnotTurnDirection(shape, s, k) > 0.0f;
        case QN_CornerType::TurnNegative: return !endKnot && KnotTurnDirection(shape, s, k) < 0.0f;
        default: return cut;
        }
    }
    default: {  // selected knots
        if (!selections || s >= selections->Count()) return false;
        const BitArray& bits = (*selections)[s];
        // Each knot owns three bits: in handle, knot, out handle. Knot 2 reads bit 7, so a
        // selection of 7 bits or fewer leaves it uncut.
        if (bits.GetSize() <= 3 * k + 1) return false;
        bool cut = bits[3 * k + 1] != 0;
        if (cut && forKnotPlacement && gap) cut = closed ? smooth : (smooth || endKnot);
        return cut;
    }
    }
}

float KnotTurnDirection(BezierShape* shape, int s, int k) {
    if (!shape || s < 0 || s >= shape->splineCount) return 0.0f;
    Spline3D* sp = shape->GetSpline(s);
    const int n = sp->KnotCount();
    const int segs = sp->Segments();
    const bool closed = sp->Closed() != 0;
    if (k < 0 || k >= n || segs < 1) return 0.0f;
    if (!closed && k == 0) return 0.0f;
    // The end knot of an open spline has no segment after it.
    if (k >= segs) return 0.0f;

    const Point3 p = sp->GetKnotPoint(k);
    // Knot 0 of a closed spline is entered through the last segment.
    const int before = k == 0 ? segs - 1 : k - 1;
    // Both directions are chords to points 1% of the segment parameter away, so their lengths vary
    // with the segments and callers use only the sign of the result.
    const Point3 in = p - sp->InterpBezier3D(before, 0.99f, PARAM_NORMALIZED);
    const Point3 out = sp->InterpBezier3D(k, 0.01f, PARAM_NORMALIZED) - p;

    // Determinant of the rows in, out, up; a vertical up first, the Y axis
    // when that leaves it 0.
    auto det = [&](const Point3& up) { return (in ^ out) % up; };
    float d = det(Point3(0.0f, 0.0f, 1.0f));
    // A turn in the XZ plane gives 0 against Z and is judged against Y. A straight pass stays 0
    // and matches neither turn mode.
    if (d == 0.0f) d = det(Point3(0.0f, 1.0f, 0.0f));
    // On a counter-clockwise square, in along +X and out along +Y give d > 0, returned negative.
    return sp->IsClockWise() ? d : -d;
}
