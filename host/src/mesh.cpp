// Mesh storage: construction, copies, moves, resizing, bounds and the small
// per-face edits. Simplification and MeshDelta live in their own files.
#include "mesh.h"
#include "fault_hooks.h"
#include <algorithm>
#include <cstring>
#include <utility>

namespace {
template <class T>
void resizeArray(T*& arr, int oldCount, int newCount, bool keep) {
    if (newCount <= 0) { delete[] arr; arr = nullptr; return; }
    T* n = new T[(size_t)newCount]();
    if (keep && arr) std::copy(arr, arr + std::min(oldCount, newCount), n);
    delete[] arr;
    arr = n;
}
template <class T>
T* cloneArray(const T* src, int count) {
    if (!src || count <= 0) return nullptr;
    T* n = new T[(size_t)count];
    std::copy(src, src + count, n);
    return n;
}
}

namespace {
void copyBasicsInto(Mesh& to, const Mesh& from);
}

Mesh::Mesh() = default;

Mesh::Mesh(const Mesh& src) { copyBasicsInto(*this, src); vertSel = src.vertSel; faceSel = src.faceSel; edgeSel = src.edgeSel; selLevel = src.selLevel; }

Mesh::Mesh(Mesh&& src) noexcept { swap(src); }

Mesh& Mesh::operator=(const Mesh& src) {
    if (this != &src) { Mesh tmp(src); swap(tmp); }
    return *this;
}

Mesh& Mesh::operator=(Mesh&& src) noexcept {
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
    std::swap(bdgBox, o.bdgBox);
    std::swap(bdgBoxValid, o.bdgBoxValid);
}

void Mesh::Init() { FreeAll(); }

void Mesh::FreeAll() {
    delete[] verts; verts = nullptr; numVerts = 0;
    delete[] faces; faces = nullptr; numFaces = 0;
    delete[] tVerts; tVerts = nullptr; numTVerts = 0;
    delete[] tvFace; tvFace = nullptr; numTVFaces = 0;
    vertSel.SetSize(0); faceSel.SetSize(0); edgeSel.SetSize(0);
    bdgBoxValid = false;
}

BOOL Mesh::setNumVerts(int ct, BOOL keep, BOOL synchSel) {
    if (ct < 0) ct = 0;
    resizeArray(verts, numVerts, ct, keep);
    numVerts = ct;
    if (synchSel) vertSel.SetSize(ct, keep);
    bdgBoxValid = false;
    return TRUE;
}

BOOL Mesh::setNumFaces(int ct, BOOL keep, BOOL synchSel) {
    if (ct < 0) ct = 0;
    resizeArray(faces, numFaces, ct, keep);
    if (tvFace) { resizeArray(tvFace, numTVFaces, ct, keep); numTVFaces = ct; }
    numFaces = ct;
    if (synchSel) { faceSel.SetSize(ct, keep); edgeSel.SetSize(ct * 3, keep); }
    return TRUE;
}

BOOL Mesh::setNumTVerts(int ct, BOOL keep) {
    if (ct < 0) ct = 0;
    resizeArray(tVerts, numTVerts, ct, keep);
    numTVerts = ct;
    return TRUE;
}

BOOL Mesh::setNumTVFaces(int ct, BOOL keep, int oldCt) {
    if (ct < 0) ct = 0;
    (void)oldCt;
    resizeArray(tvFace, numTVFaces, ct, keep);
    numTVFaces = ct;
    return TRUE;
}

void Mesh::setMapSupport(int mp, BOOL support) {
    if (mp != 1) return;
    if (support && !tvFace) setNumTVFaces(numFaces);
    if (!support) { setNumTVFaces(0); setNumTVerts(0); }
}

void Mesh::buildBoundingBox() {
    bdgBox.Init();
    for (int i = 0; i < numVerts; ++i) bdgBox += verts[i];
    bdgBoxValid = true;
}

