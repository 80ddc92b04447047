// MNMesh polygon merging: MakePolyMesh and the removal of collinear vertices.
//
// Faces merge only when any triangulation of the result gives the same
// surface: across an invisible edge, coplanar, with the same material and
// smoothing group, matching map coordinates along the edge, and no vertex
// in common besides the edge's two.
#include <algorithm>
#include <cmath>
#include <numeric>
#include "mnmesh.h"
#include "mnmesh_triangulate.h"

namespace {

// Grows faces by folding one neighbour into another across hidden edges, then drops the corners
// that no longer bend the outline. The merge pass walks the edges once, in index order, and
// re-points the edges of an absorbed face, so later edges test the grown face. Both passes need
// the edge list and build it when it is missing. They only flag absorbed items MN_DEAD while
// running, because loops and lists hold their indices, and call CollapseDeadStructs at the end.
Point3 faceNormal(const MNMesh& mm, const MNFace& f, std::vector<Point3>& scratch) {
    scratch.resize((size_t)f.deg);
    for (int i = 0; i < f.deg; ++i) scratch[(size_t)i] = mm.P(f.vtx[i]);
    return MNPolygonNormal(scratch.data(), f.deg).Normalize();
}

}  // namespace

void MNMesh::MakePolyMesh(int maxdeg, BOOL elimCollin) {
    if (!GetFlag(MN_MESH_FILLED_IN)) FillInMesh();
    MNMap* map = MapActive(1) && m_[1].numf == numf ? &m_[1] : nullptr;
    std::vector<Point3> scratch;
    std::vector<int> nv, ne, nb, nt;
    // stamp[v] == the merge number while v is a corner of the face being
    // merged into: the shared-vertex test reads both loops once.
    std::vector<int> stamp;
    int merges = 0;
    bool merged = false;

    for (int ei = 0; ei < nume; ++ei) {
        MNEdge& e = e_[(size_t)ei];
        // An edge needs two different faces: open edges have nothing to merge with, and a face
        // cannot absorb itself.
        if (e.GetFlag(MN_DEAD) || !e.GetFlag(MN_EDGE_INVIS) || e.f1 < 0 || e.f2 < 0 || e.f1 == e.f2) continue;
        const int A = e.f1, B = e.f2;
        MNFace& fa = f_[(size_t)A];
        MNFace& fb = f_[(size_t)B];
        if (fa.GetFlag(MN_DEAD) || fb.GetFlag(MN_DEAD)) continue;
        if (fa.material != fb.material || fa.smGroup != fb.smGroup) continue;
        // The two faces lose one edge each, so two triangles give 3 + 3 - 2 = 4 corners. A maxdeg
        // of zero or less means no limit.
        if (maxdeg > 0 && fa.deg + fb.deg - 2 > maxdeg) continue;
        const int ja = fa.EdgeIndex(ei), jb = fb.EdgeIndex(ei);
        if (ja < 0 || jb < 0) continue;
        const int x = fa.vtx[ja], y = fa.vtx[(ja + 1) % fa.deg];
        // B must run the edge the other way (consistent winding).
        if (fb.vtx[jb] != y || fb.vtx[(jb + 1) % fb.deg] != x) continue;
        bool shared = false;
        // Small pairs are compared corner by corner. Above 64 comparisons the stamps make the test
        // linear in the two degrees.
        if (fa.deg * fb.deg <= 64) {
            for (int i = 0; i < fb.deg && !shared; ++i) {
                int q = fb.vtx[i];
                if (q != x && q != y && fa.VertIndex(q) >= 0) shared = true;
            }
        } else {
            if (stamp.size() < v_.size()) stamp.resize(v_.size(), 0);
            // A fresh number makes older stamps stale without clearing the array. Counting starts
            // at 1, so the initial 0 matches no merge.
            ++merges;
            for (int i = 0; i < fa.deg; ++i) stamp[(size_t)fa.vtx[i]] = merges;
            for (int i = 0; i < fb.deg && !shared; ++i) {
                int q = fb.vtx[i];
                if (q != x && q != y && stamp[(size_t)q] == merges) shared = true;
            }
        }
        if (shared) continue;
        Point3 na = faceNormal(*this, fa, scratch), nbn = faceNormal(*this, fb, scratch);
        // A face without a usable normal stays as it is. The dot product limit of 0.99999 lets the
        // normals differ by about a quarter of a degree.
        if (na == Point3() || nbn == Point3() || (na % nbn) < 1.0f - 1e-5f) continue;
        MNMapFace* ta = map ? map->F(A) : nullptr;
        MNMapFace* tb = map ? map->F(B) : nullptr;
        if (map) {
            if (ta->deg != fa.deg || tb->deg != fb.deg) continue;
            // Map vertices are compared by index, crosswise because B runs the edge backwards. Two
            // map vertices with equal coordinates but different indices block the merge.
            if (ta->tv[ja] != tb->tv[(jb + 1) % fb.deg] || ta->tv[(ja + 1) % fa.deg] != tb->tv[jb]) continue;
        }

        // The merged loop: A from y round to x, then B from after x to
        // before y.
        nv.clear(); ne.clear(); nb.clear(); nt.clear();
        // With A = 0,1,2 and B = 1,0,3 joined along 0-1, x is 0 and y is 1. This loop gives 1,2,0
        // and the next one adds 3, so the result is 1,2,0,3.
        for (int k = 1; k <= fa.deg; ++k) {
            int c = (ja + k) % fa.deg;
            nv.push_back(fa.vtx[c]);
            if (ta) nt.push_back(ta->tv[c]);
            // Corner x used to start the shared edge. It now starts B's edge out of x, with that
            // edge's visibility.
            if (c == ja) { int cb = (jb + 1) % fb.deg; ne.push_back(fb.edg[cb]); nb.push_back(fb.GetEdgeVis(cb)); }
            else { ne.push_back(fa.edg[c]); nb.push_back(fa.GetEdgeVis(c)); }
        }
        for (int k = 2; k < fb.deg; ++k) {
            int c = (jb + k) % fb.deg;
            nv.push_back(fb.vtx[c]);
            if (tb) nt.push_back(tb->tv[c]);
            ne.push_back(fb.edg[c]);
            nb.push_back(fb.GetEdgeVis(c));
        }
        const int d = (int)nv.size();
        fa.SetDeg(d);
        for (int i = 0; i < d; ++i) { fa.vtx[i] = nv[(size_t)i]; fa.edg[i] = ne[(size_t)i]; fa.SetEdgeVis(i, nb[(size_t)i] != 0); }
        // The map face must keep the same degree as its face, or the degree test above would
        // refuse the next merge into A.
        if (ta) ta->MakePoly(d, nt.data());
        // B's remaining edges must name A before later edges are visited, otherwise they would
        // lead to a dead face.
        for (int i = 0; i < fb.deg; ++i)
            if (fb.edg[i] >= 0 && fb.edg[i] != ei) e_[(size_t)fb.edg[i]].ReplaceFace(B, A);
        fb.SetFlag(MN_DEAD);
        e.SetFlag(MN_DEAD);
        merged = true;
    }
    if (merged) {
        SetFlag(MN_MESH_NONTRI);
        CollapseDeadStructs();
    }
    if (elimCollin) EliminateCollinearVerts();
}

