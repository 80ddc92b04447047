// Mesh storage: construction, copies, moves, resizing, bounds and the small
// per-face edits. Simplification and MeshDelta live in their own files.
#include "mesh.h"
#include "fault_hooks.h"
#include "mesh_storage.h"
#include "mesh_display_state.h"
#include <algorithm>
#include <cstring>
#include <utility>

using qnhost_mem::CloneArray;
using qnhost_mem::FreeArray;
using qnhost_mem::ResizeArray;

namespace {
// Replaces dst (count entries) by a copy of src; on a failed allocation dst
// keeps its old contents.
template <class T>
void replaceWithCopy(T*& dst, int& count, const T* src, int srcCount) {
    // Copying before freeing is what leaves dst intact when the allocation throws. A null copy
    // sets the count to 0, so pointer and count agree.
    T* n = CloneArray(src, srcCount);
    FreeArray(dst);
    dst = n;
    count = n ? srcCount : 0;
}
}  // namespace

namespace {
void copyBasicsInto(Mesh& to, const Mesh& from);
}

Mesh::Mesh() = default;

// The shared copy resets the selections and the level, so they are taken over after it.
Mesh::Mesh(const Mesh& src) { copyBasicsInto(*this, src); vertSel = src.vertSel; faceSel = src.faceSel; edgeSel = src.edgeSel; selLevel = src.selLevel; }

// This mesh still has its default, empty members, so the swap leaves the source empty.
Mesh::Mesh(Mesh&& src) noexcept { swap(src); }

Mesh& Mesh::operator=(const Mesh& src) {
    // The copy is finished before anything here changes, so a failure leaves this mesh as it was.
    // The old arrays are freed with tmp.
    if (this != &src) { Mesh tmp(src); swap(tmp); }
    return *this;
}

Mesh& Mesh::operator=(Mesh&& src) noexcept {
    // Freeing first means the source receives empty arrays and not this mesh's old contents.
    if (this != &src) { FreeAll(); swap(src); }
    return *this;
}

Mesh::~Mesh() { FreeAll(); }

void Mesh::swap(Mesh& o) noexcept {
    std::swap(numVerts, o.numVerts);
    std::swap(numFaces, o.numFaces);
    std::swap(verts, o.verts);
    std::swap(faces, o.faces);
    std::swap(numTVerts, o.numTVerts);
    std::swap(numTVFaces, o.numTVFaces);
    std::swap(tVerts, o.tVerts);
    std::swap(tvFace, o.tvFace);
    std::swap(vertSel, o.vertSel);
    std::swap(faceSel, o.faceSel);
    std::swap(edgeSel, o.edgeSel);
    std::swap(selLevel, o.selLevel);
    bdgBox.swap(o.bdgBox);
    std::swap(display_, o.display_);
    // The display states have changed places, so each must be told which mesh it now belongs to.
    if (display_) display_->SetOwner(this);
    if (o.display_) o.display_->SetOwner(&o);
}

void Mesh::Init() { FreeAll(); }

// Empties the mesh for reuse: counts go to zero with their arrays, and the display state is
// invalidated but stays attached.
void Mesh::FreeAll() {
    FreeArray(verts); numVerts = 0;
    FreeArray(faces); numFaces = 0;
    FreeArray(tVerts); numTVerts = 0;
    FreeArray(tvFace); numTVFaces = 0;
    vertSel.SetSize(0); faceSel.SetSize(0); edgeSel.SetSize(0);
    bdgBox.Invalidate();
    if (display_) display_->Invalidate();
}

BOOL Mesh::setNumVerts(int ct, BOOL keep, BOOL synchSel) {
    if (ct < 0) ct = 0;
    // Needs the old count to know how much to keep, so numVerts is updated afterwards.
    ResizeArray(verts, numVerts, ct, keep);
    numVerts = ct;
    if (synchSel) vertSel.SetSize(ct, keep);
    bdgBox.Invalidate();
    return TRUE;
}

BOOL Mesh::setNumFaces(int ct, BOOL keep, BOOL synchSel) {
    if (ct < 0) ct = 0;
    ResizeArray(faces, numFaces, ct, keep);
    // Existing texture faces follow the face count, so both arrays keep one entry per face.
    if (tvFace) { ResizeArray(tvFace, numTVFaces, ct, keep); numTVFaces = ct; }
    numFaces = ct;
    // Edges are counted per face, three bits each: the edges of face 4 are bits 12 to 14.
    if (synchSel) { faceSel.SetSize(ct, keep); edgeSel.SetSize(ct * 3, keep); }
    return TRUE;
}

BOOL Mesh::setNumTVerts(int ct, BOOL keep) {
    if (ct < 0) ct = 0;
    ResizeArray(tVerts, numTVerts, ct, keep);
    numTVerts = ct;
    return TRUE;
}

// The old size comes from numTVFaces; the oldCt argument has no effect.
BOOL Mesh::setNumTVFaces(int ct, BOOL keep, int oldCt) {
    if (ct < 0) ct = 0;
    (void)oldCt;
    ResizeArray(tvFace, numTVFaces, ct, keep);
    numTVFaces = ct;
    return TRUE;
}

// Channels other than 1 are ignored. Turning support on adds one texture face per face unless the
// array exists; turning it off frees texture faces and texture vertices.
void Mesh::setMapSupport(int mp, BOOL support) {
    if (mp != 1) return;
    if (support && !tvFace) setNumTVFaces(numFaces);
    if (!support) { setNumTVFaces(0); setNumTVerts(0); }
}

