// MNMesh storage: faces and map faces, construction, copies, moves, counts,
// flags, bounds, transforms and the removal of dead structures.
#include "mnmesh.h"
#include <algorithm>
#include <utility>

// ---------------------------------------------------------------- MNFace

void MNFace::SetDeg(int d) {
    // A negative degree counts as 0. Growing keeps the corners below the old deg and gives the new
    // ones vertex 0, edge -1 and no edge bits; shrinking just lowers deg and leaves the storage in
    // place.
    if (d < 0) d = 0;
    // At least doubling the capacity keeps repeated growth by one corner cheap. The cached vtx and
    // edg pointers must be bound again after Reserve, and a Lane pointer taken before this call
    // may be stale.
    if (d > loop_.Capacity()) { loop_.Reserve(std::max(d, 2 * loop_.Capacity()), deg); bind(); }
    for (int i = deg; i < d; ++i) { vtx[i] = 0; edg[i] = -1; loop_.Lane(2)[i] = 0; }
    deg = d;
}

// deg drops to 0 before SetDeg, so no old corner is carried over. A null vv gives vertex 0 at the
// corners, and a null vis or sel leaves those edge bits at 0.
void MNFace::MakePoly(int fdeg, const int* vv, const bool* vis, const bool* sel) {
    deg = 0;
    SetDeg(fdeg);
    for (int i = 0; i < deg; ++i) {
        vtx[i] = vv ? vv[i] : 0;
        edg[i] = -1;
        loop_.Lane(2)[i] = 0;
        if (vis) SetEdgeVis(i, vis[i]);
        if (sel) SetEdgeSel(i, sel[i]);
    }
}

// Searches by vertex when vv is 0 or more and then ignores ee; with a negative vv it returns the
// corner whose outgoing edge is ee. The first match wins, and -1 means there is none.
int MNFace::VertIndex(int vv, int ee) const {
    for (int i = 0; i < deg; ++i) {
        if (vv >= 0 ? vtx[i] == vv : edg[i] == ee) return i;
    }
    return -1;
}

// Edge i runs from corner i to corner i + 1, the last one wrapping to corner 0. A vv of 0 or more
// also requires vv at one end of the edge; a negative vv accepts the first use of ee.
int MNFace::EdgeIndex(int ee, int vv) const {
    for (int i = 0; i < deg; ++i) {
        if (edg[i] != ee) continue;
        if (vv < 0 || vtx[i] == vv || vtx[(i + 1) % deg] == vv) return i;
    }
    return -1;
}

// With ee given, a corner changes only if ee leaves it or arrives at it. The arriving edge is
// stored at the previous corner, so for corner 0 of a quad that is edg[3]. The loop does not stop
// at a match, so repeated uses of ov are handled too.
void MNFace::ReplaceVert(int ov, int nv, int ee) {
    for (int i = 0; i < deg; ++i) {
        if (vtx[i] != ov) continue;
        if (ee >= 0 && edg[i] != ee && edg[(i + deg - 1) % deg] != ee) continue;
        vtx[i] = nv;
    }
}

// A vv of 0 or more limits the change to uses of oe that have vv at either end; a negative vv
// replaces all uses in the face.
void MNFace::ReplaceEdge(int oe, int ne, int vv) {
    for (int i = 0; i < deg; ++i) {
        if (edg[i] != oe) continue;
        if (vv >= 0 && vtx[i] != vv && vtx[(i + 1) % deg] != vv) continue;
        edg[i] = ne;
    }
}

// pos is clamped to 0..deg, so a large pos appends. The new corners have vertex 0 and edge -1
// until the caller fills them in.
void MNFace::Insert(int pos, int num) {
    if (num <= 0) return;
    if (pos < 0) pos = 0;
    if (pos > deg) pos = deg;
    int old = deg;
    SetDeg(deg + num);
    // Fetched after SetDeg, which may have moved the lanes.
    int* bits = loop_.Lane(2);
    // The corner before pos owns the edge being split; its visibility goes
    // to every part.
    int splitBits = old ? bits[(pos + old - 1) % old] : 0;
    // Runs from the top down so that a corner is read before its slot is overwritten. With 4
    // corners, pos 2 and num 1, corner 3 moves to 4 and corner 2 to 3; slot 2 is then reset with
    // the bits of corner 1.
    for (int i = old - 1; i >= pos; --i) { vtx[i + num] = vtx[i]; edg[i + num] = edg[i]; bits[i + num] = bits[i]; }
    for (int i = pos; i < pos + num; ++i) { vtx[i] = 0; edg[i] = -1; bits[i] = splitBits; }
}

