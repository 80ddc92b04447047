// Conversion between the triangle Mesh and MNMesh: SetFromTri, AddTri and
// OutToTri.
#include <algorithm>
#include "mnmesh.h"
#include "mnmesh_triangulate.h"

namespace {

// A legal face has three different vertices, all below nv.
bool faceIsLegal(const Face& f, int nv) {
    for (int i = 0; i < 3; ++i)
        if (f.v[i] >= (DWORD)nv) return false;
    return f.v[0] != f.v[1] && f.v[1] != f.v[2] && f.v[0] != f.v[2];
}

// Fills an empty MNMesh from a triangle mesh.
void fillFromTri(MNMesh& mm, const Mesh& from) {
    // Negative counts are treated as 0, and a missing face array as no faces.
    const int nv = std::max(0, from.numVerts);
    const int nf = from.faces ? std::max(0, from.numFaces) : 0;
    auto& verts = mm.VertArray();
    auto& faces = mm.FaceArray();
    verts.resize((size_t)nv);
    for (int i = 0; i < nv; ++i) { verts[(size_t)i].p = from.verts[i]; verts[(size_t)i].orig = i; }

    const bool mapped = from.tvFace && from.tVerts && from.numTVerts > 0 && from.numTVFaces > 0;
    int legal = 0;
    // Counting first lets the faces and map faces be sized once, with no gaps for the rejected
    // ones.
    for (int i = 0; i < nf; ++i) legal += faceIsLegal(from.faces[i], nv);
    faces.resize((size_t)legal);
    // Both maps start out dead. Map 1 is revived below only when the source has usable texture
    // coordinates.
    mm.SetMapNum(2);
    MNMap* map = mm.M(1);
    if (mapped) {
        map->ClearFlag(MN_DEAD);
        map->setNumVerts(from.numTVerts);
        std::copy(from.tVerts, from.tVerts + from.numTVerts, map->Verts().begin());
        map->setNumFaces(legal);
    }
    int w = 0;
    for (int i = 0; i < nf; ++i) {
        const Face& src = from.faces[i];
        // i follows the source and w the result. If face 1 of 3 is illegal, face 2 is stored at 1
        // but still reads tvFace[2].
        if (!faceIsLegal(src, nv)) continue;
        MNFace& f = faces[(size_t)w];
        f.SetDeg(3);
        for (int k = 0; k < 3; ++k) {
            f.vtx[k] = (int)src.v[k];
            f.SetEdgeVis(k, src.getEdgeVis(k) != 0);
        }
        f.smGroup = src.smGroup;
        f.material = src.getMatID();
        if (src.flags & FACE_HIDDEN) f.SetFlag(MN_HIDDEN);
        if (mapped) {
            MNMapFace& tf = *map->F(w);
            tf.SetSize(3);
            const bool has = i < from.numTVFaces;
            for (int k = 0; k < 3; ++k) {
                DWORD t = has ? from.tvFace[i].t[k] : 0;
                // Texture indices beyond the vertex array, and faces beyond the texture face
                // array, fall back to map vertex 0.
                tf.tv[k] = t < (DWORD)from.numTVerts ? (int)t : 0;
            }
        }
        ++w;
    }
    // The arrays were resized directly, so the counts have to be brought up to date here.
    mm.SyncCounts();
}

}  // namespace

void MNMesh::SetFromTri(const Mesh& from) {
    // fillFromTri expects an empty mesh; old maps would otherwise keep their contents and state.
    Clear();
    fillFromTri(*this, from);
}

void MNMesh::AddTri(const Mesh& from) {
    if (numv == 0 && numf == 0) { SetFromTri(from); return; }
    MNMesh more;
    fillFromTri(more, from);
    *this += more;
}