// Removes a vertex that lies on a straight run between its only two edges, and returns whether any
// vertex went. The adjacency list is built once and patched as edges join, so indices must stay
// put until the final collapse.
bool MNMesh::EliminateCollinearVerts() {
    if (!GetFlag(MN_MESH_FILLED_IN)) FillInMesh();
    MNMap* map = MapActive(1) && m_[1].numf == numf ? &m_[1] : nullptr;
    // Vertex -> live edges.
    std::vector<int> start(v_.size() + 1, 0);
    // Counts are stored one place up so that the running sum turns them into offsets: vertices
    // with 2 and 3 edges give 0, 2, 5.
    for (const auto& e : e_) {
        if (e.GetFlag(MN_DEAD)) continue;
        ++start[(size_t)e.v1 + 1];
        ++start[(size_t)e.v2 + 1];
    }
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> list((size_t)start.back()), fill(v_.size(), 0);
    for (int ei = 0; ei < nume; ++ei) {
        const MNEdge& e = e_[(size_t)ei];
        if (e.GetFlag(MN_DEAD)) continue;
        list[(size_t)(start[(size_t)e.v1] + fill[(size_t)e.v1]++)] = ei;
        list[(size_t)(start[(size_t)e.v2] + fill[(size_t)e.v2]++)] = ei;
    }

    bool changed = false;
    for (int v = 0; v < numv; ++v) {
        if (v_[(size_t)v].GetFlag(MN_DEAD) || start[(size_t)v + 1] - start[(size_t)v] != 2) continue;
        int e1 = list[(size_t)start[(size_t)v]], e2 = list[(size_t)start[(size_t)v] + 1];
        MNEdge& E1 = e_[(size_t)e1];
        MNEdge& E2 = e_[(size_t)e2];
        if (E1.GetFlag(MN_DEAD) || E2.GetFlag(MN_DEAD)) continue;
        int a = E1.OtherVert(v), b = E2.OtherVert(v);
        // Joining two edges that end at the same vertex would leave an edge from that vertex to
        // itself.
        if (a == b) continue;
        // Both edges must border the same faces.
        int fs1[2] = {std::min(E1.f1, E1.f2), std::max(E1.f1, E1.f2)};
        int fs2[2] = {std::min(E2.f1, E2.f2), std::max(E2.f1, E2.f2)};
        // The pairs are sorted because the two edges may list their faces in opposite order. A
        // missing face is negative and has to match as well.
        if (fs1[0] != fs2[0] || fs1[1] != fs2[1]) continue;
        Point3 pa = P(a), pv = P(v), pb = P(b);
        Point3 u = pv - pa, w = pb - pv;
        double lu = u.Length(), lw = w.Length();
        // A positive dot product means the path goes on forward through v. A spike that folds back
        // on itself is also collinear, but v is its tip and must stay.
        if (lu <= 0 || lw <= 0 || (u % w) <= 0) continue;
        // The cross product is compared with the product of the lengths, so the limit is on the
        // sine of the bend and does not depend on scale.
        if ((u ^ w).Length() > 1e-6 * lu * lw) continue;
        const double s = lu / (lu + lw);
        bool ok = true;
        for (int f : {E1.f1, E1.f2}) {
            if (f < 0) continue;
            const MNFace& F = f_[(size_t)f];
            // A triangle would be left with two corners.
            if (F.deg < 4) { ok = false; break; }
            if (map) {
                const MNMapFace& T = *map->F(f);
                int c = F.VertIndex(v);
                if (T.deg != F.deg || c < 0) { ok = false; break; }
                UVVert tp = MV(1, T.tv[(c + F.deg - 1) % F.deg]), tv = MV(1, T.tv[c]), tn = MV(1, T.tv[(c + 1) % F.deg]);
                UVVert want = tp + (tn - tp) * (float)s;
                if (!tv.Equals(want, 1e-5f)) { ok = false; break; }
            }
        }
        // Nothing has been changed yet, so a refusal by either face leaves both with v and their
        // shared border intact.
        if (!ok) continue;
        bool vis = false;
        for (int f : {E1.f1, E1.f2}) {
            if (f < 0) continue;
            MNFace& F = f_[(size_t)f];
            int c = F.VertIndex(v);
            int prev = (c + F.deg - 1) % F.deg;
            // Visibility is gathered from both edges in both faces before it is written back in
            // the next loop, so the joined edge shows if any of its pieces did.
            vis = vis || F.GetEdgeVis(prev) || F.GetEdgeVis(c);
            F.Delete(c);
            if (map) map->F(f)->Delete(c);
            // The face is now one corner shorter. In a face of 5 with c = 0, the previous corner
            // was 4 and is now 3.
            prev = c == 0 ? F.deg - 1 : c - 1;
            F.edg[prev] = e1;
        }
        for (int f : {E1.f1, E1.f2}) {
            if (f < 0) continue;
            MNFace& F = f_[(size_t)f];
            int c = F.EdgeIndex(e1);
            if (c >= 0) F.SetEdgeVis(c, vis);
        }
        E1.ReplaceVert(v, b);
        if (!vis) E1.SetFlag(MN_EDGE_INVIS); else E1.ClearFlag(MN_EDGE_INVIS);
        E2.SetFlag(MN_DEAD);
        // Vertex b may be visited later in this loop, so its list must name the surviving edge.
        // This lets a whole run of collinear vertices go in one pass.
        for (int k = start[(size_t)b]; k < start[(size_t)b + 1]; ++k)
            if (list[(size_t)k] == e2) list[(size_t)k] = e1;
        v_[(size_t)v].SetFlag(MN_DEAD);
        changed = true;
    }
    if (changed) CollapseDeadStructs();
    return changed;
}