// A pos outside the loop is ignored, and num is cut to what remains, so the removal does not wrap
// around: with deg 5, pos 3 and num 4, two corners go.
void MNFace::Delete(int pos, int num) {
    if (pos < 0 || pos >= deg || num <= 0) return;
    num = std::min(num, deg - pos);
    int* bits = loop_.Lane(2);
    for (int i = pos; i + num < deg; ++i) { vtx[i] = vtx[i + num]; edg[i] = edg[i + num]; bits[i] = bits[i + num]; }
    deg -= num;
}

// The double modulo brings negative starts into range: -1 with 4 corners gives 3. All three lanes
// must turn by the same amount, because entry i of each describes the same corner.
void MNFace::RotateStart(int newstart) {
    if (deg <= 0) return;
    newstart = ((newstart % deg) + deg) % deg;
    if (!newstart) return;
    std::rotate(vtx, vtx + newstart, vtx + deg);
    std::rotate(edg, edg + newstart, edg + deg);
    std::rotate(loop_.Lane(2), loop_.Lane(2) + newstart, loop_.Lane(2) + deg);
}

void MNFace::Flip() {
    if (deg < 2) return;
    // After reversing the vertices, the edge after new corner k joins the
    // old corners deg-1-k and deg-2-k, i.e. it is old edge deg-2-k; the
    // closing edge (last to first corner) stays last.
    std::reverse(vtx, vtx + deg);
    int* bits = loop_.Lane(2);
    // A quad a b c d with edges ab, bc, cd, da becomes d c b a with cd, bc, ab, da. The bits
    // travel with their edges, so both ranges leave out the last entry.
    std::reverse(edg, edg + deg - 1);
    std::reverse(bits, bits + deg - 1);
}

// ---------------------------------------------------------------- MNMapFace

void MNMapFace::SetSize(int d) {
    // Works as MNFace::SetDeg does, with one lane. tv has to be fetched again after Reserve, and
    // added corners refer to map vertex 0.
    if (d < 0) d = 0;
    if (d > loop_.Capacity()) { loop_.Reserve(std::max(d, 2 * loop_.Capacity()), deg); tv = loop_.Lane(0); }
    for (int i = deg; i < d; ++i) tv[i] = 0;
    deg = d;
}

// A null tt points the corners at map vertex 0.
void MNMapFace::MakePoly(int fdeg, const int* tt) {
    deg = 0;
    SetSize(fdeg);
    for (int i = 0; i < deg; ++i) tv[i] = tt ? tt[i] : 0;
}

// Uses the clamping and top-down shift of MNFace::Insert, so the same arguments on a mesh face and
// its map face keep their corners in step. The new corners use map vertex 0.
void MNMapFace::Insert(int pos, int num) {
    if (num <= 0) return;
    if (pos < 0) pos = 0;
    if (pos > deg) pos = deg;
    int old = deg;
    SetSize(deg + num);
    for (int i = old - 1; i >= pos; --i) tv[i + num] = tv[i];
    for (int i = pos; i < pos + num; ++i) tv[i] = 0;
}

// Ignores and cuts its arguments just as MNFace::Delete does, which keeps paired faces at the same
// degree.
void MNMapFace::Delete(int pos, int num) {
    if (pos < 0 || pos >= deg || num <= 0) return;
    num = std::min(num, deg - pos);
    for (int i = pos; i + num < deg; ++i) tv[i] = tv[i + num];
    deg -= num;
}

void MNMapFace::RotateStart(int newstart) {
    if (deg <= 0) return;
    newstart = ((newstart % deg) + deg) % deg;
    std::rotate(tv, tv + newstart, tv + deg);
}

