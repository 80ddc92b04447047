// MNMesh topology: building the edges (FillInMesh) and making every vertex
// a single fan of faces (EliminateBadVerts).
#include <algorithm>
#include <numeric>
#include <unordered_map>
#include "mnmesh.h"

namespace {

// Drops repeated consecutive corners (and the matching map corners); a face
// left with fewer than three corners, or with a vertex out of range, dies.
void tidyFace(MNMesh& mm, int fi) {
    MNFace& f = *mm.F(fi);
    if (f.GetFlag(MN_DEAD)) return;
    // A face that starts with fewer than three corners is sent on to the final degree test, where
    // it dies.
    bool repeat = f.deg < 3;
    for (int i = 0; i < f.deg; ++i) {
        // Later code indexes arrays by the vertices of live faces, so a bad index has to kill the
        // face here.
        if (f.vtx[i] < 0 || f.vtx[i] >= mm.numv) { f.SetFlag(MN_DEAD); return; }
        repeat |= f.vtx[i] == f.vtx[(i + 1) % f.deg];
    }
    if (!repeat) return;
    MNMapFace* tf = mm.MapActive(1) && mm.M(1)->numf == mm.numf ? mm.M(1)->F(fi) : nullptr;
    // Map corners can be deleted in parallel only while both loops have the same length.
    if (tf && tf->deg != f.deg) tf = nullptr;
    // Each deletion shifts the later corners, so the scan starts again. The loop 5,5,5,7,8 shrinks
    // to 5,7,8 and lives, while 5,5,7 shrinks to 5,7 and dies.
    for (bool again = true; again && f.deg >= 3;) {
        again = false;
        for (int i = 0; i < f.deg; ++i) {
            int j = (i + 1) % f.deg;
            if (f.vtx[i] != f.vtx[j]) continue;
            f.Delete(j);
            if (tf) tf->Delete(j);
            again = true;
            break;
        }
    }
    if (f.deg < 3) f.SetFlag(MN_DEAD);
}

}  // namespace

