// The object's icon: ten wire polylines in the object's XY plane, drawn for a
// reference size of 25 units and scaled by size / 25.
#pragma once
#include "box3.h"

class ViewExp;

// The icon's box for size s: (-s/4, -s/8, 0) to (s/4, s/2, 0).
Box3 GetIconBox(float s);
// Draws the icon polylines scaled by size / 25 as line segments.
void DrawDummyIcon(ViewExp* vpt, float size);
// Draws the object's icon at size.
void DrawObjectIcon(ViewExp* vpt, float size);