// Reverses the corners in the same way as MNFace::Flip reverses vtx, so corner k still matches
// corner k of the mesh face when both are flipped.
void MNMapFace::Flip() { std::reverse(tv, tv + deg); }

// ---------------------------------------------------------------- MNMap

int MNMap::NewTri(int a, int b, int c) { int t[3] = {a, b, c}; return NewFace(3, t); }
int MNMap::NewQuad(int a, int b, int c, int d) { int t[4] = {a, b, c, d}; return NewFace(4, t); }
// The returned index comes from numf, so sync has to run before it is read.
int MNMap::NewFace(int degg, const int* vv) {
    faces_.emplace_back();
    faces_.back().MakePoly(degg, vv);
    sync();
    return numf - 1;
}

// Closes up the kept faces in place without changing their order. Faces beyond the end of del are
// kept. The write position w never passes i, so no unread face is overwritten.
void MNMap::DeleteFaces(const std::vector<char>& del) {
    size_t w = 0;
    for (size_t i = 0; i < faces_.size(); ++i) {
        if (i < del.size() && del[i]) continue;
        if (w != i) faces_[w] = std::move(faces_[i]);
        ++w;
    }
    faces_.resize(w);
    sync();
}

// ---------------------------------------------------------------- MNMesh

MNMesh::MNMesh() = default;

MNMesh::MNMesh(const Mesh& from) { SetFromTri(from); }

// The counts are not copied but taken from the new arrays by SyncCounts.
MNMesh::MNMesh(const MNMesh& from)
    : FlagUser(from), selLevel(from.selLevel), dispFlags(from.dispFlags), m_(from.m_) {
    MNCopyWithRoom(v_, from.v_);
    MNCopyWithRoom(e_, from.e_);
    MNCopyWithRoom(f_, from.f_);
    SyncCounts();
}

// Swaps with the newly constructed empty mesh, so from is left empty with its counts at 0.
MNMesh::MNMesh(MNMesh&& from) noexcept { swap(from); }

MNMesh& MNMesh::operator=(const MNMesh& from) {
    // The copy is finished before this mesh is touched, so an exception while copying leaves it as
    // it was. The old arrays go away with tmp.
    if (this != &from) { MNMesh tmp(from); swap(tmp); }
    return *this;
}

MNMesh& MNMesh::operator=(MNMesh&& from) noexcept {
    // Freeing first means that from receives empty arrays instead of the old contents. dispFlags
    // is not reset by ClearAndFree and is simply exchanged.
    if (this != &from) { ClearAndFree(); swap(from); }
    return *this;
}

MNMesh::~MNMesh() = default;

void MNMesh::swap(MNMesh& o) noexcept {
    std::swap(static_cast<FlagUser&>(*this), static_cast<FlagUser&>(o));
    std::swap(selLevel, o.selLevel);
    std::swap(dispFlags, o.dispFlags);
    v_.swap(o.v_);
    e_.swap(o.e_);
    f_.swap(o.f_);
    m_.swap(o.m_);
    SyncCounts();
    o.SyncCounts();
}

// numv, nume, numf and numm are cached array sizes. Code that resizes an array directly must call
// this before anything reads the counts, since range checks and loops here rely on them.
void MNMesh::SyncCounts() {
    numv = (int)v_.size();
    nume = (int)e_.size();
    numf = (int)f_.size();
    numm = (int)m_.size();
}

void MNMesh::Init() { ClearAndFree(); }

// Empties the mesh but keeps the capacity of the four outer arrays for refilling; ClearAndFree
// gives it back.
void MNMesh::Clear() {
    v_.clear(); e_.clear(); f_.clear(); m_.clear();
    ClearAllFlags();
    selLevel = MNM_SL_OBJECT;
    SyncCounts();
}

void MNMesh::ClearAndFree() {
    // Swapping with a temporary hands the storage to it, and the temporary releases it at the end
    // of the statement; clear alone would keep the capacity.
    MNArray<MNVert>().swap(v_);
    MNArray<MNEdge>().swap(e_);
    MNArray<MNFace>().swap(f_);
    MNArray<MNMap>().swap(m_);
    ClearAllFlags();
    selLevel = MNM_SL_OBJECT;
    SyncCounts();
}

