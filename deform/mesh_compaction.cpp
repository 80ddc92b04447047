/*
 * Removes faces from the two ends of a mesh made of equal tile copies and appends replacement
 * faces, without rebuilding the copies in between. MeshBlocksOf finds the size and number of the
 * copies, and ReplaceEdgeFaces uses that layout to compact the end blocks in place, slide the
 * middle down and add the new faces through SetMeshCounts. ExtractFaces copies flagged faces into
 * a mesh of their own and leaves the source alone. Face flags are indexed by the current face
 * order, so they no longer fit once ReplaceEdgeFaces has run.
 */
#include "deform/mesh_compaction.h"

#include <algorithm>

#include "build/face_copy.h"
#include "deform/worker_threads.h"

// Compares counts only, so the copies must already lie one after another in the arrays. A tile of
// 8 vertices and 12 faces in a mesh of 80 and 120 gives 10 blocks; if any count does not fit, the
// whole mesh is one block.
QN_MeshBlocks MeshBlocksOf(const Mesh& m, const Mesh& tile) {
    const bool tex = m.numTVerts > 0;
    QN_MeshBlocks b{m.numVerts, m.numFaces, m.numTVerts, 1};
    if (tile.numVerts <= 0 || tile.numFaces <= 0 || m.numVerts % tile.numVerts) return b;
    const int k = m.numVerts / tile.numVerts;
    if (m.numFaces != k * tile.numFaces) return b;
    if (tex && (tile.numTVerts <= 0 || m.numTVerts != k * tile.numTVerts)) return b;
    return QN_MeshBlocks{tile.numVerts, tile.numFaces, tex ? tile.numTVerts : 0, k};
}

// Shrinking just lowers the counts and trims the selection sets, leaving the arrays where they
// are; growing goes through the mesh's own calls with the contents kept.
void SetMeshCounts(Mesh& m, int nv, int nf, int nt, bool tex) {
    if (nv <= m.numVerts) {
        m.numVerts = nv;
        m.vertSel.SetSize(nv, 1);
    } else {
        m.setNumVerts(nv, TRUE);
    }
    if (nf <= m.numFaces) {
        m.numFaces = nf;
        if (m.tvFace) m.numTVFaces = nf;
        m.faceSel.SetSize(nf, 1);
        m.edgeSel.SetSize(nf * 3, 1);
    } else {
        m.setNumFaces(nf, TRUE);
    }
    if (!tex) return;
    if (nt <= m.numTVerts)
        m.numTVerts = nt;
    else
        m.setNumTVerts(nt, TRUE);
    if (m.numTVFaces != nf) m.setNumTVFaces(nf, TRUE, m.numTVFaces);
}

