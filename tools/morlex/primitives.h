// Source meshes the scene description can name instead of an OBJ file. Each
// is a closed solid with texture coordinates; every face gets one material
// ID.
#pragma once
#include <vector>

#include "mesh.h"
#include "point2.h"

namespace morlex {

// A box of the given size standing on its pivot: X and Y centred, Z from 0
// up to size.z.
Mesh MakeBox(const Point3& size, MtlID mtl);
// A cylinder of `sides` sides (3 or more) around Z, standing on its pivot.
Mesh MakeCylinder(float radius, float height, int sides, MtlID mtl);
// A simple polygon (x, y) of the YZ plane swept along X from 0 to length:
// profile point (a, b) becomes (x, a, b). Either winding; the end caps are
// triangulated by ear clipping. Answers an empty mesh for a profile of fewer
// than three points or a zero area.
Mesh MakeExtrusion(const std::vector<Point2>& profile, float length, MtlID mtl);

}  // namespace morlex