void MNMesh::SetMapNum(int mpnum) {
    if (mpnum < 0) mpnum = 0;
    size_t old = m_.size();
    m_.resize((size_t)mpnum);
    // Added maps start out dead, so MapActive rejects them until someone clears the flag and gives
    // them faces. Resizing may move the maps, so pointers from M must be fetched again.
    for (size_t i = old; i < m_.size(); ++i) m_[i].SetFlag(MN_DEAD);
    SyncCounts();
}

MNMap* MNMesh::M(int mp) { return mp >= 0 && mp < numm ? &m_[(size_t)mp] : nullptr; }
const MNMap* MNMesh::M(int mp) const { return mp >= 0 && mp < numm ? &m_[(size_t)mp] : nullptr; }

bool MNMesh::MapActive(int mp) const {
    const MNMap* m = M(mp);
    // A live map without faces does not count as active.
    return m && !m->GetFlag(MN_DEAD) && m->numf > 0;
}

void MNMesh::InitMap(int mp) {
    if (mp < 0) return;
    // Slots skipped over by the growth stay dead: with one map, InitMap(3) adds maps 1 to 3 and
    // revives just map 3.
    if (mp >= numm) SetMapNum(mp + 1);
    MNMap& m = m_[(size_t)mp];
    m.ClearAndFree();
    m.ClearFlag(MN_DEAD);
    // One map vertex per mesh vertex, faces following the mesh faces.
    m.setNumVerts(numv);
    for (int i = 0; i < numv; ++i) *m.V(i) = v_[(size_t)i].p;
    m.setNumFaces(numf);
    // Dead mesh faces get a map face as well, because map faces are matched to mesh faces by
    // index.
    for (int i = 0; i < numf; ++i) m.F(i)->MakePoly(f_[(size_t)i].deg, f_[(size_t)i].vtx);
}

// The slot stays in the array, so the other maps keep their numbers.
void MNMesh::ClearMap(int mp) {
    MNMap* m = M(mp);
    if (!m) return;
    m->ClearAndFree();
    m->SetFlag(MN_DEAD);
}

// An index out of range, in either the map or the vertex, gives a default UVVert.
UVVert MNMesh::MV(int mp, int i) const {
    const MNMap* m = M(mp);
    return m && i >= 0 && i < m->numv ? *m->V(i) : UVVert();
}

MNMapFace* MNMesh::MF(int mp, int i) {
    MNMap* m = M(mp);
    return m && i >= 0 && i < m->numf ? m->F(i) : nullptr;
}

void MNMesh::setNumVerts(int nvnum) { v_.resize((size_t)std::max(0, nvnum)); SyncCounts(); }
void MNMesh::setNumEdges(int nenum) { e_.resize((size_t)std::max(0, nenum)); SyncCounts(); }
void MNMesh::setNumFaces(int nfnum) {
    f_.resize((size_t)std::max(0, nfnum));
    // Live maps are resized along with the mesh to keep one map face per mesh face; dead maps hold
    // no coordinates to keep in step.
    for (auto& m : m_) if (!m.GetFlag(MN_DEAD)) m.setNumFaces(nfnum);
    SyncCounts();
}
// num is a capacity and not a count: with keep the vertex count stays as it is, without it the
// count falls to 0.
void MNMesh::VAlloc(int num, bool keep) { if (!keep) v_.clear(); v_.reserve((size_t)std::max(0, num)); SyncCounts(); }
void MNMesh::FAlloc(int num, bool keep) { if (!keep) f_.clear(); f_.reserve((size_t)std::max(0, num)); SyncCounts(); }

int MNMesh::NewVert(const Point3& p) {
    v_.emplace_back();
    v_.back().p = p;
    SyncCounts();
    return numv - 1;
}

// Takes just the flags from vertex vid, and none if vid is out of range. The vertex is completed
// in a local before push_back, which may move the array.
int MNMesh::NewVert(const Point3& p, int vid) {
    MNVert nv;
    if (vid >= 0 && vid < numv) nv.CopyFlags(v_[(size_t)vid]);
    nv.p = p;
    v_.push_back(nv);
    SyncCounts();
    return numv - 1;
}

