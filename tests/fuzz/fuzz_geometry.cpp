// Paths and sources made from fuzz input.
#include "fuzz_support.h"

namespace qnfuzz {

namespace {

// Turns fuzz bytes into the geometry the targets work on: paths made of splines, and a small box
// mesh or an empty one. MakeShape and MakeSource take their choices and numbers from the same
// FuzzInput, so the position left by one call decides what the next one builds. Coordinates come
// from Float and may be huge or non-finite, which the input remembers for OrdinaryOnly. Here x and
// y are read in their own declaration so that z is surely the third number taken.
Point3 FuzzPoint(FuzzInput& in) {
    const float x = in.Float(), y = in.Float();
    return Point3(x, y, in.Float());
}

}  // namespace

BezierShape MakeShape(FuzzInput& in) {
    BezierShape shape;
    // Exhausted input reads as zeros, which gives one spline with no knots, so the empty spline is
    // covered too.
    const int splines = in.Int(1, 3);
    for (int s = 0; s < splines; ++s) {
        Spline3D* sp = shape.NewSpline();
        const int knots = in.Int(0, 30);
        // The starting step lets a collinear run come before any fuzzed step: it then goes along x
        // from the origin.
        Point3 last(0, 0, 0), step(1, 0, 0);
        for (int k = 0; k < knots; ++k) {
            Point3 p;
            switch (in.Int(0, 3)) {
                case 0: p = last; break;                 // a repeated knot
                case 1: p = last + step; break;          // a collinear run
                // The comma sets step before p uses it, and later collinear knots go on with the
                // same step.
                case 2: step = FuzzPoint(in), p = last + step; break;
                default: p = FuzzPoint(in); break;
            }
            const int ktype = in.Int(0, 3);
            const int ltype = in.Bool() ? LTYPE_LINE : LTYPE_CURVE;
            Point3 hin = p, hout = p;
            if (ktype == KTYPE_BEZIER || ktype == KTYPE_BEZIER_CORNER) {
                hin = p - FuzzPoint(in);
                hout = p + FuzzPoint(in);
            }
            sp->AddKnot(SplineKnot(ktype, ltype, p, hin, hout));
            last = p;
        }
        sp->SetClosed(in.Bool() ? 1 : 0);
        sp->ComputeBezPoints();
    }
    shape.UpdateSels();
    shape.InvalidateGeomCache();
    return shape;
}

Mesh MakeSource(FuzzInput& in, Point3* boxSize) {
    Mesh m;
    const int kind = in.Int(0, 3);
    if (boxSize) *boxSize = Point3(0, 0, 0);
    if (kind == 0) return m;  // no faces at all
    Point3 size(in.Float(), in.Float(), in.Float());
    if (boxSize) *boxSize = size;
    m.setNumVerts(8);
    // Bits 0, 1 and 2 of the index pick x, y and z, so corner 5 is (size.x, 0, size.z).
    for (int i = 0; i < 8; ++i)
        m.verts[i] = Point3((i & 1) ? size.x : 0.0f, (i & 2) ? size.y : 0.0f, (i & 4) ? size.z : 0.0f);
    static const int kQuads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    m.setNumFaces(12);
    const bool hidden = kind == 2;
    for (int q = 0; q < 6; ++q) {
        m.faces[2 * q].setVerts(kQuads[q][0], kQuads[q][1], kQuads[q][2]);
        // Both triangles share the diagonal from corner 0 to corner 2 of the quad: it is the last
        // edge of the first and the first edge of this one.
        m.faces[2 * q + 1].setVerts(kQuads[q][0], kQuads[q][2], kQuads[q][3]);
        m.faces[2 * q].setMatID((MtlID)in.Int(0, 3));
        m.faces[2 * q + 1].setMatID((MtlID)in.Int(0, 3));
        m.faces[2 * q].setSmGroup(1u << q);
        // The diagonal is hidden; with `hidden` every edge is.
        m.faces[2 * q].setEdgeVisFlags(hidden ? 0 : 1, hidden ? 0 : 1, 0);
        m.faces[2 * q + 1].setEdgeVisFlags(0, hidden ? 0 : 1, hidden ? 0 : 1);
    }
    if (kind == 3) {
        // A degenerate face and texture coordinates.
        m.faces[11].setVerts(0, 0, 1);
        m.setNumTVerts(4);
        for (int i = 0; i < 4; ++i) m.tVerts[i] = Point3((float)(i & 1), (float)(i >> 1), 0.0f);
        m.setNumTVFaces(12);
        // Even faces get texture vertices 0, 1, 3 and odd ones 0, 2, 3, all below the four that
        // exist.
        for (int f = 0; f < 12; ++f) m.tvFace[f].setTVerts(0, 1 + f % 2, 3);
    }
    return m;
}

}  // namespace qnfuzz