// Rebuilds the whole edge array from the face loops, so edge indices held from before are no
// longer valid. Faces are tidied first because the counting below trusts their vertex indices.
void MNMesh::FillInMesh() {
    e_.clear();
    for (int fi = 0; fi < numf; ++fi) tidyFace(*this, fi);
    const size_t nv = v_.size();

    // Bucket the corners by the lower vertex of the edge that follows them.
    std::vector<int> start(nv + 1, 0);
    for (const auto& f : f_) {
        if (f.GetFlag(MN_DEAD)) continue;
        for (int i = 0; i < f.deg; ++i) {
            int a = f.vtx[i], b = f.vtx[(i + 1) % f.deg];
            // Each corner adds at most one edge, so a bucket sized by this count cannot overflow.
            // A lone quad 0,1,2,3 has lower vertices 0,1,2,0, which gives the offsets 0,2,3,4,4.
            ++start[(size_t)std::min(a, b) + 1];
        }
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> fill(nv, 0);
    std::vector<int> slot((size_t)start[nv], -1), slotHi((size_t)start[nv], -1);
    // On a closed surface two corners share each edge, hence half the corner count.
    e_.reserve((size_t)start[nv] / 2 + 16);

    for (int fi = 0; fi < numf; ++fi) {
        MNFace& f = f_[(size_t)fi];
        if (f.GetFlag(MN_DEAD)) { for (int i = 0; i < f.deg; ++i) f.edg[i] = -1; continue; }
        for (int i = 0; i < f.deg; ++i) {
            int a = f.vtx[i], b = f.vtx[(i + 1) % f.deg];
            int lo = std::min(a, b), hi = std::max(a, b);
            int* bucket = slot.data() + start[(size_t)lo];
            int* bucketHi = slotHi.data() + start[(size_t)lo];
            int n = fill[(size_t)lo];
            int found = -1;
            for (int k = 0; k < n; ++k) {
                if (bucketHi[k] != hi) continue;
                const MNEdge& e = e_[(size_t)bucket[k]];
                // Only an edge with a free second side, begun by another face, can be joined. A
                // third face on the same two vertices therefore starts a second edge.
                if (e.f2 < 0 && e.f1 != fi) { found = bucket[k]; break; }
            }
            if (found >= 0) {
                MNEdge& e = e_[(size_t)found];
                e.f2 = fi;
                // The edge stays invisible only if both faces hide it.
                if (f.GetEdgeVis(i)) e.ClearFlag(MN_EDGE_INVIS);
            } else {
                found = (int)e_.size();
                // The edge runs in the direction of its first face.
                e_.emplace_back(a, b, fi);
                if (!f.GetEdgeVis(i)) e_.back().SetFlag(MN_EDGE_INVIS);
                bucket[n] = found;
                bucketHi[n] = hi;
                ++fill[(size_t)lo];
            }
            f.edg[i] = found;
        }
    }
    // Border flags are worked out afresh, since a vertex may have been on the border before this
    // rebuild and not be now.
    for (auto& v : v_) v.ClearFlag(MN_VERT_BORDER);
    for (const auto& e : e_) {
        if (e.f2 >= 0) continue;
        v_[(size_t)e.v1].SetFlag(MN_VERT_BORDER);
        v_[(size_t)e.v2].SetFlag(MN_VERT_BORDER);
    }
    SyncCounts();
    SetFlag(MN_MESH_FILLED_IN);
}

// Gives each separate fan around a vertex its own copy, and returns whether the mesh changed. A
// nonzero flag limits the splitting to vertices that carry it.
bool MNMesh::EliminateBadVerts(DWORD flag) {
    if (!GetFlag(MN_MESH_FILLED_IN)) FillInMesh();
    // Union the corners of a vertex across every edge with two faces; each
    // resulting group is one fan.
    std::vector<int> off(f_.size() + 1, 0);
    // Corners are numbered across all faces, and dead faces take no numbers: degrees 3, dead, 3
    // give the offsets 0,3,3,6.
    for (size_t i = 0; i < f_.size(); ++i) off[i + 1] = off[i] + (f_[i].GetFlag(MN_DEAD) ? 0 : f_[i].deg);
    std::vector<int> parent((size_t)off.back());
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int x) {
        // Each step also shortens the path to the root, which keeps later lookups quick.
        while (parent[(size_t)x] != x) { parent[(size_t)x] = parent[(size_t)parent[(size_t)x]]; x = parent[(size_t)x]; }
        return x;
    };
    auto unite = [&](int a, int b) {
        a = find(a); b = find(b);
        if (a != b) parent[(size_t)std::max(a, b)] = std::min(a, b);
    };
    for (int ei = 0; ei < nume; ++ei) {
        const MNEdge& e = e_[(size_t)ei];
        if (e.GetFlag(MN_DEAD) || e.f1 < 0 || e.f2 < 0) continue;
        const MNFace& f1 = f_[(size_t)e.f1];
        const MNFace& f2 = f_[(size_t)e.f2];
        if (f1.GetFlag(MN_DEAD) || f2.GetFlag(MN_DEAD)) continue;
        int j1 = f1.EdgeIndex(ei), j2 = f2.EdgeIndex(ei);
        if (j1 < 0 || j2 < 0) continue;
        for (int x : {e.v1, e.v2}) {
            // The edge starts at corner j and ends at the next one, so x is at one of the two.
            // Testing for it works whichever way each face runs the edge.
            int c1 = f1.vtx[j1] == x ? j1 : (j1 + 1) % f1.deg;
            int c2 = f2.vtx[j2] == x ? j2 : (j2 + 1) % f2.deg;
            unite(off[(size_t)e.f1] + c1, off[(size_t)e.f2] + c2);
        }
    }

    bool changed = false;
    const size_t nvOld = v_.size();
    std::vector<int> firstRoot(nvOld, -1);
    std::vector<int> rootVert(parent.size(), -1);
    for (size_t fi = 0; fi < f_.size(); ++fi) {
        MNFace& f = f_[fi];
        if (f.GetFlag(MN_DEAD)) continue;
        for (int i = 0; i < f.deg; ++i) {
            int x = f.vtx[i];
            int r = find(off[fi] + i);
            if (rootVert[(size_t)r] < 0) {
                // The first fan met keeps the original vertex. Later fans share it too when a flag
                // was given and the vertex lacks it; otherwise they get a copy.
                if (firstRoot[(size_t)x] < 0 || (flag && !v_[(size_t)x].GetFlag(flag))) {
                    if (firstRoot[(size_t)x] < 0) firstRoot[(size_t)x] = r;
                    rootVert[(size_t)r] = x;
                } else {
                    MNVert copy = v_[(size_t)x];
                    rootVert[(size_t)r] = (int)v_.size();
                    v_.push_back(copy);
                    changed = true;
                }
            }
            f.vtx[i] = rootVert[(size_t)r];
        }
    }
    // A vertex that no live face used has no fan, and it dies even if the flag did not select it.
    for (size_t i = 0; i < nvOld; ++i) {
        if (firstRoot[i] < 0 && !v_[i].GetFlag(MN_DEAD)) { v_[i].SetFlag(MN_DEAD); changed = true; }
    }
    SyncCounts();
    // The loops now name the copies while the edges still name the old vertices.
    if (changed) FillInMesh();
    SetFlag(MN_MESH_NO_BAD_VERTS);
    return changed;
}

