/*
 * Finds the point by which a source mesh is anchored, and turns or mirrors its vertices in place.
 * Two lookups share the 3 x 3 index: one reads the point straight from the bounding box, the other
 * selects the vertices near one side of the box and takes an end or the middle of their extent.
 * The lookups rebuild the box before reading it, and the transforms rebuild it after moving
 * vertices. RotateMeshByParams and UnrotateMeshByParams can bracket a lookup made in the rotated
 * frame.
 */
#include "build/source_alignment.h"

#include <utility>

#include "euler.h"
#include "object/row_modes.h"

namespace {

enum class GridSide { Low, Centre, High };

// Across and Z sides of each "PivotAlign" index on the box grid.
struct GridCell {
    GridSide across;
    GridSide z;
};
constexpr GridCell kBoxGrid[QN_PivotAlign::kCount] = {
    {GridSide::Low, GridSide::High},    {GridSide::Centre, GridSide::High}, {GridSide::High, GridSide::High},
    {GridSide::Low, GridSide::Centre},  {GridSide::Centre, GridSide::Centre}, {GridSide::High, GridSide::Centre},
    {GridSide::Low, GridSide::Low},     {GridSide::Centre, GridSide::Low},  {GridSide::High, GridSide::Low},
};

int AcrossAxis(int gridMode) { return gridMode == QN_GRID_ACROSS_Y ? 1 : 0; }

// Low and high bounds of the box on each axis, swapped when exchanged.
struct GridBounds {
    Point3 L, H;
};
GridBounds Bounds(const Box3& box, bool exchanged) {
    return exchanged ? GridBounds{box.pmax, box.pmin} : GridBounds{box.pmin, box.pmax};
}

float Pick(GridSide side, float low, float centre, float high) {
    return side == GridSide::Low ? low : (side == GridSide::High ? high : centre);
}

// Componentwise extent of the vertices whose coordinate on axis lies within
// tolerance of value (a tolerance of 0 keeps the vertices exactly on it).
struct VertexSet {
    Point3 lo, hi;
    int count = 0;
    Point3 Middle() const { return (lo + hi) * 0.5f; }
};
VertexSet SelectNear(const Mesh& mesh, const Box3& box, int axis, float value, float tolerance) {
    // The extent starts inverted, low at the box maximum and high at its minimum, so that selected
    // vertices pull both ends into place. With no vertex selected it stays inverted, and Middle
    // still answers the box centre.
    VertexSet s;
    s.lo = box.pmax;
    s.hi = box.pmin;
    for (int i = 0; i < mesh.numVerts; ++i) {
        const Point3& v = mesh.verts[i];
        const float d = v[axis] - value;
        // Written as a negated test so that a NaN distance fails the comparisons and the vertex is
        // left out.
        if (!(d <= tolerance && -d <= tolerance)) continue;
        ++s.count;
        for (int a = 0; a < 3; ++a) {
            if (v[a] < s.lo[a]) s.lo[a] = v[a];
            if (v[a] > s.hi[a]) s.hi[a] = v[a];
        }
    }
    return s;
}

enum class GeoResult { Minimum, Maximum, Middle };

// One row of the snapping table. The selection axis must be one whose side is not Centre, since a
// Centre side leaves that target component at 0 instead of on the box.
struct GeometryCell {
    GridSide across;  // Centre: the target has no across component
    GridSide z;       // Centre: no Z component
    bool tallAxisIsZ; // the selection axis for a tall profile is Z (else A)
    bool flatAxisIsZ; // ... for a profile that is not tall
    GeoResult tallResult, flatResult;
};
// Indices 0..8 (4, the centre, has its own rule).
constexpr GeometryCell kGeometryGrid[QN_PivotAlign::kCount] = {
    {GridSide::High, GridSide::Low, true, false, GeoResult::Maximum, GeoResult::Minimum},
    {GridSide::Centre, GridSide::High, true, true, GeoResult::Middle, GeoResult::Middle},
    {GridSide::Low, GridSide::Low, true, false, GeoResult::Minimum, GeoResult::Minimum},
    {GridSide::Low, GridSide::Centre, false, false, GeoResult::Middle, GeoResult::Middle},
    {GridSide::Centre, GridSide::Centre, false, false, GeoResult::Middle, GeoResult::Middle},
    {GridSide::High, GridSide::Centre, false, false, GeoResult::Middle, GeoResult::Middle},
    {GridSide::High, GridSide::High, true, false, GeoResult::Maximum, GeoResult::Maximum},
    {GridSide::Centre, GridSide::Low, true, true, GeoResult::Middle, GeoResult::Middle},
    {GridSide::Low, GridSide::High, true, false, GeoResult::Minimum, GeoResult::Maximum},
};

// The centre rule: the middles of the high-A, low-A, top and bottom sets.
Point3 GeometryCentre(const Mesh& mesh, const Box3& box, int A) {
    const int C = A == 0 ? 1 : 0;
    const Point3 size = box.pmax - box.pmin;
    const float tolA = size[A] / 1000.0f, tolZ = size.z / 1000.0f;
    const VertexSet highA = SelectNear(mesh, box, A, box.pmax[A], tolA);
    const VertexSet lowA = SelectNear(mesh, box, A, box.pmin[A], tolA);
    const VertexSet top = SelectNear(mesh, box, 2, box.pmax.z, tolZ);
    const VertexSet bottom = SelectNear(mesh, box, 2, box.pmin.z, tolZ);

    Point3 point = box.Center();
    point[C] = (highA.Middle()[C] + lowA.Middle()[C] + top.Middle()[C] + bottom.Middle()[C]) / 4.0f;

    // Of two opposite sets, those that span less than half the box along
    // the other axis count; with none, both do.
    auto fromPair = [](const VertexSet& a, const VertexSet& b, int axis, int spanAxis, float limit) {
        // In a box 100 high, a high side spanning Z 0 to 100 and a low side spanning 0 to 20 leave
        // only the low one under the limit of 50, so Z becomes 10. If both are under it, their
        // middles are averaged.
        const bool aCounts = a.hi[spanAxis] - a.lo[spanAxis] < limit;
        const bool bCounts = b.hi[spanAxis] - b.lo[spanAxis] < limit;
        if (aCounts && !bCounts) return a.Middle()[axis];
        if (bCounts && !aCounts) return b.Middle()[axis];
        return (a.Middle()[axis] + b.Middle()[axis]) / 2.0f;
    };
    point.z = fromPair(highA, lowA, 2, 2, size.z / 2.0f);
    point[A] = fromPair(top, bottom, A, A, size[A] / 2.0f);
    return point;
}

// The angles are given in the order the code names the axes, so for EULERTYPE_YZX a0 turns about
// Y, a1 about Z and a2 about X.
Matrix3 EulerMatrix(float a0, float a1, float a2, int order) {
    float ang[3] = {a0, a1, a2};
    Matrix3 m(1);
    EulerToMatrix(ang, m, order);
    return m;
}

}  // namespace

