/*
 * Copies faces between arrays while shifting their indices to follow the vertices' new position; a
 * zero offset needs no shift and becomes one block copy.
 */
#include "build/face_copy.h"

#include <cstring>

void CopyFacesWithOffset(Face* out, const Face* in, size_t n, DWORD offset) {
    if (n == 0) return;
    if (offset == 0) {
        std::memcpy(out, in, sizeof(Face) * n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        // Copying the whole face first carries its other fields along; with offset 100, corners 0,
        // 1, 2 become 100, 101, 102.
        out[i] = in[i];
        out[i].v[0] += offset;
        out[i].v[1] += offset;
        out[i].v[2] += offset;
    }
}

void CopyTVFacesWithOffset(TVFace* out, const TVFace* in, size_t n, DWORD offset) {
    if (n == 0) return;
    if (offset == 0) {
        std::memcpy(out, in, sizeof(TVFace) * n);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        out[i].t[0] = in[i].t[0] + offset;
        out[i].t[1] = in[i].t[1] + offset;
        out[i].t[2] = in[i].t[2] + offset;
    }
}
