// MNMesh selections and flag sets as bit arrays, deletion of flagged faces
// and triangulation in place.
#include "mnmesh.h"
#include "mnmesh_triangulate.h"

namespace {

// Converts between per-item flags and bit arrays for vertices and faces, and edits the face list
// in bulk. The selection methods are thin wrappers over two templates, one reading flags into bits
// and one writing bits into MN_SEL. Deleting faces renumbers what is left, so the edges are
// dropped and rebuilt, while triangulating refills them only if a face was split.
template <class C>
bool bitsByFlag(const MNArray<C>& items, BitArray& set, DWORD flags, DWORD fmask) {
    // A zero mask means that the wanted flags also serve as the mask.
    if (!fmask) fmask = flags;
    set.SetSize((int)items.size());
    set.ClearAll();
    bool any = false;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].GetFlag(MN_DEAD) || !items[i].FlagMatch(fmask, flags)) continue;
        set.Set((int)i);
        any = true;
    }
    return any;
}

template <class C>
void selectByBits(MNArray<C>& items, const BitArray& set) {
    for (size_t i = 0; i < items.size(); ++i) items[i].SetFlag(MN_SEL, set[(int)i] != 0);
}

}  // namespace

bool MNMesh::getVertexSel(BitArray& vsel) const { return bitsByFlag(v_, vsel, MN_SEL, MN_SEL); }
bool MNMesh::getFaceSel(BitArray& fsel) const { return bitsByFlag(f_, fsel, MN_SEL, MN_SEL); }
void MNMesh::VertexSelect(const BitArray& vsel) { selectByBits(v_, vsel); }
void MNMesh::FaceSelect(const BitArray& fsel) { selectByBits(f_, fsel); }
bool MNMesh::getVerticesByFlag(BitArray& vset, DWORD flags, DWORD fmask) const { return bitsByFlag(v_, vset, flags, fmask); }
bool MNMesh::getFacesByFlag(BitArray& fset, DWORD flags, DWORD fmask) const { return bitsByFlag(f_, fset, flags, fmask); }

void MNMesh::DeleteFlaggedFaces(DWORD deathflags) {
    if (!deathflags) return;
    // Two records are kept so that only vertices losing their last face die, while those no face
    // used before stay. Deleting 0,1,2 beside 2,1,3 kills vertex 0 only.
    std::vector<char> usedBefore(v_.size(), 0), usedAfter(v_.size(), 0);
    bool any = false;
    for (auto& f : f_) {
        if (f.GetFlag(MN_DEAD)) continue;
        for (int i = 0; i < f.deg; ++i)
            if ((size_t)f.vtx[i] < v_.size()) usedBefore[(size_t)f.vtx[i]] = 1;
        if (f.GetFlag(deathflags)) { f.SetFlag(MN_DEAD); any = true; continue; }
        for (int i = 0; i < f.deg; ++i)
            if ((size_t)f.vtx[i] < v_.size()) usedAfter[(size_t)f.vtx[i]] = 1;
    }
    if (!any) return;
    for (size_t i = 0; i < v_.size(); ++i)
        if (usedBefore[i] && !usedAfter[i]) v_[i].SetFlag(MN_DEAD);
    const bool filled = GetFlag(MN_MESH_FILLED_IN);
    // Edges refer to faces and vertices by index, which the collapse changes, so they go first.
    e_.clear();
    SyncCounts();
    CollapseDeadStructs();
    if (filled) FillInMesh();
}

void MNMesh::Triangulate() {
    MNPolyTriangulator tri;
    std::vector<int> corners;
    const bool filled = GetFlag(MN_MESH_FILLED_IN);
    // The bound is fixed before the loop, so faces appended by a split are not visited.
    const int nf0 = numf;
    bool any = false;
    for (int fi = 0; fi < nf0; ++fi) {
        if (f_[(size_t)fi].GetFlag(MN_DEAD) || f_[(size_t)fi].deg <= 3) continue;
        MNSplitFaceIntoTriangles(*this, fi, tri, corners);
        any = true;
    }
    ClearFlag(MN_MESH_NONTRI);
    if (any && filled) FillInMesh();
}