// Blocks [0, cs) and [ce, count) are compacted, and [cs, ce) is kept whole whatever its flags say.
// The parts must be handled from left to right, as each is written into the room freed before it.
void ReplaceEdgeFaces(Mesh& m, const std::vector<unsigned char>& gone, const QN_MeshBlocks& b, int cs, int ce, const Mesh& extra,
                      int workers) {
    const bool tex = m.numTVerts > 0 && m.tvFace && m.numTVFaces == m.numFaces;
    int vo = 0, fo = 0, to = 0;
    std::vector<int> vmap, tmap;
    // Compacts blocks [c0, c1) in place to the write positions.
    auto compact = [&](int c0, int c1) {
        const int v0 = c0 * b.V, v1 = c1 * b.V, f0 = c0 * b.F, f1 = c1 * b.F, t0 = c0 * b.T, t1 = c1 * b.T;
        vmap.assign((size_t)(v1 - v0), -1);
        tmap.assign(tex ? (size_t)(t1 - t0) : 0, -1);
        for (int f = f0; f < f1; ++f) {
            if (gone[(size_t)f]) continue;
            for (int i = 0; i < 3; ++i) {
                const int v = (int)m.faces[f].v[i] - v0;
                // Zero only marks the vertex as used; the loop below replaces it by the new index.
                // Vertices that no kept face uses stay at -1 and are dropped.
                if (v >= 0 && v < v1 - v0) vmap[(size_t)v] = 0;
                if (!tex) continue;
                const int t = (int)m.tvFace[f].t[i] - t0;
                if (t >= 0 && t < t1 - t0) tmap[(size_t)t] = 0;
            }
        }
        for (int i = v0; i < v1; ++i)
            if (vmap[(size_t)(i - v0)] == 0) {
                vmap[(size_t)(i - v0)] = vo;
                // The write position never passes the read position, so no unread vertex is
                // overwritten.
                m.verts[vo++] = m.verts[i];
            }
        for (int i = t0; i < t1 && tex; ++i)
            if (tmap[(size_t)(i - t0)] == 0) {
                tmap[(size_t)(i - t0)] = to;
                m.tVerts[to++] = m.tVerts[i];
            }
        for (int f = f0; f < f1; ++f) {
            if (gone[(size_t)f]) continue;
            Face face = m.faces[f];
            for (int i = 0; i < 3; ++i) {
                const int v = (int)face.v[i] - v0;
                face.v[i] = v >= 0 && v < v1 - v0 ? (DWORD)vmap[(size_t)v] : 0;
            }
            if (tex) {
                TVFace tf = m.tvFace[f];
                for (int i = 0; i < 3; ++i) {
                    const int t = (int)tf.t[i] - t0;
                    tf.t[i] = t >= 0 && t < t1 - t0 ? (DWORD)tmap[(size_t)t] : 0;
                }
                // Written before fo advances below, so that a face and its texture face keep the
                // same index.
                m.tvFace[fo] = tf;
            }
            m.faces[fo++] = face;
        }
    };
    compact(0, cs);
    // The middle blocks keep their contents; their indices move by the
    // vertices the leading blocks lost.
    const int mv0 = cs * b.V, mf0 = cs * b.F, mt0 = cs * b.T;
    const int midV = (ce - cs) * b.V, midF = (ce - cs) * b.F, midT = (ce - cs) * b.T;
    // With cs = 2 and 100 vertices a block, the middle starts at 200. If 130 leading vertices
    // remain, dv is 70 and index 250 becomes 180.
    const DWORD dv = (DWORD)(mv0 - vo), dt = (DWORD)(mt0 - to);
    if (midF > 0 && (vo != mv0 || fo != mf0 || to != mt0)) {
        auto same = [](const auto& x) { return x; };
        if (vo != mv0) ShiftDownThreaded(m.verts, (size_t)mv0, (size_t)vo, (size_t)midV, same, workers);
        if (tex && to != mt0) ShiftDownThreaded(m.tVerts, (size_t)mt0, (size_t)to, (size_t)midT, same, workers);
        // Needed even when no leading face was removed, because the vertex indices may still have
        // changed.
        ShiftDownThreaded(m.faces, (size_t)mf0, (size_t)fo, (size_t)midF, [dv](Face face) {
            face.v[0] -= dv;
            face.v[1] -= dv;
            face.v[2] -= dv;
            return face;
        }, workers);
        if (tex)
            ShiftDownThreaded(m.tvFace, (size_t)mf0, (size_t)fo, (size_t)midF, [dt](TVFace tf) {
                tf.t[0] -= dt;
                tf.t[1] -= dt;
                tf.t[2] -= dt;
                return tf;
            }, workers);
    }
    vo += midV;
    fo += midF;
    to += midT;
    compact(ce, b.count);

    // The sliced faces go last.
    const bool extraTex = extra.numTVerts > 0 && extra.tvFace && extra.numTVFaces == extra.numFaces;
    const int base = vo, tbase = to, fbase = fo;
    // The mesh still has its old counts here, so this shrinks or grows it from those and keeps the
    // compacted contents.
    SetMeshCounts(m, vo + extra.numVerts, fo + extra.numFaces, to + (tex && extraTex ? extra.numTVerts : 0), tex);
    std::copy(extra.verts, extra.verts + extra.numVerts, m.verts + base);
    if (extra.numFaces > 0) CopyFacesWithOffset(m.faces + fbase, extra.faces, (size_t)extra.numFaces, (DWORD)base);
    if (tex) {
        if (extraTex) {
            std::copy(extra.tVerts, extra.tVerts + extra.numTVerts, m.tVerts + tbase);
            CopyTVFacesWithOffset(m.tvFace + fbase, extra.tvFace, (size_t)extra.numFaces, (DWORD)tbase);
        } else {
            std::fill(m.tvFace + fbase, m.tvFace + fbase + extra.numFaces, TVFace(0, 0, 0));
        }
    }
}

Mesh ExtractFaces(const Mesh& m, const std::vector<unsigned char>& take) {
    const int nv = m.numVerts, nf = m.numFaces;
    const bool tex = m.numTVerts > 0 && m.tvFace && m.numTVFaces == nf;
    std::vector<int> vmap((size_t)nv, -1), tmap(tex ? (size_t)m.numTVerts : 0, -1);
    int fc = 0, vc = 0, tc = 0;
    for (int f = 0; f < nf; ++f) {
        if (!take[(size_t)f]) continue;
        ++fc;
        for (int i = 0; i < 3; ++i) {
            // New indices follow first use: faces (5, 2, 7) and (7, 2, 9) become (0, 1, 2) and (2,
            // 1, 3). Shared vertices stay shared.
            if (vmap[m.faces[f].v[i]] < 0) vmap[m.faces[f].v[i]] = vc++;
            if (tex && (int)m.tvFace[f].t[i] < m.numTVerts && tmap[m.tvFace[f].t[i]] < 0) tmap[m.tvFace[f].t[i]] = tc++;
        }
    }
    Mesh out;
    out.setNumVerts(vc);
    out.setNumFaces(fc);
    out.setNumTVerts(tex ? tc : 0);
    out.setNumTVFaces(tex ? fc : 0);
    for (int i = 0; i < nv; ++i)
        if (vmap[(size_t)i] >= 0) out.verts[vmap[(size_t)i]] = m.verts[i];
    for (int i = 0; i < (int)tmap.size(); ++i)
        if (tmap[(size_t)i] >= 0) out.tVerts[tmap[(size_t)i]] = m.tVerts[i];
    int o = 0;
    for (int f = 0; f < nf; ++f) {
        if (!take[(size_t)f]) continue;
        out.faces[o] = m.faces[f];
        for (int i = 0; i < 3; ++i) out.faces[o].v[i] = (DWORD)vmap[m.faces[f].v[i]];
        if (tex)
            for (int i = 0; i < 3; ++i) {
                DWORD tv = m.tvFace[f].t[i];
                out.tvFace[o].t[i] = (int)tv < m.numTVerts ? (DWORD)tmap[tv] : 0;
            }
        ++o;
    }
    return out;
}