Box3 Mesh::getBoundingBox(Matrix3* tm) {
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::BoundingBox);
    if (tm) {
        Box3 b;
        for (int i = 0; i < numVerts; ++i) b += tm->PointTransform(verts[i]);
        return b;
    }
    if (!bdgBoxValid) buildBoundingBox();
    return bdgBox;
}

void Mesh::InvalidateGeomCache() { bdgBoxValid = false; }
void Mesh::InvalidateTopologyCache() { bdgBoxValid = false; }

namespace {
// The copy behind CopyBasics and the copy constructor (which an injected
// CopyBasics fault does not reach, so that only explicit calls fail).
void copyBasicsInto(Mesh& to, const Mesh& from) {
    if (&to == &from) return;
    to.FreeAll();
    to.numVerts = from.numVerts; to.verts = cloneArray(from.verts, from.numVerts);
    if (!to.verts) to.numVerts = 0;
    to.numFaces = from.numFaces; to.faces = cloneArray(from.faces, from.numFaces);
    if (!to.faces) to.numFaces = 0;
    to.numTVerts = from.numTVerts; to.tVerts = cloneArray(from.tVerts, from.numTVerts);
    if (!to.tVerts) to.numTVerts = 0;
    to.numTVFaces = from.numTVFaces; to.tvFace = cloneArray(from.tvFace, from.numTVFaces);
    if (!to.tvFace) to.numTVFaces = 0;
    to.vertSel.SetSize(to.numVerts); to.faceSel.SetSize(to.numFaces); to.edgeSel.SetSize(to.numFaces * 3);
    to.selLevel = MESH_OBJECT;
}
}  // namespace

void Mesh::CopyBasics(const Mesh& from) {
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::CopyBasics);
    copyBasicsInto(*this, from);
}

void Mesh::DeepCopy(Mesh* amesh, ChannelMask channels) {
    qnhost_hooks::MeshOpCheck(qnhost_hooks::MeshOp::DeepCopy);
    if (!amesh || amesh == this) return;
    if (channels & (GEOM_CHANNEL)) {
        delete[] verts; numVerts = amesh->numVerts; verts = cloneArray(amesh->verts, amesh->numVerts);
        if (!verts) numVerts = 0;
        vertSel.SetSize(numVerts, TRUE);
        bdgBoxValid = false;
    }
    if (channels & TOPO_CHANNEL) {
        delete[] faces; numFaces = amesh->numFaces; faces = cloneArray(amesh->faces, amesh->numFaces);
        if (!faces) numFaces = 0;
        faceSel.SetSize(numFaces, TRUE); edgeSel.SetSize(numFaces * 3, TRUE);
    } else if ((channels & MTL_CHANNEL) && faces) {
        // Material IDs only: copy them onto matching faces.
        int n = std::min(numFaces, amesh->numFaces);
        for (int i = 0; i < n; ++i) faces[i].setMatID(amesh->faces[i].getMatID());
    }
    if (channels & TEXMAP_CHANNEL) {
        delete[] tVerts; numTVerts = amesh->numTVerts; tVerts = cloneArray(amesh->tVerts, amesh->numTVerts);
        if (!tVerts) numTVerts = 0;
        delete[] tvFace; numTVFaces = amesh->numTVFaces; tvFace = cloneArray(amesh->tvFace, amesh->numTVFaces);
        if (!tvFace) numTVFaces = 0;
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
    int ea = f.getEdgeVis(0), eb = f.getEdgeVis(1), ec = f.getEdgeVis(2);
    f.setEdgeVisFlags(ec, eb, ea);
    if (tvFace && i < numTVFaces) std::swap(tvFace[i].t[1], tvFace[i].t[2]);
}

void Mesh::Transform(const Matrix3& tm) {
    for (int i = 0; i < numVerts; ++i) verts[i] = tm.PointTransform(verts[i]);
    bdgBoxValid = false;
}