Box3 Mesh::ComputeBoundingBox() const {
    Box3 b;
    b.Init();
    for (int i = 0; i < numVerts; ++i) b += verts[i];
    return b;
}

void Mesh::buildBoundingBox() {
    bdgBox.Invalidate();
    bdgBox.Store(ComputeBoundingBox());
}

Box3 Mesh::getBoundingBox(Matrix3* tm) {
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::BoundingBox);
    // A transformed box is worked out from the vertices and not cached, as the cache holds the
    // untransformed box. Transforming that box's corners instead could give a larger one than the
    // mesh needs.
    if (tm) {
        Box3 b;
        for (int i = 0; i < numVerts; ++i) b += tm->PointTransform(verts[i]);
        return b;
    }
    Box3 b;
    // Code that moves vertices directly must invalidate the cache, or this returns the old box.
    if (bdgBox.Read(b)) return b;
    b = ComputeBoundingBox();
    bdgBox.Store(b);
    return b;
}

void Mesh::InvalidateGeomCache() { bdgBox.Invalidate(); if (display_) display_->Invalidate(); }
void Mesh::InvalidateTopologyCache() { bdgBox.Invalidate(); if (display_) display_->Invalidate(); }

namespace {
// The copy behind CopyBasics and the copy constructor (which an injected
// CopyBasics fault does not reach, so that only explicit calls fail).
void copyBasicsInto(Mesh& to, const Mesh& from) {
    // FreeAll below would destroy the source if both were the same mesh.
    if (&to == &from) return;
    to.FreeAll();
    replaceWithCopy(to.verts, to.numVerts, from.verts, from.numVerts);
    replaceWithCopy(to.faces, to.numFaces, from.faces, from.numFaces);
    replaceWithCopy(to.tVerts, to.numTVerts, from.tVerts, from.numTVerts);
    replaceWithCopy(to.tvFace, to.numTVFaces, from.tvFace, from.numTVFaces);
    // Sized from the counts that were really copied, with three edge bits per face.
    to.vertSel.SetSize(to.numVerts); to.faceSel.SetSize(to.numFaces); to.edgeSel.SetSize(to.numFaces * 3);
    to.selLevel = MESH_OBJECT;
}
}  // namespace

void Mesh::CopyBasics(const Mesh& from) {
    // Checked before anything is changed, so an injected fault leaves the mesh as it was.
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::CopyBasics);
    copyBasicsInto(*this, from);
}

// Replaces the named channels and leaves the rest alone. A null source or the mesh itself changes
// nothing.
void Mesh::DeepCopy(Mesh* amesh, ChannelMask channels) {
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::DeepCopy);
    if (!amesh || amesh == this) return;
    if (channels & (GEOM_CHANNEL)) {
        replaceWithCopy(verts, numVerts, amesh->verts, amesh->numVerts);
        // The mesh's own selection is kept and fitted to the new vertex count; SELECT_CHANNEL
        // below may then replace it.
        vertSel.SetSize(numVerts, TRUE);
        bdgBox.Invalidate();
    }
    if (channels & TOPO_CHANNEL) {
        // Whole faces are copied, material IDs included, so the ID branch below is needed just
        // when the topology is not copied.
        replaceWithCopy(faces, numFaces, amesh->faces, amesh->numFaces);
        faceSel.SetSize(numFaces, TRUE); edgeSel.SetSize(numFaces * 3, TRUE);
    } else if ((channels & MTL_CHANNEL) && faces) {
        // Material IDs only: copy them onto matching faces.
        int n = std::min(numFaces, amesh->numFaces);
        for (int i = 0; i < n; ++i) faces[i].setMatID(amesh->faces[i].getMatID());
    }
    if (channels & TEXMAP_CHANNEL) {
        replaceWithCopy(tVerts, numTVerts, amesh->tVerts, amesh->numTVerts);
        replaceWithCopy(tvFace, numTVFaces, amesh->tvFace, amesh->numTVFaces);
    }
    if (channels & SELECT_CHANNEL) {
        vertSel = amesh->vertSel; faceSel = amesh->faceSel; edgeSel = amesh->edgeSel;
    }
    if (channels & SUBSEL_TYPE_CHANNEL) selLevel = amesh->selLevel;
}

void Mesh::FlipNormal(int i) {
    if (i < 0 || i >= numFaces) return;
    Face& f = faces[i];
    // Reverse (a, b, c) to (a, c, b): edge a-b becomes a-c (old edge c),
    // edge c-b stays as b-c (old edge b), edge b-a becomes the old edge a.
    std::swap(f.v[1], f.v[2]);
    // All three flags are read before any is written. If just the first edge is visible, 1, 0, 0
    // becomes 0, 0, 1.
    int ea = f.getEdgeVis(0), eb = f.getEdgeVis(1), ec = f.getEdgeVis(2);
    f.setEdgeVisFlags(ec, eb, ea);
    // The texture corners swap in the same way, so each vertex keeps its texture coordinate.
    if (tvFace && i < numTVFaces) std::swap(tvFace[i].t[1], tvFace[i].t[2]);
}

void Mesh::Transform(const Matrix3& tm) {
    for (int i = 0; i < numVerts; ++i) verts[i] = tm.PointTransform(verts[i]);
    // The vertices have moved, so the cached box no longer fits; the next query works it out
    // again.
    bdgBox.Invalidate();
}
