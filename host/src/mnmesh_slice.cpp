// MNMesh plane slicing.
//
// Every vertex is classed against the plane: in front (+), behind (-) or on
// it (within the threshold). A face with vertices on both sides is cut: each
// of its edges from + to - gets one new vertex, shared with the face on the
// other side of the edge (which gets the vertex inserted even when it is not
// cut itself, so the surface stays closed). A face that crosses the plane
// once becomes two faces joined along a new visible edge; a face that
// crosses more than once (concave) is triangulated first.
#include <cmath>
#include <memory>
#include <unordered_map>
#include "mnmesh.h"
#include "mnmesh_triangulate.h"

namespace {

struct MapCut {
    int n = 0;
    int lo[2], hi[2], tv[2];
};

// Sign changes and the length of zero runs between opposite signs along a
// face's loop: a face is cut directly when it changes sign exactly twice and
// every such zero run has at most one corner.
bool cutsOnce(const MNFace& f, const std::vector<signed char>& side) {
    int changes = 0, first = 0, last = 0, zeros = 0;
    bool longGap = false;
    for (int i = 0; i < f.deg; ++i) {
        int s = side[(size_t)f.vtx[i]];
        if (!s) { ++zeros; continue; }
        if (!first) first = s;
        else if (s != last) { ++changes; if (zeros > 1) longGap = true; }
        last = s;
        zeros = 0;
    }
    // The wrap from the last signed corner to the first.
    int wrapZeros = zeros;
    for (int i = 0; i < f.deg && !side[(size_t)f.vtx[i]]; ++i) ++wrapZeros;
    if (first && first != last) { ++changes; if (wrapZeros > 1) longGap = true; }
    return changes == 2 && !longGap;
}

}  // namespace

