// MNMesh plane slicing.
//
// Every vertex is classed against the plane: in front (+), behind (-) or on
// it (within the threshold). A face with vertices on both sides is cut: each
// of its edges from + to - gets one new vertex, shared with the face on the
// other side of the edge (which gets the vertex inserted even when it is not
// cut itself, so the surface stays closed). A face that crosses the plane
// once becomes two faces joined along a new visible edge; a face that
// crosses more than once (concave) is triangulated first.
#include <algorithm>
#include <cmath>
#include <cstdint>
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
bool cutsOnce(const MNFace& f, const MNArray<signed char>& side) {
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
    bool removed = false;
    if (!SliceLeavingDead(N, offset, thresh, split, remove, flaggedFacesOnly, faceFlags, &removed)) return false;
    if (removed) CollapseDeadStructs();
    return true;
}

bool MNMesh::SliceLeavingDead(Point3 N, float offset, float thresh, bool split, bool remove, bool flaggedFacesOnly,
                              DWORD faceFlags, bool* removedAny) {
    return slicePass(N, offset, thresh, split, remove, flaggedFacesOnly, faceFlags, nullptr, nullptr, removedAny);
}

bool MNMesh::SliceFlaggedFaces(Point3 N, float offset, float thresh, DWORD faceFlags, const std::vector<int>& faces,
                               std::vector<int>& removedFaces) {
    return slicePass(N, offset, thresh, true, true, true, faceFlags, &faces, &removedFaces, nullptr);
}

void MNMesh::KillVertsOfRemovedFaces(const std::vector<int>& removedFaces) {
    // A vertex dies when a removed face used it and no live face does.
    MNArray<char> used(v_.size(), 0);
    for (int fi : removedFaces) {
        if (fi < 0 || (size_t)fi >= f_.size()) continue;
        const MNFace& f = f_[(size_t)fi];
        for (int i = 0; i < f.deg; ++i)
            if ((size_t)f.vtx[i] < used.size()) used[(size_t)f.vtx[i]] = 1;
    }
    for (const MNFace& f : f_) {
        if (f.GetFlag(MN_DEAD)) continue;
        const int d = f.deg;
        const int* vt = f.vtx;
        for (int i = 0; i < d; ++i)
            if ((size_t)vt[i] < used.size()) used[(size_t)vt[i]] = 0;
    }
    for (size_t i = 0; i < v_.size(); ++i)
        if (used[i] && !v_[i].GetFlag(MN_DEAD)) v_[i].SetFlag(MN_DEAD);
}