int MNMesh::NewTri(int a, int b, int c, DWORD smG, MtlID mt) {
    int vv[3] = {a, b, c};
    int f = NewFace(-1, 3, vv);
    f_[(size_t)f].smGroup = smG;
    f_[(size_t)f].material = mt;
    return f;
}

int MNMesh::NewQuad(int a, int b, int c, int d, DWORD smG, MtlID mt) {
    int vv[4] = {a, b, c, d};
    int f = NewFace(-1, 4, vv);
    f_[(size_t)f].smGroup = smG;
    f_[(size_t)f].material = mt;
    return f;
}

// An initFace in range supplies smoothing group, material and flags, but not its dead state; the
// corners come from the arguments. Edges start at -1, so the mesh no longer counts as filled in.
int MNMesh::NewFace(int initFace, int degg, const int* vv, const bool* vis, const bool* sel) {
    MNFace nf;
    if (initFace >= 0 && initFace < numf) {
        const MNFace& src = f_[(size_t)initFace];
        nf.smGroup = src.smGroup;
        nf.material = src.material;
        nf.CopyFlags(src);
        nf.ClearFlag(MN_DEAD);
    }
    nf.MakePoly(degg, vv, vis, sel);
    f_.push_back(std::move(nf));
    // Active maps keep one face per mesh face.
    for (auto& m : m_) if (!m.GetFlag(MN_DEAD) && m.numf == numf) m.NewFace(degg, vv);
    if (degg != 3) SetFlag(MN_MESH_NONTRI);
    ClearFlag(MN_MESH_FILLED_IN);
    SyncCounts();
    return numf - 1;
}

int MNMesh::CreateFace(int degg, const int* vv) { return NewFace(-1, degg, vv); }

void MNMesh::ClearVFlags(DWORD fl) { for (auto& x : v_) x.ClearFlag(fl); }
void MNMesh::ClearEFlags(DWORD fl) { for (auto& x : e_) x.ClearFlag(fl); }
void MNMesh::ClearFFlags(DWORD fl) { for (auto& x : f_) x.ClearFlag(fl); }

// With ampersand a target needs the flag on all of its live sources, otherwise one is enough: a
// vertex shared by a flagged and an unflagged face qualifies only without ampersand. set chooses
// between setting and clearing flTo. The result counts qualifying targets, even those already in
// the wanted state, and is 0 for other level pairs.
int MNMesh::PropegateComponentFlags(int slTo, DWORD flTo, int slFrom, DWORD flFrom, bool ampersand, bool set) {
    // Only the face-to-vertex and vertex-to-face directions are carried.
    int count = 0;
    if (slTo == MNM_SL_VERTEX && slFrom == MNM_SL_FACE) {
        std::vector<char> hit(v_.size(), ampersand ? 1 : 0);
        std::vector<char> seen(v_.size(), 0);
        for (const auto& f : f_) {
            if (f.GetFlag(MN_DEAD)) continue;
            bool on = f.GetFlag(flFrom);
            for (int i = 0; i < f.deg; ++i) {
                // The cast turns a negative index into a huge one, so the single comparison below
                // rejects both ends of the range.
                size_t vi = (size_t)f.vtx[i];
                if (vi >= v_.size()) continue;
                seen[vi] = 1;
                if (ampersand) { if (!on) hit[vi] = 0; } else if (on) hit[vi] = 1;
            }
        }
        for (size_t i = 0; i < v_.size(); ++i) {
            // With ampersand the hits start at 1, so a vertex that no live face uses would qualify
            // if seen did not exclude it.
            if (!seen[i] || !hit[i]) continue;
            v_[i].SetFlag(flTo, set);
            ++count;
        }
    } else if (slTo == MNM_SL_FACE && slFrom == MNM_SL_VERTEX) {
        for (auto& f : f_) {
            // A face without corners would pass the ampersand test by default, hence the deg
            // check.
            if (f.GetFlag(MN_DEAD) || f.deg == 0) continue;
            bool on = ampersand;
            for (int i = 0; i < f.deg; ++i) {
                size_t vi = (size_t)f.vtx[i];
                bool vf = vi < v_.size() && v_[vi].GetFlag(flFrom);
                if (ampersand) on = on && vf; else on = on || vf;
            }
            if (!on) continue;
            f.SetFlag(flTo, set);
            ++count;
        }
    }
    return count;
}

