// The headless graphics window: projection, drawing records and hit tests.
#include "gfx.h"
#include "mesh.h"
#include <algorithm>
#include <cmath>

// Rebuilds the region from defaults, so nothing of its old content survives. A null p leaves just
// the crossing flag and the epsilon set. For a type other than HITTYPE_POINT, p must hold two
// points.
void MakeHitRegion(HitRegion& hr, int type, int crossing, int epsi, IPoint2* p) {
    hr = HitRegion();
    hr.crossing = crossing;
    hr.epsilon = epsi < 0 ? 0 : epsi;
    if (!p) return;
    if (type == HITTYPE_POINT) {
        hr.type = POINT_RGN;
        hr.pt = p[0];
        return;
    }
    hr.type = RECT_RGN;
    // The corners may come in any order: (40,30) and (10,50) give left 10, right 40, top 30 and
    // bottom 50.
    hr.rect.left = std::min(p[0].x, p[1].x);
    hr.rect.right = std::max(p[0].x, p[1].x);
    hr.rect.top = std::min(p[0].y, p[1].y);
    hr.rect.bottom = std::max(p[0].y, p[1].y);
}

Point3 GetUIColor(int which) {
    switch (which) {
    case COLOR_SELECTION: return Point3(1.0f, 1.0f, 1.0f);
    case COLOR_SUBSELECTION: return Point3(1.0f, 0.0f, 0.0f);
    case COLOR_FREEZE: return Point3(0.5f, 0.5f, 0.5f);
    default: return Point3(0.0f, 0.0f, 0.0f);
    }
}

GraphicsWindow::GraphicsWindow() { clearHitCode(); }

// Replaces unusable input so that later projection can rely on it: a zero, negative, infinite or
// NaN scale becomes 1, and each dimension is at least 1.
void GraphicsWindow::HostSetView(const Matrix3& worldToView, int projection, float scale, int width, int height) {
    worldToView_ = worldToView;
    projection_ = projection == PROJ_PERSPECTIVE ? PROJ_PERSPECTIVE : PROJ_PARALLEL;
    scale_ = scale > 0.0f && std::isfinite(scale) ? scale : 1.0f;
    width_ = width > 0 ? width : 1;
    height_ = height > 0 ? height : 1;
}

void GraphicsWindow::setTransform(const Matrix3& m) {
    objTM_ = m;
    Record r; r.kind = Record::Transform;
    r.tm = m;
    r.picking = (limits_ & GW_PICK) != 0;
    records_.push_back(std::move(r));
}

void GraphicsWindow::setRndLimits(DWORD l) {
    limits_ = l;
    Record r; r.kind = Record::Limits;
    r.limits = l;
    r.picking = (l & GW_PICK) != 0;
    records_.push_back(std::move(r));
}

void GraphicsWindow::setColor(ColorType t, float rr, float gg, float bb) {
    // Only the line color affects later drawing; other color types are just recorded.
    if (t == LINE_COLOR) lineColor_ = Point3(rr, gg, bb);
    Record r; r.kind = Record::Color;
    r.colorType = (int)t;
    r.color = Point3(rr, gg, bb);
    r.picking = (limits_ & GW_PICK) != 0;
    records_.push_back(std::move(r));
}

void GraphicsWindow::setMaterial(const Material& m, int index) {
    if (index < 0) return;
    if (index == 0) material_ = m;
    // Fills any gap with the current base material. With one material present, index 3 grows the
    // list to four, where slots 1 and 2 copy material_ and slot 3 takes m.
    if ((size_t)index >= materials_.size()) materials_.resize((size_t)index + 1, material_);
    materials_[(size_t)index] = m;
    Record r; r.kind = Record::Materials;
    r.numMtls = (int)materials_.size();
    records_.push_back(std::move(r));
}

void GraphicsWindow::setHitRegion(HitRegion* rgn) {
    // The region is copied, so the caller's object may go away. Null keeps the previous region.
    if (rgn) region_ = *rgn;
}

