/*
 * Draws a fixed set of polylines through the viewport's graphics window and supplies a matching
 * box. Both grow linearly with the size, so the box keeps enclosing the drawing at any positive
 * size.
 */
#include "object/object_icon.h"
#include "maxapi.h"

namespace {
constexpr float kIconReferenceSize = 25.0f;

// Only the first count entries of points are used; the rest are zero and must not be drawn.
struct IconLine {
    int count;
    Point3 points[5];
};

// A moulding profile in a frame, within x -5.98741 .. 5.98741 and
// y -2.91929 .. 11.9748 at the reference size.
const IconLine kIconLines[10] = {
    {2, {{-5.98741f, -2.91929f, 0.0f}, {5.98741f, -2.91929f, 0.0f}}},
    {2, {{-5.98741f, -2.91929f, 0.0f}, {-5.96461f, 8.0f, 0.0f}}},
    {2, {{5.98741f, -2.91929f, 0.0f}, {5.9185f, 8.0f, 0.0f}}},
    {3, {{-5.96461f, 8.0f, 0.0f}, {0.0f, 11.9748f, 0.0f}, {5.9185f, 8.0f, 0.0f}}},
    {2, {{-4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}}},
    {2, {{-3.0f, 2.0f, 0.0f}, {3.0f, 2.0f, 0.0f}}},
    {2, {{-2.0f, 4.0f, 0.0f}, {2.0f, 4.0f, 0.0f}}},
    {2, {{-1.0f, 6.0f, 0.0f}, {1.0f, 6.0f, 0.0f}}},
    {4, {{-4.0f, 0.0f, 0.0f}, {-3.0f, 2.0f, 0.0f}, {-2.0f, 4.0f, 0.0f}, {-1.0f, 6.0f, 0.0f}}},
    {4, {{4.0f, 0.0f, 0.0f}, {3.0f, 2.0f, 0.0f}, {2.0f, 4.0f, 0.0f}, {1.0f, 6.0f, 0.0f}}},
};
}  // namespace

// At size 25 this gives x -6.25 to 6.25 and y -3.125 to 12.5, slightly more than the lines cover.
Box3 GetIconBox(float s) { return Box3(Point3(-s / 4.0f, -s / 8.0f, 0.0f), Point3(s / 4.0f, s / 2.0f, 0.0f)); }

void DrawDummyIcon(ViewExp* vpt, float size) {
    if (!vpt) return;
    GraphicsWindow* gw = vpt->getGW();
    if (!gw) return;
    const float scale = size / kIconReferenceSize;
    gw->startSegments();
    for (const IconLine& line : kIconLines)
        for (int i = 0; i + 1 < line.count; ++i) {
            // Neighbouring points form a segment, so a line of 4 points gives 3.
            Point3 seg[2] = {line.points[i] * scale, line.points[i + 1] * scale};
            gw->segment(seg, 1);
        }
    gw->endSegments();
}

void DrawObjectIcon(ViewExp* vpt, float size) { DrawDummyIcon(vpt, size); }
