// Appending one mesh to another, with texture faces kept valid on both sides.
#include <algorithm>
#include <cstring>

#include "mesh_edit.h"
#include "mesh_storage.h"

namespace qnmesh {

namespace {

// How a mesh's faces get texture faces in a merged texture channel: the
// mesh's own texture vertices, plus one (0,0,0) vertex when some face has
// no usable texture face of its own.
struct TexPart {
    bool any = false;        // carries texture vertices and faces
    bool needsZero = false;  // some face needs the (0,0,0) vertex
    int count = 0;           // texture vertices this part contributes
};

bool TexFaceUsable(const Mesh& m, int f) {
    if (f >= m.numTVFaces) return false;
    const TVFace& t = m.tvFace[f];
    const DWORD n = (DWORD)m.numTVerts;
    return t.t[0] < n && t.t[1] < n && t.t[2] < n;
}

TexPart Describe(const Mesh& m) {
    TexPart p;
    p.any = HasTexture(m);
    if (p.any) {
        for (int f = 0; f < m.numFaces && !p.needsZero; ++f) p.needsZero = !TexFaceUsable(m, f);
    } else {
        p.needsZero = m.numFaces > 0;
    }
    p.count = (p.any ? m.numTVerts : 0) + (p.needsZero ? 1 : 0);
    return p;
}

// Writes part src's texture vertices at dst and its faces' texture faces at
// dstFaces, indices offset by base.
void WriteTex(const Mesh& src, const TexPart& part, UVVert* dst, TVFace* dstFaces, int base) {
    int own = 0;
    if (part.any) {
        std::copy(src.tVerts, src.tVerts + src.numTVerts, dst);
        own = src.numTVerts;
    }
    const DWORD zero = (DWORD)(base + own);
    if (part.needsZero) dst[own] = UVVert(0, 0, 0);
    const DWORD off = (DWORD)base;
    for (int f = 0; f < src.numFaces; ++f) {
        if (part.any && TexFaceUsable(src, f)) {
            const TVFace& t = src.tvFace[f];
            dstFaces[f].setTVerts(t.t[0] + off, t.t[1] + off, t.t[2] + off);
        } else {
            dstFaces[f].setTVerts(zero, zero, zero);
        }
    }
}

}  // namespace

void Append(Mesh& target, const Mesh& piece) {
    if (piece.numVerts <= 0 && piece.numFaces <= 0) return;
    if (&target == &piece) {
        const Mesh copy(piece);
        Append(target, copy);
        return;
    }
    const int nv = target.numVerts, nf = target.numFaces;
    const int pv = std::max(piece.numVerts, 0), pf = std::max(piece.numFaces, 0);
    const bool tex = HasTexture(target) || HasTexture(piece);
    TexPart tPart, pPart;
    Mesh texSrc;  // the target's texture channel before resizing
    if (tex) {
        tPart = Describe(target);
        pPart = Describe(piece);
        texSrc.numFaces = nf;
        if (tPart.any) {
            // Borrow the arrays; released below without freeing.
            texSrc.tVerts = target.tVerts; texSrc.numTVerts = target.numTVerts;
            texSrc.tvFace = target.tvFace; texSrc.numTVFaces = target.numTVFaces;
            target.tVerts = nullptr; target.numTVerts = 0;
            target.tvFace = nullptr; target.numTVFaces = 0;
        }
    }

    target.setNumVerts(nv + pv, TRUE);
    if (pv) std::memcpy(target.verts + nv, piece.verts, sizeof(Point3) * (size_t)pv);
    target.setNumFaces(nf + pf, TRUE);
    const DWORD off = (DWORD)nv;
    for (int f = 0; f < pf; ++f) {
        Face& d = target.faces[nf + f];
        d = piece.faces[f];
        d.v[0] += off; d.v[1] += off; d.v[2] += off;
    }

    if (tex) {
        UVVert* tv = qnhost_mem::NewArray<UVVert>((size_t)(tPart.count + pPart.count), false);
        TVFace* tf = nullptr;
        try {
            tf = qnhost_mem::NewArray<TVFace>((size_t)(nf + pf), false);
        } catch (...) {
            qnhost_mem::FreeArray(tv);
            throw;
        }
        WriteTex(texSrc, tPart, tv, tf, 0);
        WriteTex(piece, pPart, tv + tPart.count, tf + nf, tPart.count);
        qnhost_mem::FreeArray(target.tVerts);
        qnhost_mem::FreeArray(target.tvFace);
        target.tVerts = tv; target.numTVerts = tPart.count + pPart.count;
        target.tvFace = tf; target.numTVFaces = nf + pf;
    }
    target.InvalidateGeomCache();
    target.InvalidateTopologyCache();
}

}  // namespace qnmesh