// Screen y grows downward, hence the minus on v.y, and depth is -v.z because the view looks along
// negative z. On failure it returns 0 and leaves out untouched.
int GraphicsWindow::WorldToScreen(const Point3& world, Point3& out) const {
    Point3 v = world * worldToView_;
    float cx = width_ * 0.5f, cy = height_ * 0.5f;
    if (projection_ == PROJ_PARALLEL) {
        out = Point3(cx + v.x * scale_, cy - v.y * scale_, -v.z);
        return 1;
    }
    // Points behind the eye or almost level with it are refused, which also keeps the division by
    // -v.z away from zero.
    if (v.z > -1e-4f) return 0;
    // In perspective, scale_ is the horizontal view angle in radians; in parallel it is pixels per
    // unit. For a 200 by 100 window and an angle of pi/2, f is 100, so view point (1, 0.5, -2)
    // lands at (150, 25) with depth 2.
    float f = cx / std::tan(scale_ * 0.5f);
    out = Point3(cx + f * v.x / -v.z, cy - f * v.y / -v.z, -v.z);
    return 1;
}

int GraphicsWindow::wTransPoint(const Point3* in, Point3* out) const {
    if (!in || !out) return 0;
    return WorldToScreen(*in * objTM_, *out);
}

namespace {
// Whether the convex screen polygon (1 to 3 points) and the box overlap,
// by separating axes: the box's two axes and each polygon edge's normal.
bool convexOverlapsBox(const Point3* p, int n, float x0, float y0, float x1, float y1) {
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, p[i].x); maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y); maxY = std::max(maxY, p[i].y);
    }
    // Touching edges count as overlap, here and in the edge tests below.
    if (maxX < x0 || minX > x1 || maxY < y0 || minY > y1) return false;
    const float bx[4] = {x0, x1, x1, x0}, by[4] = {y0, y0, y1, y1};
    // A single point has no edges, so the bounds test above has already settled it.
    for (int i = 0; i < n && n > 1; ++i) {
        const Point3& a = p[i];
        const Point3& b = p[(i + 1) % n];
        float nx = -(b.y - a.y), ny = b.x - a.x;
        // Repeated points give a zero normal, which can separate nothing.
        if (nx == 0.0f && ny == 0.0f) continue;
        float pmin = 1e30f, pmax = -1e30f;
        for (int k = 0; k < n; ++k) {
            float d = nx * p[k].x + ny * p[k].y;
            pmin = std::min(pmin, d); pmax = std::max(pmax, d);
        }
        float bmin = 1e30f, bmax = -1e30f;
        for (int k = 0; k < 4; ++k) {
            float d = nx * bx[k] + ny * by[k];
            bmin = std::min(bmin, d); bmax = std::max(bmax, d);
        }
        // Catches what the bounds miss. For triangle (0,0), (10,0), (0,10) and a box from 8 to 9
        // on both axes, the slanted edge projects the triangle to -100..0 and the box to
        // -180..-160, so they are apart.
        if (pmax < bmin || pmin > bmax) return false;
    }
    return true;
}
}  // namespace

bool GraphicsWindow::overlapsRegion(const HitRegion& region_, const Point3* s, int n) const {
    float x0, y0, x1, y1;
    if (region_.type == POINT_RGN) {
        // A point region becomes a box reaching epsilon to each side: x 50 with epsilon 4 spans 46
        // to 54. Rectangles get no such margin.
        x0 = (float)(region_.pt.x - region_.epsilon);
        x1 = (float)(region_.pt.x + region_.epsilon);
        y0 = (float)(region_.pt.y - region_.epsilon);
        y1 = (float)(region_.pt.y + region_.epsilon);
    } else {
        x0 = (float)region_.rect.left; x1 = (float)region_.rect.right;
        y0 = (float)region_.rect.top; y1 = (float)region_.rect.bottom;
        // Without crossing, the whole shape must lie inside. Testing its points is enough, because
        // a rectangle is convex.
        if (!region_.crossing) {
            for (int i = 0; i < n; ++i)
                if (s[i].x < x0 || s[i].x > x1 || s[i].y < y0 || s[i].y > y1) return false;
            return true;
        }
    }
    return convexOverlapsBox(s, n, x0, y0, x1, y1);
}

void GraphicsWindow::noteHit(float depth) {
    hitCode_ = TRUE;
    // Clamped before the cast, since converting a float outside the DWORD range is undefined.
    DWORD d = depth <= 0.0f ? 0 : depth >= 4e9f ? 0xFFFFFFFE : (DWORD)depth;
    // Keeps the nearest hit when several shapes are tested in one pick.
    hitDistance_ = std::min(hitDistance_, d);
}

