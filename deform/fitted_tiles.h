// Fitted tiles: a whole number of tiles stretched to fill each run of the
// path, the look of panels and balusters. The pass itself is part of the
// deform engine (QNN1_TransformMeshToSpline::BuildMorlexFitted).
#pragma once
#include "mesh.h"
#include "object/row_settings.h"
#include "object/transform_params.h"

// The tile count of a run of the given length for tiles of length x with
// gap g between them: the nearest whole number of tiles, none on a run
// shorter than x / 10 + g, one less when the stretched tile would be
// shorter than x / 10; forced (> 0) gives that many whatever the length.
// tileLength receives the length each tile is stretched to (length / n - g).
// A tile without length, a non-finite input or a stretched length that is
// not positive gives no tile. At most 10,000 tiles.
int FittedTileCount(float length, float x, float g, int forced, float& tileLength);

// Re-assembles the geometry of the rows linked to this row's geometry on a
// refitted tile: the tile's mirror and rotation are undone, the linked rows'
// sources attached by their alignment, and mirror and rotation applied again
// to the whole. Nothing without linked rows or without a parameter block.
void TransformSourcePieces(Mesh& tile, const qnTransformParams& params, const QN_RowSettings& settings);
