// Where a row's source is anchored before an engine lays it along the path:
// the alignment point on a 3 x 3 grid over the source's box ("PivotAlign"),
// either on the box itself or snapped to the geometry, and the rotations and
// mirrors a prepared source goes through.
//
// The grid lies in the plane of Z and one across axis A (X or Y, as the
// caller asks). Index 0..8 runs row by row from the top: 0 1 2 at the high Z
// side, 6 7 8 at the low one; in each row from the low A side to the high
// one. With the exchanged grid the low and high sides swap on both axes.
#pragma once
#include "mesh.h"
#include "point3.h"
#include "object/row_settings.h"
#include "object/transform_params.h"

// Across axis of the grid: grid mode 2 is Y, any other value X.
inline constexpr int QN_GRID_ACROSS_Y = 2;
inline constexpr int QN_GRID_ACROSS_X = 0;

// The grid point of settings.PivotAlign on mesh's bounding box; the third
// axis stays at the box centre, and an index outside 0..8 gives the centre.
void GetAlignPointFromBox(Mesh* mesh, Point3& point, const QN_RowSettings& settings, int gridMode, bool exchanged);

// The grid point snapped to the geometry: the extreme or middle of the
// vertices that lie on the chosen side of the box (within 1/1000 of the
// extent, a side of zero extent included), or for the centre index the
// middle of the four side sets. tall chooses the selection axis of the
// corner indices. A mesh without vertices gives (0, 0, 0).
void GetAlignPointFromGeometry(Mesh* mesh, const QN_RowSettings& settings, Point3& point, int gridMode, bool exchanged,
                               bool tall);

// Mirrors settings.PivotAlign for negative mirror signs: rows swap for a
// negative Z sign, then columns for a negative X sign.
void MirrorAlignIndex(const qnTransformParams& params, QN_RowSettings& settings);

// Rotates every vertex by params.Rotation (Euler Y, Z, X, order code 2).
void RotateMeshByParams(Mesh* mesh, const qnTransformParams& params);
// The exact inverse of RotateMeshByParams, on the mesh and on point.
void UnrotateMeshByParams(Mesh* mesh, Point3& point, const qnTransformParams& params);
// Mirror and rotation of params on every vertex: direction > 0 mirrors then
// rotates, direction <= 0 applies the inverse rotation scaled by direction
// and then mirrors (-1 undoes +1). Without rotation when the params rotate
// locally. Faces are flipped when the mirror turns the mesh inside out.
void ApplyRotationScale(Mesh* mesh, const qnTransformParams& params, float direction);