void MNMesh::InvalidateTopoCache(bool in_clearCacheFlags) {
    // Without MN_MESH_FILLED_IN, FindEdgeFromVertToVert returns -1 and IsClosed returns false
    // until the flag is set again.
    if (in_clearCacheFlags) ClearFlag(MN_MESH_FILLED_IN | MN_MESH_NO_BAD_VERTS | MN_MESH_VERTS_ORDERED);
}

void MNMesh::BBox(Box3& bbox, bool targonly, Box3* bboxTarg) const {
    bbox.Init();
    if (bboxTarg) bboxTarg->Init();
    for (const auto& v : v_) {
        if (v.GetFlag(MN_DEAD)) continue;
        // targonly restricts bbox alone; bboxTarg collects the targeted vertices in either case.
        // Dead vertices count for neither.
        if (!targonly || v.GetFlag(MN_TARG)) bbox += v.p;
        if (bboxTarg && v.GetFlag(MN_TARG)) *bboxTarg += v.p;
    }
}

Box3 MNMesh::getBoundingBox(Matrix3* tm, bool targonly) const {
    Box3 b;
    if (!tm) { BBox(b, targonly); return b; }
    for (const auto& v : v_) {
        if (v.GetFlag(MN_DEAD) || (targonly && !v.GetFlag(MN_TARG))) continue;
        // Transforming each vertex gives a tight box; transforming the corners of a finished box
        // could make it larger under rotation.
        b += v.p * (*tm);
    }
    return b;
}

void MNMesh::Transform(const Matrix3& xfm) { for (auto& v : v_) v.p = v.p * xfm; }

void MNMesh::Translate(const Point3& dv) { for (auto& v : v_) v.p += dv; }

// A linear search that accepts either direction of the edge. -1 can mean that there is no such
// edge or that the edge list is not filled in.
int MNMesh::FindEdgeFromVertToVert(int vrt1, int vrt2) const {
    if (!GetFlag(MN_MESH_FILLED_IN)) return -1;
    for (int i = 0; i < nume; ++i) {
        const MNEdge& e = e_[(size_t)i];
        if (e.GetFlag(MN_DEAD)) continue;
        if ((e.v1 == vrt1 && e.v2 == vrt2) || (e.v1 == vrt2 && e.v2 == vrt1)) return i;
    }
    return -1;
}

bool MNMesh::IsClosed() const {
    if (!GetFlag(MN_MESH_FILLED_IN)) return false;
    // A negative f2 marks an edge with a face on one side only. A filled-in mesh without live
    // edges counts as closed.
    for (const auto& e : e_) if (!e.GetFlag(MN_DEAD) && e.f2 < 0) return false;
    return true;
}

// ---------------------------------------------------------------- dead structures

void MNMesh::CollapseDeadVerts() {
    // Closes up the live vertices in order, then renumbers the users through remap. With vertex 1
    // of 4 dead, remap is 0, -1, 1, 2 and a face 0 2 3 becomes 0 1 2. A corner on a removed vertex
    // becomes -1, and OutToTri skips such a face.
    std::vector<int> remap(v_.size(), -1);
    int w = 0;
    for (size_t i = 0; i < v_.size(); ++i) {
        if (v_[i].GetFlag(MN_DEAD)) continue;
        remap[i] = w;
        if ((size_t)w != i) v_[(size_t)w] = v_[i];
        ++w;
    }
    if ((size_t)w == v_.size()) return;
    v_.resize((size_t)w);
    auto map = [&](int& vi) { vi = (vi >= 0 && (size_t)vi < remap.size()) ? remap[(size_t)vi] : -1; };
    for (auto& f : f_) for (int i = 0; i < f.deg; ++i) map(f.vtx[i]);
    for (auto& e : e_) { map(e.v1); map(e.v2); }
    SyncCounts();
}