// Repairs the edges around the touched faces instead of rebuilding them all, so untouched faces
// keep their edge indices. The loops of touched faces must already be final, and oldEdges must
// hold the edges they used before; it is sorted in place.
void MNMesh::mendEdges(const std::vector<char>& touched, std::vector<int>& oldEdges) {
    auto isTouched = [&](int f) { return f >= 0 && (size_t)f < touched.size() && touched[(size_t)f]; };
    auto pairKey = [](int a, int b) { return a < b ? ((uint64_t)(uint32_t)a << 32) | (uint32_t)b : ((uint64_t)(uint32_t)b << 32) | (uint32_t)a; };
    // An edge between two touched faces is listed twice, but should be released and offered only
    // once.
    std::sort(oldEdges.begin(), oldEdges.end());
    oldEdges.erase(std::unique(oldEdges.begin(), oldEdges.end()), oldEdges.end());

    // Release the touched faces from their old edges; an edge left with an
    // untouched face stays (directed as that face runs it), the rest free
    // their slots.
    std::vector<int> freeSlots;
    std::unordered_map<uint64_t, std::vector<int>> open;
    for (int ei : oldEdges) {
        MNEdge& e = e_[(size_t)ei];
        if (e.GetFlag(MN_DEAD)) continue;
        if (isTouched(e.f1)) e.f1 = -1;
        if (isTouched(e.f2)) e.f2 = -1;
        if (e.f1 < 0 && e.f2 < 0) { e.Init(); e.SetFlag(MN_DEAD); freeSlots.push_back(ei); continue; }
        // The remaining face moves to the first side, so a negative f2 alone marks an edge that
        // can be joined.
        if (e.f1 < 0) { e.f1 = e.f2; e.f2 = -1; }
        const MNFace& f = f_[(size_t)e.f1];
        int j = f.EdgeIndex(ei);
        // The released face may have been the one that set the direction or made the edge visible,
        // so both are taken again from the face that stays.
        if (j >= 0) { e.v1 = f.vtx[j]; e.v2 = f.vtx[(j + 1) % f.deg]; e.SetFlag(MN_EDGE_INVIS, !f.GetEdgeVis(j)); }
        if (e.f2 < 0) open[pairKey(e.v1, e.v2)].push_back(ei);
    }

    size_t nextFree = 0;
    for (size_t fi = 0; fi < touched.size() && fi < f_.size(); ++fi) {
        if (!touched[fi]) continue;
        MNFace& f = f_[fi];
        // A removed face gave up its edges above and must not claim new ones.
        if (f.GetFlag(MN_DEAD)) continue;
        for (int i = 0; i < f.deg; ++i) {
            int a = f.vtx[i], b = f.vtx[(i + 1) % f.deg];
            // The lookup creates an empty list for a new pair, and an edge made below goes into it
            // for the next face to find.
            std::vector<int>& cands = open[pairKey(a, b)];
            int found = -1;
            for (size_t k = 0; k < cands.size(); ++k) {
                MNEdge& e = e_[(size_t)cands[k]];
                // A joined edge has both sides filled and leaves the list, so a further face on
                // the same pair gets an edge of its own.
                if (e.f2 < 0 && e.f1 != (int)fi) { found = cands[k]; cands.erase(cands.begin() + (long)k); break; }
            }
            if (found >= 0) {
                MNEdge& e = e_[(size_t)found];
                e.f2 = (int)fi;
                if (f.GetEdgeVis(i)) e.ClearFlag(MN_EDGE_INVIS);
            } else {
                // Freed slots are used before the array grows. Any left over stay flagged dead,
                // because closing the gaps would renumber the edges of untouched faces.
                if (nextFree < freeSlots.size()) found = freeSlots[nextFree++];
                else { found = (int)e_.size(); e_.emplace_back(); }
                MNEdge& e = e_[(size_t)found];
                e.Init();
                e.v1 = a; e.v2 = b; e.f1 = (int)fi;
                e.SetFlag(MN_EDGE_INVIS, !f.GetEdgeVis(i));
                cands.push_back(found);
            }
            f.edg[i] = found;
        }
    }
    SyncCounts();
    SetFlag(MN_MESH_FILLED_IN);
}