// Expects world coordinates and does nothing outside pick mode. One point that cannot be projected
// rejects the entire shape.
bool GraphicsWindow::pickPoints(const std::vector<Point3>& world, bool closedLoop) {
    if (!(limits_ & GW_PICK) || world.empty()) return false;
    std::vector<Point3> s(world.size());
    for (size_t i = 0; i < world.size(); ++i)
        if (!WorldToScreen(world[i], s[i])) return false;
    bool hit = false;
    if (s.size() == 1) {
        hit = overlapsRegion(region_, s.data(), 1);
    } else {
        // A closed loop adds the segment from last point to first: four points make four segments
        // closed and three open.
        size_t segs = closedLoop ? s.size() : s.size() - 1;
        for (size_t i = 0; i < segs && !hit; ++i) {
            Point3 seg[2] = {s[i], s[(i + 1) % s.size()]};
            hit = overlapsRegion(region_, seg, 2);
        }
    }
    if (hit) {
        float depth = s[0].z;
        // The reported depth is the nearest of all the points, not just of the segment that hit.
        for (const Point3& p : s) depth = std::min(depth, p.z);
        noteHit(depth);
    }
    return hit;
}

void GraphicsWindow::marker(Point3* xyz, MarkerType type) {
    if (!xyz) return;
    Record r; r.kind = Record::Marker;
    r.picking = (limits_ & GW_PICK) != 0;
    r.markerType = (int)type;
    r.color = lineColor_;
    r.points.push_back(*xyz * objTM_);
    // Must come before the move below, which hands the points over to the record list.
    pickPoints(r.points, false);
    records_.push_back(std::move(r));
}

void GraphicsWindow::segment(Point3* xyz, int) {
    if (!xyz) return;
    Record r; r.kind = Record::Segment;
    r.picking = (limits_ & GW_PICK) != 0;
    r.color = lineColor_;
    // Reads two points from xyz. They are recorded in world space, so a later setTransform does
    // not affect them.
    r.points = {xyz[0] * objTM_, xyz[1] * objTM_};
    pickPoints(r.points, false);
    records_.push_back(std::move(r));
}

void GraphicsWindow::polyline(int ct, Point3* xyz, Point3*, int closed, int*) {
    if (!xyz || ct <= 0) return;
    Record r; r.kind = Record::Polyline;
    r.picking = (limits_ & GW_PICK) != 0;
    r.color = lineColor_;
    r.closed = closed != 0;
    r.points.reserve((size_t)ct);
    for (int i = 0; i < ct; ++i) r.points.push_back(xyz[i] * objTM_);
    pickPoints(r.points, r.closed);
    records_.push_back(std::move(r));
}

// The corners must already be in world space, because objTM_ is not applied here. A hit updates
// the hit code and distance.
bool GraphicsWindow::PickTriangle(const Point3& a, const Point3& b, const Point3& c) {
    if (!(limits_ & GW_PICK)) return false;
    float depth = 0.0f;
    if (!TriangleInRegion(region_, a, b, c, &depth)) return false;
    noteHit(depth);
    return true;
}

// Tests against the given region without changing the window or needing pick mode. The depth is
// that of the nearest corner and is written only on a hit.
bool GraphicsWindow::TriangleInRegion(const HitRegion& hr, const Point3& a, const Point3& b, const Point3& c,
                                      float* depth) const {
    Point3 s[3];
    if (!WorldToScreen(a, s[0]) || !WorldToScreen(b, s[1]) || !WorldToScreen(c, s[2])) return false;
    if (!overlapsRegion(hr, s, 3)) return false;
    if (depth) *depth = std::min(s[0].z, std::min(s[1].z, s[2].z));
    return true;
}

void GraphicsWindow::RecordMeshRender(const Mesh* m, int numMtls, bool damageRect) {
    Record r; r.kind = Record::MeshRender;
    r.picking = (limits_ & GW_PICK) != 0;
    r.color = lineColor_;
    r.mesh = m;
    // The face count is taken now and so stays as drawn if the mesh changes later.
    r.faces = m ? m->getNumFaces() : 0;
    r.numMtls = numMtls;
    r.damageRect = damageRect;
    records_.push_back(std::move(r));
}