bool MNMesh::Slice(Point3 N, float offset, float thresh, bool split, bool remove, bool flaggedFacesOnly, DWORD faceFlags) {
    const double len = std::sqrt((double)N.x * N.x + (double)N.y * N.y + (double)N.z * N.z);
    if (!std::isfinite(len) || len <= 0 || !std::isfinite(offset)) return false;
    if (numv == 0 || numf == 0) return true;
    const double nx = N.x / len, ny = N.y / len, nz = N.z / len, off = offset / len;
    const double th = std::isfinite(thresh) && thresh > 0 ? (double)thresh : 0.0;
    if (!GetFlag(MN_MESH_FILLED_IN)) FillInMesh();

    std::vector<double> dist(v_.size());
    std::vector<signed char> side(v_.size());
    for (size_t i = 0; i < v_.size(); ++i) {
        const Point3& p = v_[i].p;
        double d = nx * p.x + ny * p.y + nz * p.z - off;
        dist[i] = d;
        side[i] = d > th ? 1 : (d < -th ? -1 : 0);   // NaN counts as on the plane
    }
    auto considered = [&](const MNFace& f) {
        return !f.GetFlag(MN_DEAD) && f.deg >= 3 && (!flaggedFacesOnly || f.GetFlag(faceFlags));
    };
    auto crosses = [&](const MNFace& f) {
        bool plus = false, minus = false;
        for (int i = 0; i < f.deg; ++i) {
            int s = side[(size_t)f.vtx[i]];
            plus |= s > 0;
            minus |= s < 0;
        }
        return plus && minus;
    };
    MNMap* map = MapActive(1) && m_[1].numf == numf ? &m_[1] : nullptr;

    // Faces that cross the plane more than once are triangulated first.
    {
        MNPolyTriangulator tri;
        std::vector<int> corners;
        bool any = false;
        const int nf0 = numf;
        for (int fi = 0; fi < nf0; ++fi) {
            if (!considered(f_[(size_t)fi]) || !crosses(f_[(size_t)fi]) || cutsOnce(f_[(size_t)fi], side)) continue;
            const MNFace orig = f_[(size_t)fi];
            MNMapFace origT;
            if (map) origT = *map->F(fi);
            corners.clear();
            tri.TriangulateFace(orig, v_.data(), corners);
            for (size_t k = 0; k + 2 < corners.size(); k += 3) {
                int c[3] = {corners[k], corners[k + 1], corners[k + 2]};
                int vv[3], tt[3];
                bool vis[3];
                for (int j = 0; j < 3; ++j) {
                    vv[j] = orig.vtx[c[j]];
                    tt[j] = map && origT.deg == orig.deg ? origT.tv[c[j]] : 0;
                    vis[j] = c[(j + 1) % 3] == (c[j] + 1) % orig.deg && orig.GetEdgeVis(c[j]);
                }
                int target = fi;
                if (k == 0) {
                    f_[(size_t)fi].MakePoly(3, vv, vis);
                } else {
                    target = NewFace(fi, 3, vv, vis);
                }
                if (map) map->F(target)->MakePoly(3, tt);
            }
            any = true;
        }
        if (any) { SyncCounts(); FillInMesh(); }
    }

    // One new vertex per crossing edge of a cut face.
    std::vector<char> cut(f_.size(), 0);
    std::vector<int> edgeVert(e_.size(), -1);
    std::vector<double> edgeT(e_.size(), 0.0);
    bool anyCut = false;
    for (size_t fi = 0; fi < f_.size(); ++fi) {
        const MNFace& f = f_[fi];
        if (!considered(f) || !crosses(f)) continue;
        cut[fi] = 1;
        anyCut = true;
        for (int i = 0; i < f.deg; ++i) {
            int e = f.edg[i];
            if (e < 0 || edgeVert[(size_t)e] >= 0) continue;
            const MNEdge& E = e_[(size_t)e];
            if (side[(size_t)E.v1] * side[(size_t)E.v2] >= 0) continue;
            double d1 = dist[(size_t)E.v1], d2 = dist[(size_t)E.v2];
            double t = d1 / (d1 - d2);
            const Point3& a = v_[(size_t)E.v1].p;
            const Point3& b = v_[(size_t)E.v2].p;
            Point3 p((float)(a.x + t * ((double)b.x - a.x)), (float)(a.y + t * ((double)b.y - a.y)), (float)(a.z + t * ((double)b.z - a.z)));
            edgeVert[(size_t)e] = (int)v_.size();
            edgeT[(size_t)e] = t;
            MNVert nvx;
            nvx.p = p;
            v_.push_back(nvx);
            side.push_back(0);
            dist.push_back(0);
        }
    }
    SyncCounts();

    if (anyCut) {
        // Insert the new vertices into every face along a split edge.
        std::vector<char> touched(f_.size(), 0);
        for (size_t e = 0; e < e_.size(); ++e) {
            if (edgeVert[e] < 0) continue;
            if (e_[e].f1 >= 0) touched[(size_t)e_[e].f1] = 1;
            if (e_[e].f2 >= 0) touched[(size_t)e_[e].f2] = 1;
        }
        std::unordered_map<int, MapCut> mapCuts;
        std::vector<int> nv, ne, nt;
        std::vector<char> nb;
        for (size_t fi = 0; fi < f_.size(); ++fi) {
            if (!touched[fi]) continue;
            MNFace& f = f_[fi];
            MNMapFace* tf = map && map->F((int)fi)->deg == f.deg ? map->F((int)fi) : nullptr;
            nv.clear(); ne.clear(); nb.clear(); nt.clear();
            for (int i = 0; i < f.deg; ++i) {
                int e = f.edg[i];
                nv.push_back(f.vtx[i]);
                ne.push_back(-1);
                nb.push_back(f.GetEdgeVis(i));
                if (tf) nt.push_back(tf->tv[i]);
                if (e < 0 || edgeVert[(size_t)e] < 0) continue;
                nv.push_back(edgeVert[(size_t)e]);
                ne.push_back(-1);
                nb.push_back(f.GetEdgeVis(i));
                if (!tf) continue;
                // Faces that share the edge's map vertices share the new one.
                int ta = tf->tv[i], tb = tf->tv[(i + 1) % f.deg];
                bool forward = f.vtx[i] == e_[(size_t)e].v1;
                int t1 = forward ? ta : tb, t2 = forward ? tb : ta;
                MapCut& mc = mapCuts[e];
                int found = -1;
                for (int k = 0; k < mc.n; ++k)
                    if (mc.lo[k] == t1 && mc.hi[k] == t2) found = mc.tv[k];
                if (found < 0) {
                    double t = edgeT[(size_t)e];
                    UVVert u1 = *map->V(t1), u2 = *map->V(t2);
                    UVVert uv((float)(u1.x + t * ((double)u2.x - u1.x)), (float)(u1.y + t * ((double)u2.y - u1.y)), (float)(u1.z + t * ((double)u2.z - u1.z)));
                    found = map->NewVert(uv);
                    if (mc.n < 2) { mc.lo[mc.n] = t1; mc.hi[mc.n] = t2; mc.tv[mc.n] = found; ++mc.n; }
                }
                nt.push_back(found);
            }
            const int d = (int)nv.size();
            f.SetDeg(d);
            for (int i = 0; i < d; ++i) { f.vtx[i] = nv[(size_t)i]; f.edg[i] = -1; f.SetEdgeVis(i, nb[(size_t)i] != 0); }
            if (tf) tf->MakePoly(d, nt.data());
        }

        // Cut each crossing face into its front and back parts.
        const size_t nf0 = f_.size();
        std::vector<int> pv, mv, pt, mt;
        std::vector<char> pb, mb;
        for (size_t fi = 0; fi < nf0; ++fi) {
            if (!cut[fi]) continue;
            MNFace& f = f_[fi];
            const int n = f.deg;
            MNMapFace* tf = map && map->F((int)fi)->deg == n ? map->F((int)fi) : nullptr;
            auto cls = [&](int i) { return (int)side[(size_t)f.vtx[((i % n) + n) % n]]; };
            int m = 0;
            while (cls(m) >= 0) ++m;
            int p0 = m;
            while (cls(p0) <= 0) ++p0;
            int p1 = p0;
            for (int i = p0; cls(i) >= 0; ++i) if (cls(i) > 0) p1 = i;
            int q0 = p1;
            while (cls(q0) >= 0) ++q0;
            int q1 = q0;
            for (int i = q0; cls(i) <= 0; ++i) if (cls(i) < 0) q1 = i;
            auto take = [&](int from, int to, std::vector<int>& vv, std::vector<int>& tt, std::vector<char>& bb) {
                vv.clear(); tt.clear(); bb.clear();
                for (int i = from; i <= to; ++i) {
                    int c = ((i % n) + n) % n;
                    vv.push_back(f.vtx[c]);
                    if (tf) tt.push_back(tf->tv[c]);
                    bb.push_back(i == to ? 1 : (char)f.GetEdgeVis(c));   // the last edge is the cut
                }
            };
            take(p0 - 1, p1 + 1, pv, pt, pb);
            take(q0 - 1, q1 + 1, mv, mt, mb);
            std::unique_ptr<bool[]> pbuf(new bool[pb.size()]), mbuf(new bool[mb.size()]);
            for (size_t i = 0; i < pb.size(); ++i) pbuf[i] = pb[i] != 0;
            for (size_t i = 0; i < mb.size(); ++i) mbuf[i] = mb[i] != 0;
            int back = NewFace((int)fi, (int)mv.size(), mv.data(), mbuf.get());
            MNFace& ff = f_[fi];   // NewFace may have moved the faces
            ff.MakePoly((int)pv.size(), pv.data(), pbuf.get());
            if (tf) {
                map->F((int)fi)->MakePoly((int)pt.size(), pt.data());
                map->F(back)->MakePoly((int)mt.size(), mt.data());
            }
            cut.push_back(0);
        }
        SyncCounts();
    }

    // Which side every considered face lies on (a face in the plane counts
    // as in front).
    std::vector<signed char> faceSide(f_.size(), 0);
    for (size_t fi = 0; fi < f_.size(); ++fi) {
        const MNFace& f = f_[fi];
        if (!considered(f)) continue;
        int s = 1;
        for (int i = 0; i < f.deg; ++i) if (side[(size_t)f.vtx[i]] < 0) { s = -1; break; }
        faceSide[fi] = (signed char)s;
    }

    bool topoChanged = anyCut;
    if (remove) {
        std::vector<char> usedBefore(v_.size(), 0), usedAfter(v_.size(), 0);
        for (size_t fi = 0; fi < f_.size(); ++fi) {
            MNFace& f = f_[fi];
            if (f.GetFlag(MN_DEAD)) continue;
            for (int i = 0; i < f.deg; ++i) usedBefore[(size_t)f.vtx[i]] = 1;
            if (faceSide[fi] < 0) { f.SetFlag(MN_DEAD); topoChanged = true; continue; }
            for (int i = 0; i < f.deg; ++i) usedAfter[(size_t)f.vtx[i]] = 1;
        }
        for (size_t i = 0; i < v_.size(); ++i) {
            if (usedAfter[i] || v_[i].GetFlag(MN_DEAD)) continue;
            if (usedBefore[i] || (!flaggedFacesOnly && side[i] < 0)) { v_[i].SetFlag(MN_DEAD); topoChanged = true; }
        }
    } else if (split) {
        // Vertices on the plane used by considered faces of both sides get a
        // copy for the faces behind.
        std::vector<unsigned char> use(v_.size(), 0);
        for (size_t fi = 0; fi < f_.size(); ++fi) {
            if (!faceSide[fi]) continue;
            const MNFace& f = f_[fi];
            for (int i = 0; i < f.deg; ++i)
                if (!side[(size_t)f.vtx[i]]) use[(size_t)f.vtx[i]] |= faceSide[fi] > 0 ? 1 : 2;
        }
        std::vector<int> copyOf(v_.size(), -1);
        const size_t nv0 = v_.size();
        for (size_t fi = 0; fi < f_.size(); ++fi) {
            if (faceSide[fi] >= 0) continue;
            MNFace& f = f_[fi];
            for (int i = 0; i < f.deg; ++i) {
                size_t x = (size_t)f.vtx[i];
                if (x >= nv0 || use[x] != 3) continue;
                if (copyOf[x] < 0) {
                    copyOf[x] = (int)v_.size();
                    MNVert c = v_[x];
                    v_.push_back(c);
                }
                f.vtx[i] = copyOf[x];
                topoChanged = true;
            }
        }
    }

    if (topoChanged) {
        e_.clear();
        SyncCounts();
        CollapseDeadFaces();
        CollapseDeadVerts();
        FillInMesh();
    }
    return true;
}
