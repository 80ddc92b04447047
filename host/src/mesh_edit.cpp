// Face-subset and unused-vertex compaction shared by the mesh operations.
#include "mesh_edit.h"

#include <algorithm>
#include <utility>

namespace qnmesh {

namespace {

// Renumbers the used entries of an array in place; answers the new count.
template <class T>
int CompactUsed(T* arr, int count, const std::vector<char>& used, std::vector<int>& remap) {
    remap.assign((size_t)count, -1);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (!used[(size_t)i]) continue;
        remap[(size_t)i] = n;
        if (n != i) arr[n] = arr[i];
        ++n;
    }
    return n;
}

}  // namespace

int KeepFaces(Mesh& m, const std::vector<char>& keep, bool dropUnused) {
    const int nf = m.numFaces;
    const bool hasTV = m.tvFace != nullptr && m.numTVFaces == nf;
    BitArray faceSel(nf), edgeSel(nf * 3);
    int out = 0;
    for (int f = 0; f < nf; ++f) {
        if (f >= (int)keep.size() || !keep[(size_t)f]) continue;
        if (out != f) {
            m.faces[out] = m.faces[f];
            if (hasTV) m.tvFace[out] = m.tvFace[f];
        }
        if (m.faceSel[f]) faceSel.Set(out);
        for (int e = 0; e < 3; ++e)
            if (m.edgeSel[f * 3 + e]) edgeSel.Set(out * 3 + e);
        ++out;
    }
    const int removed = nf - out;
    if (removed > 0) {
        m.setNumFaces(out, TRUE, FALSE);
        faceSel.SetSize(out, TRUE);
        edgeSel.SetSize(out * 3, TRUE);
        m.faceSel = faceSel;
        m.edgeSel = edgeSel;
        m.InvalidateTopologyCache();
    }
    if (dropUnused) DropUnusedVerts(m);
    return removed;
}

namespace {

// Removes the vertices whose keep entry is zero (which no face uses) and the
// texture vertices no texture face uses.
void KeepVerts(Mesh& m, std::vector<char> keep) {
    for (int f = 0; f < m.numFaces; ++f)
        if (!FaceIsLegal(m, f)) return;
    keep.resize((size_t)std::max(m.numVerts, 0), 1);
    for (int f = 0; f < m.numFaces; ++f)
        for (int k = 0; k < 3; ++k) keep[m.faces[f].v[k]] = 1;
    std::vector<int> remap;
    const int nv = CompactUsed(m.verts, m.numVerts, keep, remap);
    if (nv != m.numVerts) {
        BitArray sel(nv);
        for (int i = 0; i < m.numVerts; ++i)
            if (remap[(size_t)i] >= 0 && m.vertSel[i]) sel.Set(remap[(size_t)i]);
        for (int f = 0; f < m.numFaces; ++f)
            for (int k = 0; k < 3; ++k) m.faces[f].v[k] = (DWORD)remap[m.faces[f].v[k]];
        m.setNumVerts(nv, TRUE, FALSE);
        m.vertSel = sel;
    }
    // Texture vertices: only when every texture face is in range.
    if (!m.tvFace || m.numTVerts <= 0) return;
    const int ntf = std::min(m.numTVFaces, m.numFaces);
    for (int f = 0; f < ntf; ++f)
        for (int k = 0; k < 3; ++k)
            if (m.tvFace[f].t[k] >= (DWORD)m.numTVerts) return;
    std::vector<char> tused((size_t)m.numTVerts, 0);
    for (int f = 0; f < ntf; ++f)
        for (int k = 0; k < 3; ++k) tused[m.tvFace[f].t[k]] = 1;
    const int nt = CompactUsed(m.tVerts, m.numTVerts, tused, remap);
    if (nt == m.numTVerts) return;
    for (int f = 0; f < ntf; ++f)
        for (int k = 0; k < 3; ++k) m.tvFace[f].t[k] = (DWORD)remap[m.tvFace[f].t[k]];
    m.setNumTVerts(nt, TRUE);
}

}  // namespace

void DropUnusedVerts(Mesh& m) { KeepVerts(m, std::vector<char>((size_t)std::max(m.numVerts, 0), 0)); }

void RemoveFacesAndOrphans(Mesh& m, const std::vector<char>& keep) {
    // A vertex stays unless a removed face used it and no kept face does.
    std::vector<char> keepVert((size_t)std::max(m.numVerts, 0), 1);
    for (int f = 0; f < m.numFaces; ++f) {
        if (!FaceIsLegal(m, f) || (f < (int)keep.size() && keep[(size_t)f])) continue;
        for (int k = 0; k < 3; ++k) keepVert[m.faces[f].v[k]] = 0;
    }
    KeepFaces(m, keep, false);
    KeepVerts(m, std::move(keepVert));
}

}  // namespace qnmesh