void MNMesh::CollapseDeadEdges() {
    std::vector<int> remap(e_.size(), -1);
    int w = 0;
    for (size_t i = 0; i < e_.size(); ++i) {
        if (e_[i].GetFlag(MN_DEAD)) continue;
        remap[i] = w;
        if ((size_t)w != i) e_[(size_t)w] = e_[i];
        ++w;
    }
    if ((size_t)w == e_.size()) return;
    e_.resize((size_t)w);
    // Faces hold edge numbers, so their edg entries must follow the move; an entry for a removed
    // edge becomes -1, the same value as for no edge.
    for (auto& f : f_)
        for (int i = 0; i < f.deg; ++i) {
            int& ei = f.edg[i];
            ei = (ei >= 0 && (size_t)ei < remap.size()) ? remap[(size_t)ei] : -1;
        }
    SyncCounts();
}

void MNMesh::CollapseDeadFaces() {
    std::vector<int> remap(f_.size(), -1);
    std::vector<char> del(f_.size(), 0);
    int w = 0;
    for (size_t i = 0; i < f_.size(); ++i) {
        if (f_[i].GetFlag(MN_DEAD)) { del[i] = 1; continue; }
        remap[i] = w;
        if ((size_t)w != i) f_[(size_t)w] = std::move(f_[i]);
        ++w;
    }
    if ((size_t)w == f_.size()) return;
    f_.resize((size_t)w);
    // f_ is already shortened, so del.size() supplies the old face count. Maps with a different
    // count are not parallel to the faces and are left alone.
    for (auto& m : m_) if (m.numf == (int)del.size()) m.DeleteFaces(del);
    for (auto& e : e_) {
        auto map = [&](int& fi) { fi = (fi >= 0 && (size_t)fi < remap.size()) ? remap[(size_t)fi] : -1; };
        map(e.f1);
        map(e.f2);
        if (e.f1 < 0 && e.f2 >= 0) e.Invert();
        // After the Invert, a negative f1 means that no face is left. The edge is just marked
        // here; CollapseDeadEdges removes it.
        if (e.f1 < 0) e.SetFlag(MN_DEAD);
    }
    SyncCounts();
}

void MNMesh::CollapseDeadStructs() {
    // The same result as collapsing faces, then edges and vertices (edges
    // whose faces all died die with them; an edge that lost its first face
    // turns to its second), with each array read and written once: the
    // new numbers of faces and vertices first, then one pass over the
    // edges renumbers their faces and vertices and closes them up, and one
    // pass over the faces closes them up and renumbers their vertices and
    // edges. The renumbering tables are on the mesh block storage (warm
    // memory from its cache rather than fresh pages each time).
    auto map = [](int& i, const MNArray<int>& remap) { i = (i >= 0 && (size_t)i < remap.size()) ? remap[(size_t)i] : -1; };

    // With face 1 of 4 dead, fRemap becomes 0, -1, 1, 2. The faces themselves stay in place until
    // the last pass, which needs the finished edge and vertex tables.
    MNArray<int> fRemap(f_.size(), -1);
    std::vector<char> fDel;
    int nfLive = 0;
    for (size_t i = 0; i < f_.size(); ++i)
        if (!f_[i].GetFlag(MN_DEAD)) fRemap[i] = nfLive++;
    const bool faces = (size_t)nfLive != f_.size();
    if (faces) {
        fDel.resize(f_.size());
        for (size_t i = 0; i < f_.size(); ++i) fDel[i] = fRemap[i] < 0;
        for (auto& m : m_) if (m.numf == (int)fDel.size()) m.DeleteFaces(fDel);
    }

    MNArray<int> vRemap(v_.size(), -1);
    int w = 0;
    for (size_t i = 0; i < v_.size(); ++i) {
        if (v_[i].GetFlag(MN_DEAD)) continue;
        vRemap[i] = w;
        if ((size_t)w != i) v_[(size_t)w] = v_[i];
        ++w;
    }
    const bool verts = (size_t)w != v_.size();
    if (verts) v_.resize((size_t)w);

    MNArray<int> eRemap(e_.size(), -1);
    w = 0;
    for (size_t i = 0; i < e_.size(); ++i) {
        MNEdge& e = e_[i];
        // This must precede the dead test below, so that an edge losing its last face here is
        // dropped in the same pass.
        if (faces) {
            map(e.f1, fRemap);
            map(e.f2, fRemap);
            if (e.f1 < 0 && e.f2 >= 0) e.Invert();
            if (e.f1 < 0) e.SetFlag(MN_DEAD);
        }
        if (e.GetFlag(MN_DEAD)) continue;
        if (verts) {
            map(e.v1, vRemap);
            map(e.v2, vRemap);
        }
        eRemap[i] = w;
        if ((size_t)w != i) e_[(size_t)w] = e;
        ++w;
    }
    const bool edges = (size_t)w != e_.size();
    if (edges) e_.resize((size_t)w);

    if (!faces && !edges && !verts) return;
    w = 0;
    for (size_t i = 0; i < f_.size(); ++i) {
        // fRemap still describes the old positions and so picks out the live faces. Each is moved
        // first and renumbered once at its new place; a second mapping would read new numbers as
        // old ones.
        if (fRemap[i] < 0) continue;
        if ((size_t)w != i) f_[(size_t)w] = std::move(f_[i]);
        MNFace& f = f_[(size_t)w];
        for (int k = 0; k < f.deg; ++k) {
            if (edges) map(f.edg[k], eRemap);
            if (verts) map(f.vtx[k], vRemap);
        }
        ++w;
    }
    if (faces) f_.resize((size_t)w);
    SyncCounts();
}

