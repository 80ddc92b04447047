// Copying faces and texture faces from one mesh array into another while
// adding an index offset: the loop every mesh merge, repetition and cut
// append shares.
#pragma once
#include <cstddef>

#include "win_types.h"
#include "mesh.h"

// out[i] = in[i] with offset added to its three vertex indices (smoothing
// group, material and edge flags unchanged). The arrays must not overlap.
void CopyFacesWithOffset(Face* out, const Face* in, size_t n, DWORD offset);

// out[i] = in[i] with offset added to its three texture-vertex indices.
void CopyTVFacesWithOffset(TVFace* out, const TVFace* in, size_t n, DWORD offset);