void GetAlignPointFromBox(Mesh* mesh, Point3& point, const QN_RowSettings& settings, int gridMode, bool exchanged) {
    if (!mesh) return;
    mesh->buildBoundingBox();
    const Box3 box = mesh->getBoundingBox();
    point = box.Center();
    const int index = settings.PivotAlign;
    if (index < 0 || index >= QN_PivotAlign::kCount) return;
    const int A = AcrossAxis(gridMode);
    const GridBounds b = Bounds(box, exchanged);
    // On a box from 0 to 10 across and 0 to 4 in Z, index 2 gives 10 and 4, or 0 and 0 when
    // exchanged.
    point[A] = Pick(kBoxGrid[index].across, b.L[A], point[A], b.H[A]);
    point.z = Pick(kBoxGrid[index].z, b.L.z, point.z, b.H.z);
}

void GetAlignPointFromGeometry(Mesh* mesh, const QN_RowSettings& settings, Point3& point, int gridMode, bool exchanged,
                               bool tall) {
    if (!mesh) return;
    if (mesh->getNumVerts() <= 0) {
        point = Point3(0.0f, 0.0f, 0.0f);
        return;
    }
    mesh->buildBoundingBox();
    const Box3 box = mesh->getBoundingBox();
    const int A = AcrossAxis(gridMode);
    const int index = settings.PivotAlign;
    if (index == QN_PivotAlign::Centre) {
        point = GeometryCentre(*mesh, box, A);
        return;
    }
    if (index < 0 || index >= QN_PivotAlign::kCount) {
        point = box.Center();
        return;
    }
    const GeometryCell& cell = kGeometryGrid[index];
    const GridBounds b = Bounds(box, exchanged);
    Point3 target(0.0f, 0.0f, 0.0f);
    if (cell.across != GridSide::Centre) target[A] = cell.across == GridSide::Low ? b.L[A] : b.H[A];
    if (cell.z != GridSide::Centre) target.z = cell.z == GridSide::Low ? b.L.z : b.H.z;
    // Index 3, unexchanged, on a box from 0 to 10 across: target[A] is 0, vertices up to 0.01 from
    // it are selected, and the point is the middle of their extent on all three axes.
    const int axis = (tall ? cell.tallAxisIsZ : cell.flatAxisIsZ) ? 2 : A;
    const float extent = box.pmax[axis] - box.pmin[axis];
    // Inclusive tolerance: on a profile flat along the axis every vertex
    // lies on the chosen side.
    const VertexSet s = SelectNear(*mesh, box, axis, target[axis], extent / 1000.0f);
    switch (tall ? cell.tallResult : cell.flatResult) {
        case GeoResult::Minimum: point = s.lo; break;
        case GeoResult::Maximum: point = s.hi; break;
        case GeoResult::Middle: point = s.Middle(); break;
    }
}

