// MeshDelta: recorded attach, detach and slice edits, carried out by Apply.
#include <algorithm>
#include <utility>
#include <vector>

#include "fault_hooks.h"
#include "mesh.h"
#include "mesh_edit.h"
#include "mesh_slice.h"

MeshDelta::MeshDelta(const Mesh& m) { InitToMesh(m); }

void MeshDelta::InitToMesh(const Mesh&) { ClearAllOps(); }

void MeshDelta::ClearAllOps() { ops_.clear(); }

// Replays the pending edits on a copy, leaving both m and the record untouched. A replacing op
// discards all that came before it, since its mesh was itself computed from the earlier ops.
Mesh MeshDelta::StateOf(const Mesh& m) const {
    Mesh state(m);
    for (const PendingOp& op : ops_) {
        if (op.append) qnmesh::Append(state, op.mesh);
        else state = op.mesh;
    }
    return state;
}

void MeshDelta::AttachMesh(Mesh&, Mesh& attachment, Matrix3& relativeTransform, int matOffset) {
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::AttachMesh);
    PendingOp op;
    op.append = true;
    op.mesh = attachment;  // the snapshot
    Mesh& a = op.mesh;
    // The transform is baked into the snapshot here, so later changes to the attachment or the
    // matrix do not reach the recorded edit.
    for (int i = 0; i < a.numVerts; ++i) a.verts[i] = relativeTransform.PointTransform(a.verts[i]);
    if (matOffset > 0) {
        for (int f = 0; f < a.numFaces; ++f) {
            int id = (int)a.faces[f].getMatID() + matOffset;
            // The sum is formed as int and capped at the mask, so a large offset cannot wrap round
            // to a low ID. With offset 3, ID 2 becomes 5.
            a.faces[f].setMatID((MtlID)std::min(id, (int)FACE_MATID_MASK));
        }
    }
    ops_.push_back(std::move(op));
}

void MeshDelta::Apply(Mesh& m) {
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::Apply);
    std::vector<PendingOp> ops;
    // Taking the list out first leaves the delta empty even if an op throws, and a second Apply
    // does nothing.
    ops.swap(ops_);
    for (PendingOp& op : ops) {
        if (op.append) {
            qnmesh::Append(m, op.mesh);
        } else {
            // This op holds a complete mesh worked out when the edit was recorded, so changes made
            // to m since then are overwritten.
            m = std::move(op.mesh);
            m.InvalidateGeomCache();
            m.InvalidateTopologyCache();
        }
    }
}

namespace {

// Faces chosen by a face or vertex set, grown to whole elements when asked.
std::vector<char> ChosenFaces(const Mesh& m, const BitArray& set, bool faceSet, bool elem) {
    const int nf = m.numFaces;
    std::vector<char> chosen((size_t)nf, 0);
    for (int f = 0; f < nf; ++f) {
        if (faceSet) {
            // An illegal face can be chosen here by its own bit; in vertex mode it stays unchosen,
            // as its indices cannot be looked up.
            chosen[(size_t)f] = set[f] ? 1 : 0;
        } else if (qnmesh::FaceIsLegal(m, f)) {
            const Face& fc = m.faces[f];
            chosen[(size_t)f] = (set[(int)fc.v[0]] || set[(int)fc.v[1]] || set[(int)fc.v[2]]) ? 1 : 0;
        }
    }
    if (!elem || m.numVerts <= 0) return chosen;
    // Elements: faces connected through shared vertices (union-find).
    std::vector<int> parent((size_t)m.numVerts);
    for (int i = 0; i < m.numVerts; ++i) parent[(size_t)i] = i;
    auto find = [&](int x) {
        while (parent[(size_t)x] != x) x = parent[(size_t)x] = parent[(size_t)parent[(size_t)x]];
        return x;
    };
    auto unite = [&](int a, int b) {
        a = find(a); b = find(b);
        // The lower index becomes the root. Faces (0,1,2) and (2,3,4) share vertex 2, so all five
        // vertices end at root 0 and choosing one face brings in the other.
        if (a != b) parent[(size_t)std::max(a, b)] = std::min(a, b);
    };
    for (int f = 0; f < nf; ++f) {
        if (!qnmesh::FaceIsLegal(m, f)) continue;
        const Face& fc = m.faces[f];
        unite((int)fc.v[0], (int)fc.v[1]);
        unite((int)fc.v[1], (int)fc.v[2]);
    }
    std::vector<char> rootChosen((size_t)m.numVerts, 0);
    for (int f = 0; f < nf; ++f)
        if (chosen[(size_t)f] && qnmesh::FaceIsLegal(m, f)) rootChosen[(size_t)find((int)m.faces[f].v[0])] = 1;
    // Illegal faces belong to no element, so they keep whatever choice they had.
    for (int f = 0; f < nf; ++f)
        if (qnmesh::FaceIsLegal(m, f) && rootChosen[(size_t)find((int)m.faces[f].v[0])]) chosen[(size_t)f] = 1;
    return chosen;
}

}  // namespace

void MeshDelta::Detach(Mesh& m, Mesh* out, BitArray fset, BOOL faces, BOOL del, BOOL elem) {
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::Detach);
    // Bits in fset number the faces or vertices as they stand after the pending ops, which can
    // differ from those of m.
    Mesh state = StateOf(m);
    const std::vector<char> chosen = ChosenFaces(state, fset, faces != FALSE, elem != FALSE);
    if (out) {
        Mesh piece(state);
        qnmesh::KeepFaces(piece, chosen, true);
        piece.vertSel.ClearAll();
        piece.faceSel.ClearAll();
        piece.edgeSel.ClearAll();
        *out = std::move(piece);
    }
    // Without del only the copy in out is made and nothing is recorded.
    if (!del) return;
    std::vector<char> keep(chosen.size());
    for (size_t i = 0; i < chosen.size(); ++i) keep[i] = chosen[i] ? 0 : 1;
    qnmesh::RemoveFacesAndOrphans(state, keep);
    PendingOp op;
    op.append = false;
    op.mesh = std::move(state);
    ops_.push_back(std::move(op));
}

void MeshDelta::Slice(Mesh& m, Point3 N, float offset, bool sep, bool remove, BitArray* fslice, DWORD selLevel) {
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::Slice);
    (void)selLevel;
    // The cut runs now, on the pending state; Apply merely installs the finished mesh.
    Mesh state = StateOf(m);
    qnmesh::SliceMesh(state, N, offset, sep, remove, fslice);
    PendingOp op;
    op.append = false;
    op.mesh = std::move(state);
    ops_.push_back(std::move(op));
}