// ---------------------------------------------------------------- attach

MNMesh& MNMesh::operator+=(const MNMesh& from) {
    // Inserting a vector's own range into itself is not allowed, so attaching a mesh to itself
    // goes through a copy.
    if (&from == this) { MNMesh copy(from); return *this += copy; }
    // Taken before the arrays grow: vOff is added to the incoming corners, and fOff is the first
    // attached face. Dead vertices are attached too, so one offset fits all corners.
    const int vOff = numv, fOff = numf;
    const bool mapHere = MapActive(1), mapThere = from.MapActive(1);
    v_.insert(v_.end(), from.v_.begin(), from.v_.end());
    for (const auto& f : from.f_) {
        f_.push_back(f);
        MNFace& nf = f_.back();
        // The edges of from are not attached, so its edge numbers would mean nothing here.
        for (int i = 0; i < nf.deg; ++i) { nf.vtx[i] += vOff; nf.edg[i] = -1; }
    }
    // The map code below needs numf to include the attached faces.
    SyncCounts();
    if (mapHere || mapThere) {
        // Done before dst is bound, because growing the map array may move the maps.
        if (numm < 2) SetMapNum(2);
        MNMap& dst = m_[1];
        if (!mapHere) {
            // This side had no coordinates: its faces use one vertex at 0.
            dst.ClearAndFree();
            dst.ClearFlag(MN_DEAD);
            int z = dst.NewVert(UVVert());
            for (int i = 0; i < fOff; ++i) { std::vector<int> t((size_t)f_[(size_t)i].deg, z); dst.NewFace(f_[(size_t)i].deg, t.data()); }
        }
        if (mapThere) {
            const MNMap& src = from.m_[1];
            // Read before the vertices are appended. With 4 map vertices here, the incoming number
            // 2 becomes 6.
            int tOff = dst.numv;
            for (int i = 0; i < src.numv; ++i) dst.NewVert(*src.V(i));
            for (int i = 0; i < src.numf; ++i) {
                const MNMapFace& sf = *src.F(i);
                std::vector<int> t(sf.tv, sf.tv + sf.deg);
                for (int& x : t) x += tOff;
                dst.NewFace(sf.deg, t.data());
            }
        } else {
            int z = dst.NewVert(UVVert());
            // Only the attached faces need filler: with 10 faces here and 6 attached, these are
            // faces 10 to 15.
            for (int i = fOff; i < numf; ++i) { std::vector<int> t((size_t)f_[(size_t)i].deg, z); dst.NewFace(f_[(size_t)i].deg, t.data()); }
        }
    }
    if (from.GetFlag(MN_MESH_NONTRI)) SetFlag(MN_MESH_NONTRI);
    ClearFlag(MN_MESH_FILLED_IN);
    return *this;
}