void MirrorAlignIndex(const qnTransformParams& params, QN_RowSettings& settings) {
    int& index = settings.PivotAlign;
    if (index < 0 || index >= QN_PivotAlign::kCount) return;
    constexpr int last = QN_PivotAlign::kColumns - 1;
    // Index 2 is row 0, column 2; a negative Z sign makes it 8, and a negative X sign as well
    // makes it 6. The same last serves rows and columns, so the grid has to stay square.
    int row = index / QN_PivotAlign::kColumns, column = index % QN_PivotAlign::kColumns;
    if (params.MirrorSign.z < 0.0f) row = last - row;
    if (params.MirrorSign.x < 0.0f) column = last - column;
    index = row * QN_PivotAlign::kColumns + column;
}

void RotateMeshByParams(Mesh* mesh, const qnTransformParams& params) {
    if (!mesh) return;
    const Point3& r = params.Rotation;
    const Matrix3 m = EulerMatrix(r.y, r.z, r.x, EULERTYPE_YZX);
    for (int i = 0; i < mesh->numVerts; ++i) mesh->verts[i] = m.PointTransform(mesh->verts[i]);
    mesh->buildBoundingBox();
}

void UnrotateMeshByParams(Mesh* mesh, Point3& point, const qnTransformParams& params) {
    if (!mesh) return;
    const Point3& r = params.Rotation;
    // Undoing a rotation takes the negated angles in the reverse axis order: Y, Z, X is undone by
    // X, Z, Y. point gets the same matrix, so it stays on the same spot of the mesh.
    const Matrix3 m = EulerMatrix(-r.x, -r.z, -r.y, EULERTYPE_XZY);
    for (int i = 0; i < mesh->numVerts; ++i) mesh->verts[i] = m.PointTransform(mesh->verts[i]);
    point = m.PointTransform(point);
    mesh->buildBoundingBox();
}

void ApplyRotationScale(Mesh* mesh, const qnTransformParams& params, float direction) {
    if (!mesh) return;
    const Point3 r = params.UseLocalRotation ? Point3(0.0f, 0.0f, 0.0f) : params.Rotation;
    const Point3& mirror = params.MirrorSign;
    if (direction > 0.0f) {
        const Matrix3 m = EulerMatrix(r.y * direction, r.z * direction, r.x * direction, EULERTYPE_YZX);
        for (int i = 0; i < mesh->numVerts; ++i) mesh->verts[i] = m.PointTransform(mesh->verts[i] * mirror);
    } else {
        // With a direction of -1 the factor itself negates the angles. The mirror comes after the
        // rotation because the forward branch mirrors first, and signs of 1 or -1 undo themselves.
        const Matrix3 m = EulerMatrix(r.x * direction, r.z * direction, r.y * direction, EULERTYPE_XZY);
        for (int i = 0; i < mesh->numVerts; ++i) mesh->verts[i] = m.PointTransform(mesh->verts[i]) * mirror;
    }
    // One or three negative signs reverse the winding and need the flip; two negative signs amount
    // to a half turn and do not.
    if (mirror.x * mirror.y * mirror.z < 0.0f)
        for (int f = 0; f < mesh->numFaces; ++f) mesh->FlipNormal(f);
    mesh->buildBoundingBox();
}