bool MNMesh::slicePass(Point3 N, float offset, float thresh, bool split, bool remove, bool flaggedFacesOnly,
                       DWORD faceFlags, const std::vector<int>* faceList, std::vector<int>* removedFaces,
                       bool* removedAny) {
    if (removedAny) *removedAny = false;
    const double len = std::sqrt((double)N.x * N.x + (double)N.y * N.y + (double)N.z * N.z);
    if (!std::isfinite(len) || len <= 0 || !std::isfinite(offset)) return false;
    if (numv == 0 || numf == 0) return true;
    const double nx = N.x / len, ny = N.y / len, nz = N.z / len, off = offset / len;
    const double th = std::isfinite(thresh) && thresh > 0 ? (double)thresh : 0.0;
    if (!GetFlag(MN_MESH_FILLED_IN)) FillInMesh();

    // Per-vertex and per-face scratch on the mesh block storage: arrays of
    // a few MB come back warm from its cache instead of as fresh pages.
    // A vertex's distance is worked out again where a crossing needs it
    // (the same arithmetic, so the same value). When only flagged faces are
    // cut, only their vertices are classed (in the face pass below): no
    // later step reads the side of any other vertex.
    auto distOf = [&](size_t i) {
        const Point3& p = v_[i].p;
        return nx * p.x + ny * p.y + nz * p.z - off;
    };
    auto classOf = [&](size_t i) {
        const double d = distOf(i);
        return (signed char)(d > th ? 1 : (d < -th ? -1 : 0));   // NaN counts as on the plane
    };
    MNArray<signed char> side(v_.size(), 0);
    if (!flaggedFacesOnly)
        for (size_t i = 0; i < v_.size(); ++i) side[i] = classOf(i);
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

    // One pass over the faces: those that cross the plane, and the side of
    // every other face considered. Later steps read these lists instead of
    // scanning every face again (unless a triangulation changed the faces).
    const size_t nf0 = f_.size();
    std::vector<int> crossing;
    MNArray<signed char> side0(nf0, 0);
    // A caller that lists the flagged faces spares the scan of the others.
    // A list out of order or naming a face twice still cuts each face once
    // (an entry not above the last one taken is passed over).
    const size_t nList = faceList ? faceList->size() : nf0;
    size_t next = 0;   // the lowest face index still to come
    for (size_t k = 0; k < nList; ++k) {
        const size_t fi = faceList ? (size_t)(*faceList)[k] : k;
        if (fi >= nf0 || fi < next) continue;
        next = fi + 1;
        const MNFace& f = f_[fi];
        if (!considered(f)) continue;
        if (flaggedFacesOnly)
            for (int i = 0; i < f.deg; ++i) side[(size_t)f.vtx[i]] = classOf((size_t)f.vtx[i]);
        if (crosses(f)) {
            crossing.push_back((int)fi);
            side0[fi] = -1;
            continue;
        }
        signed char sd = 1;
        for (int i = 0; i < f.deg; ++i) if (side[(size_t)f.vtx[i]] < 0) { sd = -1; break; }
        side0[fi] = sd;
    }

    // Faces that cross the plane more than once are triangulated first.
    bool triangulated = false;
    {
        MNPolyTriangulator tri;
        std::vector<int> corners;
        for (int fi : crossing) {
            if (cutsOnce(f_[(size_t)fi], side)) continue;
            MNSplitFaceIntoTriangles(*this, fi, tri, corners);
            triangulated = true;
        }
        if (triangulated) FillInMesh();
    }

    // One new vertex per crossing edge of a cut face (edges with the same
    // two ends share it).
    struct Cross { int vert; double tLo; };
    std::unordered_map<uint64_t, Cross> crossings;
    auto pairKey = [](int a, int b) { return a < b ? ((uint64_t)(uint32_t)a << 32) | (uint32_t)b : ((uint64_t)(uint32_t)b << 32) | (uint32_t)a; };
    std::vector<int> cutFaces;
    if (triangulated) {
        for (size_t fi = 0; fi < f_.size(); ++fi)
            if (considered(f_[fi]) && crosses(f_[fi])) cutFaces.push_back((int)fi);
    } else {
        cutFaces = crossing;
    }
    for (int cf : cutFaces) {
        const size_t fi = (size_t)cf;
        const MNFace& f = f_[fi];
        for (int i = 0; i < f.deg; ++i) {
            int a = f.vtx[i], b = f.vtx[(i + 1) % f.deg];
            if (side[(size_t)a] * side[(size_t)b] >= 0) continue;
            int lo = std::min(a, b), hi = std::max(a, b);
            auto ins = crossings.emplace(pairKey(lo, hi), Cross{(int)v_.size(), 0.0});
            if (!ins.second) continue;
            double d1 = distOf((size_t)lo), d2 = distOf((size_t)hi);
            double t = d1 / (d1 - d2);
            const Point3& pa = v_[(size_t)lo].p;
            const Point3& pb = v_[(size_t)hi].p;
            ins.first->second.tLo = t;
            MNVert nvx;
            nvx.p = Point3((float)(pa.x + t * ((double)pb.x - pa.x)), (float)(pa.y + t * ((double)pb.y - pa.y)), (float)(pa.z + t * ((double)pb.z - pa.z)));
            v_.push_back(nvx);
            side.push_back(0);
        }
    }
    SyncCounts();

    // Faces whose loops change; the edges they used are rebuilt at the end.
    std::vector<char> touched(f_.size(), 0);
    std::vector<int> oldEdges;
    auto touch = [&](size_t fi) {
        if (fi >= touched.size()) touched.resize(fi + 1, 0);
        if (touched[fi]) return;
        touched[fi] = 1;
        const MNFace& f = f_[fi];
        for (int i = 0; i < f.deg; ++i) if (f.edg[i] >= 0) oldEdges.push_back(f.edg[i]);
    };

    if (!cutFaces.empty()) {
        // Insert the new vertices into every face along a split edge.
        for (int fi : cutFaces) {
            const MNFace& f = f_[(size_t)fi];
            touch((size_t)fi);
            for (int i = 0; i < f.deg; ++i) {
                int e = f.edg[i];
                if (e < 0 || !crossings.count(pairKey(f.vtx[i], f.vtx[(i + 1) % f.deg]))) continue;
                if (e_[(size_t)e].f1 >= 0) touch((size_t)e_[(size_t)e].f1);
                if (e_[(size_t)e].f2 >= 0) touch((size_t)e_[(size_t)e].f2);
            }
        }
        std::unordered_map<uint64_t, MapCut> mapCuts;
        std::vector<int> nv, nt;
        std::vector<char> nb;
        for (size_t fi = 0; fi < touched.size(); ++fi) {
            if (!touched[fi]) continue;
            MNFace& f = f_[fi];
            MNMapFace* tf = map && map->F((int)fi)->deg == f.deg ? map->F((int)fi) : nullptr;
            nv.clear(); nb.clear(); nt.clear();
            for (int i = 0; i < f.deg; ++i) {
                const int a = f.vtx[i], b = f.vtx[(i + 1) % f.deg];
                nv.push_back(a);
                nb.push_back(f.GetEdgeVis(i));
                if (tf) nt.push_back(tf->tv[i]);
                auto it = crossings.find(pairKey(a, b));
                if (it == crossings.end()) continue;
                nv.push_back(it->second.vert);
                nb.push_back(f.GetEdgeVis(i));
                if (!tf) continue;
                // Faces that share the edge's map vertices share the new one.
                int ta = tf->tv[i], tb = tf->tv[(i + 1) % f.deg];
                int t1 = a < b ? ta : tb, t2 = a < b ? tb : ta;   // from the lower vertex
                MapCut& mc = mapCuts[it->first];
                int found = -1;
                for (int k = 0; k < mc.n; ++k)
                    if (mc.lo[k] == t1 && mc.hi[k] == t2) found = mc.tv[k];
                if (found < 0) {
                    double t = it->second.tLo;
                    UVVert u1 = MV(1, t1), u2 = MV(1, t2);   // out-of-range map indices read as 0
                    UVVert uv((float)(u1.x + t * ((double)u2.x - u1.x)), (float)(u1.y + t * ((double)u2.y - u1.y)), (float)(u1.z + t * ((double)u2.z - u1.z)));
                    found = map->NewVert(uv);
                    if (mc.n < 2) { mc.lo[mc.n] = t1; mc.hi[mc.n] = t2; mc.tv[mc.n] = found; ++mc.n; }
                }
                nt.push_back(found);
            }
            const int d = (int)nv.size();
            if (d == f.deg) continue;
            f.SetDeg(d);
            for (int i = 0; i < d; ++i) { f.vtx[i] = nv[(size_t)i]; f.edg[i] = -1; f.SetEdgeVis(i, nb[(size_t)i] != 0); }
            if (tf) tf->MakePoly(d, nt.data());
        }

        // Cut each crossing face into its front and back parts.
        std::vector<int> pv, mv, pt, mt;
        std::vector<char> pb, mb;
        for (int fi : cutFaces) {
            MNFace& f = f_[(size_t)fi];
            const int n = f.deg;
            MNMapFace* tf = map && map->F(fi)->deg == n ? map->F(fi) : nullptr;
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
            const bool filled = GetFlag(MN_MESH_FILLED_IN);
            int back = NewFace(fi, (int)mv.size(), mv.data(), mbuf.get());
            SetFlag(MN_MESH_FILLED_IN, filled);   // the edges are mended below
            touch((size_t)back);
            MNFace& ff = f_[(size_t)fi];   // NewFace may have moved the faces
            ff.MakePoly((int)pv.size(), pv.data(), pbuf.get());
            if (tf) {
                map->F(fi)->MakePoly((int)pt.size(), pt.data());
                map->F(back)->MakePoly((int)mt.size(), mt.data());
            }
        }
        SyncCounts();
    }

    // Which side every considered face lies on (a face in the plane counts
    // as in front). Faces the cut left alone keep the side found above: the
    // cut only inserted vertices on the plane into them.
    MNArray<signed char> faceSide(f_.size(), 0);
    auto sideOf = [&](size_t fi) {
        const MNFace& f = f_[fi];
        if (!considered(f)) return (signed char)0;
        signed char sd = 1;
        for (int i = 0; i < f.deg; ++i) if (side[(size_t)f.vtx[i]] < 0) { sd = -1; break; }
        return sd;
    };
    if (triangulated) {
        for (size_t fi = 0; fi < f_.size(); ++fi) faceSide[fi] = sideOf(fi);
    } else {
        std::copy(side0.begin(), side0.end(), faceSide.begin());
        for (int fi : cutFaces) faceSide[(size_t)fi] = sideOf((size_t)fi);
        for (size_t fi = nf0; fi < f_.size(); ++fi) faceSide[fi] = sideOf(fi);
    }

    bool removed = false;
    if (remove && removedFaces) {
        // Only the faces go here; the caller kills the vertices only they
        // used once its cuts are done (KillVertsOfRemovedFaces). Every face
        // behind the plane was considered, so it is live.
        for (size_t fi = 0; fi < f_.size(); ++fi) {
            if (faceSide[fi] >= 0) continue;
            touch(fi);
            f_[fi].SetFlag(MN_DEAD);
            removedFaces->push_back((int)fi);
            removed = true;
        }
    } else if (remove) {
        MNArray<char> usedBefore(v_.size(), 0), usedAfter(v_.size(), 0);
        for (size_t fi = 0; fi < f_.size(); ++fi) {
            MNFace& f = f_[fi];
            if (f.GetFlag(MN_DEAD)) continue;
            for (int i = 0; i < f.deg; ++i) usedBefore[(size_t)f.vtx[i]] = 1;
            if (faceSide[fi] < 0) { touch(fi); f.SetFlag(MN_DEAD); removed = true; continue; }
            for (int i = 0; i < f.deg; ++i) usedAfter[(size_t)f.vtx[i]] = 1;
        }
        for (size_t i = 0; i < v_.size(); ++i) {
            if (usedAfter[i] || v_[i].GetFlag(MN_DEAD)) continue;
            if (usedBefore[i] || (!flaggedFacesOnly && side[i] < 0)) { v_[i].SetFlag(MN_DEAD); removed = true; }
        }
    } else if (split) {
        // Vertices on the plane used by considered faces of both sides get a
        // copy for the faces behind.
        MNArray<unsigned char> use(v_.size(), 0);
        for (size_t fi = 0; fi < f_.size(); ++fi) {
            if (!faceSide[fi]) continue;
            const MNFace& f = f_[fi];
            for (int i = 0; i < f.deg; ++i)
                if (!side[(size_t)f.vtx[i]]) use[(size_t)f.vtx[i]] |= faceSide[fi] > 0 ? 1 : 2;
        }
        MNArray<int> copyOf(v_.size(), -1);
        const size_t nv0 = v_.size();
        for (size_t fi = 0; fi < f_.size(); ++fi) {
            if (faceSide[fi] >= 0) continue;
            bool any = false;
            for (int i = 0; i < f_[fi].deg && !any; ++i) {
                size_t x = (size_t)f_[fi].vtx[i];
                any = x < nv0 && use[x] == 3;
            }
            if (!any) continue;
            touch(fi);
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
            }
        }
        SyncCounts();
    }

    if (!oldEdges.empty() || removed) {
        if (GetFlag(MN_MESH_FILLED_IN)) mendEdges(touched, oldEdges);
        else FillInMesh();
    }
    if (removedAny) *removedAny = removed;
    return true;
}
