// Legacy viewport drawing: the graphics window a viewport hands to Display and
// HitTest, hit regions, the viewport material and the UI colours.
//
// The stand-in's graphics window is headless. It projects what it is given
// with its current transform and the viewport's view (a parallel view along
// the view's -Z axis, or a perspective one), records every drawing call in
// world coordinates for the application face to read, and, while picking is
// on in its render limits, tests everything drawn against its hit region for
// real: a point region is a square of 2 x epsilon + 1 pixels around the
// point, a rectangle region hits what crosses it (crossing) or what lies
// wholly inside it (window).
#pragma once
#include <vector>
#include "box3.h"
#include "color.h"
#include "ipoint2.h"
#include "matrix3.h"
#include "win_types.h"

class Mesh;

// Render limits and modes.
#define GW_WIREFRAME    0x0000001
#define GW_ILLUM        0x0000002
#define GW_FLAT         0x0000004
#define GW_SPECULAR     0x0000008
#define GW_TEXTURE      0x0000010
#define GW_Z_BUFFER     0x0000020
#define GW_PERSP_CORRECT 0x0000040
#define GW_POLY_EDGES   0x0000080
#define GW_BACKCULL     0x0000100
#define GW_TWO_SIDED    0x0000200
#define GW_PICK         0x0001000
#define GW_BOX_MODE     0x0002000

// Components of Mesh::render.
#define COMP_TRANSFORM  0x0001
#define COMP_LIGHTING   0x0002
#define COMP_CLIP       0x0004
#define COMP_OBJSELECTED 0x0008
#define COMP_OBJFROZEN  0x0010
#define COMP_ALL        0x00ff

// Hit regions and hit types.
#define POINT_RGN  0x0001
#define RECT_RGN   0x0002
#define CIRCLE_RGN 0x0004
#define FENCE_RGN  0x0008
#define HITTYPE_POINT  1
#define HITTYPE_BOX    2
#define HITTYPE_CIRCLE 3
#define HITTYPE_SOLID  4
#define HITTYPE_FENCE  5

// Projections of a viewport and of a rendering view.
#define PROJ_PERSPECTIVE 0
#define PROJ_PARALLEL    1

// UI colours (GetUIColor).
#define COLOR_SELECTION    0
#define COLOR_SUBSELECTION 1
#define COLOR_FREEZE       2

enum ColorType { LINE_COLOR = 0, FILL_COLOR, TEXT_COLOR, CLEAR_COLOR };
enum MarkerType {
    POINT_MRKR = 0, HOLLOW_BOX_MRKR, PLUS_SIGN_MRKR, ASTERISK_MRKR, X_MRKR, BIG_BOX_MRKR,
    CIRCLE_MRKR, TRIANGLE_MRKR, DIAMOND_MRKR, SM_HOLLOW_BOX_MRKR, SM_CIRCLE_MRKR,
    SM_TRIANGLE_MRKR, SM_DIAMOND_MRKR, DOT_MRKR, SM_DOT_MRKR, BOX2_MRKR, BOX3_MRKR,
    BOX4_MRKR, BOX5_MRKR, BOX6_MRKR, BOX7_MRKR, DOT2_MRKR, DOT3_MRKR, DOT4_MRKR,
    DOT5_MRKR, DOT6_MRKR, DOT7_MRKR
};

// A screen rectangle.
class Rect : public RECT {
public:
    Rect() { left = top = right = bottom = 0; }
    Rect(const RECT& r) : RECT(r) {}
    Rect(const IPoint2& a, const IPoint2& b) { left = a.x; top = a.y; right = b.x; bottom = b.y; }
    int w() const { return (int)(right - left + 1); }
    int h() const { return (int)(bottom - top + 1); }
};

class HitRegion : public MaxHeapOperators {
public:
    DWORD type = POINT_RGN;
    int crossing = TRUE;  // rectangle regions: hit what crosses (else what lies inside)
    int epsilon = 4;      // point regions: half the side of the pick square, in pixels
    IPoint2 pt;           // point regions
    RECT rect{0, 0, 0, 0};  // rectangle regions
};

// Fills hr for a hit of the given type around p (p[0] for a point, p[0] and
// p[1] as opposite corners for a box; other types are treated as a box).
void MakeHitRegion(HitRegion& hr, int type, int crossing, int epsi, IPoint2* p);

// The viewport material of the legacy display.
class Material : public MaxHeapOperators {
public:
    Point3 Ka{0.3f, 0.3f, 0.3f}, Kd{0.7f, 0.7f, 0.7f}, Ks{0.9f, 0.9f, 0.9f};
    float shininess = 0.1f, shinStrength = 0.0f, opacity = 1.0f, selfIllum = 0.0f;
    DWORD dblSided = 0, shadeLimit = 0;
};