void MNMesh::OutToTri(Mesh& tmesh) const {
    // Live vertices in order.
    std::vector<int> remap(v_.size(), -1);
    int nv = 0;
    for (size_t i = 0; i < v_.size(); ++i)
        if (!v_[i].GetFlag(MN_DEAD)) remap[i] = nv++;

    // The triangle count and the output loop share this test, so the faces counted are the faces
    // written.
    auto usable = [&](const MNFace& f) {
        if (f.GetFlag(MN_DEAD) || f.deg < 3) return false;
        for (int i = 0; i < f.deg; ++i)
            if (f.vtx[i] < 0 || (size_t)f.vtx[i] >= v_.size() || remap[(size_t)f.vtx[i]] < 0) return false;
        return true;
    };
    // A polygon of n corners gives n - 2 triangles: a triangle, a quad and a pentagon make 1 + 2 +
    // 3 = 6. The wide type keeps the sum from overflowing before the limit is checked.
    long long nt = 0;
    for (const auto& f : f_)
        if (usable(f)) nt += f.deg - 2;
    if (nt > 0x7fffffff) nt = 0;   // beyond what a Mesh can index

    const MNMap* map = MapActive(1) ? &m_[1] : nullptr;
    // Map faces are looked up by mesh face index, so a map with another face count cannot be used.
    if (map && map->numf != numf) map = nullptr;

    tmesh.FreeAll();
    tmesh.setNumVerts(nv);
    for (size_t i = 0; i < v_.size(); ++i)
        if (remap[i] >= 0) tmesh.verts[remap[i]] = v_[i].p;
    tmesh.setNumFaces((int)nt);
    if (map) {
        // At least one texture vertex is allocated, because index 0 is the fallback below.
        tmesh.setNumTVerts(std::max(1, map->numv));
        std::copy(map->Verts().begin(), map->Verts().end(), tmesh.tVerts);
        tmesh.setNumTVFaces((int)nt);
    }

    MNPolyTriangulator tri;
    std::vector<int> corners;
    int out = 0;
    for (size_t fi = 0; fi < f_.size() && out < nt; ++fi) {
        const MNFace& f = f_[fi];
        if (!usable(f)) continue;
        corners.clear();
        // corners receives positions within the face, not vertex numbers, so the same triple
        // indexes vtx, the edge bits and tv.
        tri.TriangulateFace(f, v_.data(), corners);
        const MNMapFace* tf = map ? map->F((int)fi) : nullptr;
        const bool tfOk = tf && tf->deg == f.deg;
        for (size_t k = 0; k + 2 < corners.size(); k += 3) {
            Face& o = tmesh.faces[out];
            int c[3] = {corners[k], corners[k + 1], corners[k + 2]};
            o.flags = 0;
            for (int j = 0; j < 3; ++j) {
                o.v[j] = (DWORD)remap[(size_t)f.vtx[c[j]]];
                // A triangle side is a polygon edge when it joins consecutive
                // corners; sides inside the polygon are invisible.
                int a = c[j], b = c[(j + 1) % 3];
                // In a quad cut into 0 2 3, the side 0-2 is a diagonal and becomes invisible,
                // while 2-3 and 3-0 take the visibility of edges 2 and 3.
                bool vis = (b == (a + 1) % f.deg) && f.GetEdgeVis(a);
                o.setEdgeVis(j, vis ? EDGE_VIS : EDGE_INVIS);
            }
            o.smGroup = f.smGroup;
            o.setMatID(f.material);
            if (f.GetFlag(MN_HIDDEN)) o.Hide();
            if (map) {
                TVFace& t = tmesh.tvFace[out];
                for (int j = 0; j < 3; ++j) {
                    // A map face of another degree has no matching corners, so its triangles use
                    // texture vertex 0.
                    int tv = tfOk ? tf->tv[c[j]] : 0;
                    t.t[j] = (DWORD)(tv >= 0 && tv < map->numv ? tv : 0);
                }
            }
            ++out;
        }
    }
    // The arrays were written directly, so anything cached from the earlier mesh must be dropped.
    tmesh.InvalidateGeomCache();
    tmesh.InvalidateTopologyCache();
}
