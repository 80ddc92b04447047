// Which of a row's candidate source meshes a build uses, and the remap of
// the source's face material IDs onto the combined material's slots.
#pragma once
#include "mesh.h"
#include "tab.h"
#include "object/row_records.h"

// Points the row's ActiveMesh at one of its candidates. Outside full
// quality by "Preview" (0 FullMesh, 1 BasicMesh, 2 BoxProxyMesh, 3
// EmptyMesh; any other value FullMesh); in full quality FullMesh when the
// row is renderable, else EmptyMesh. A row index outside the table does
// nothing.
void SelectRowActiveMesh(Tab<QN_ObjROW>* rows, int row, const QN_RowSettings& settings, bool fullQuality);

// With the combined material in use, more than one row and a non-empty
// remap table, every face's material ID i becomes
// MaterialIDMap[i mod (MaterialIDModulus + 1)] (MaterialIDMap[0] for every
// face when the modulus is 0). A modulus that reaches past the table wraps
// within the table, so no lookup leaves it.
void RemapMaterialIDs(Tab<QN_ObjROW>* rows, Mesh* mesh, bool combined, int row);

// RemapMaterialIDs on the row's FullMesh and BoxProxyMesh (the basic copy
// keeps the source's IDs).
void RemapRowMaterialIDs(Tab<QN_ObjROW>* rows, bool combined, int row);