// The host's UI colours: selection white, sub-selection red, freeze grey.
Point3 GetUIColor(int which);

class GraphicsWindow : public MaxHeapOperators {
public:
    // One call the window received, in world coordinates.
    struct Record {
        enum Kind { Transform, Limits, Color, Marker, Segment, Polyline, MeshRender, Materials } kind = Transform;
        bool picking = false;      // made while GW_PICK was on
        Matrix3 tm;                // Transform: the object-to-world transform
        DWORD limits = 0;          // Limits
        int colorType = 0;         // Color
        Point3 color;              // Color; line colour of a draw
        int markerType = 0;        // Marker
        std::vector<Point3> points;  // Marker, Segment, Polyline: world points
        bool closed = false;       // Polyline
        const Mesh* mesh = nullptr;  // MeshRender: the mesh, its face count,
        int faces = 0;             //   material count and whether it was
        int numMtls = 0;           //   limited to a damage rectangle
        bool damageRect = false;
    };

    GraphicsWindow();
    virtual ~GraphicsWindow() = default;

    // ---- the plug-in's calls
    virtual void setTransform(const Matrix3& m);
    virtual Matrix3 getTransform() const { return objTM_; }
    virtual DWORD getRndLimits() const { return limits_; }
    virtual void setRndLimits(DWORD l);
    virtual DWORD getRndMode() const { return limits_; }
    virtual void setColor(ColorType t, float r, float g, float b);
    virtual void setColor(ColorType t, Point3 c) { setColor(t, c.x, c.y, c.z); }
    virtual void marker(Point3* xyz, MarkerType type);
    virtual void segment(Point3* xyz, int vis);
    virtual void polyline(int ct, Point3* xyz, Point3* rgb, int closed, int* es);
    virtual void startSegments() {}
    virtual void endSegments() {}
    virtual void setMaterial(const Material& m, int index = 0);
    virtual Material* getMaterial() { return materials_.empty() ? &material_ : materials_.data(); }
    virtual int getNumMaterials() const { return materials_.empty() ? 1 : (int)materials_.size(); }
    virtual void setHitRegion(HitRegion* rgn);
    virtual void clearHitCode() { hitCode_ = FALSE; hitDistance_ = 0xFFFFFFFF; }
    virtual BOOL checkHitCode() const { return hitCode_; }
    virtual void setHitCode(BOOL h) { hitCode_ = h; }
    virtual DWORD getHitDistance() const { return hitDistance_; }
    virtual int getWinSizeX() const { return width_; }
    virtual int getWinSizeY() const { return height_; }
    // Projects an object point (through the current transform) to the
    // window: x, y in pixels, z the depth along the view. Answers 0 when
    // the point is behind a perspective eye.
    virtual int wTransPoint(const Point3* in, Point3* out) const;
    // The same for a world point.
    int WorldToScreen(const Point3& world, Point3& out) const;

    // ---- what drawing code of the host (Mesh::render and Mesh::select) uses
    // Tests a world-space triangle against the hit region while picking;
    // answers whether it was hit (and then sets the hit code).
    bool PickTriangle(const Point3& a, const Point3& b, const Point3& c);
    // Whether a world-space triangle meets the region (its nearest depth in
    // *depth), whatever the render limits.
    bool TriangleInRegion(const HitRegion& hr, const Point3& a, const Point3& b, const Point3& c,
                          float* depth = nullptr) const;
    void RecordMeshRender(const Mesh* m, int numMtls, bool damageRect);

    // ---- host side
    // The view: world-to-view transform (the view looks along its -Z axis),
    // projection (PROJ_PARALLEL: scale pixels per unit; PROJ_PERSPECTIVE:
    // scale is the field of view in radians) and window size. The default
    // is a 640 x 480 parallel top view at one pixel per unit, world origin
    // at the window's centre.
    void HostSetView(const Matrix3& worldToView, int projection, float scale, int width, int height);
    const std::vector<Record>& HostRecords() const { return records_; }
    void HostClearRecords() { records_.clear(); }
    const HitRegion& HostHitRegion() const { return region_; }

private:
    bool pickPoints(const std::vector<Point3>& world, bool closedLoop);
    bool overlapsRegion(const HitRegion& hr, const Point3* screen, int n) const;
    void noteHit(float depth);

    Matrix3 objTM_;
    Matrix3 worldToView_;
    int projection_ = PROJ_PARALLEL;
    float scale_ = 1.0f;
    int width_ = 640, height_ = 480;
    DWORD limits_ = GW_Z_BUFFER | GW_ILLUM;
    Point3 lineColor_{1, 1, 1};
    Material material_;
    std::vector<Material> materials_;
    HitRegion region_;
    BOOL hitCode_ = FALSE;
    DWORD hitDistance_ = 0xFFFFFFFF;
    std::vector<Record> records_;
};
