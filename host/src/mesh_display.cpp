// Mesh drawing in the viewports: legacy render and select through the
// graphics window, and the retained-mode display interface.
#include "gfx.h"
#include "imtl.h"
#include "inode.h"
#include "mesh.h"
#include "mesh_display_state.h"
#include <vector>

namespace {
bool faceUsable(const Mesh& m, int f) {
    const Face& face = m.faces[f];
    if (face.Hidden()) return false;
    // Vertex indices are unsigned, so one upper bound check covers every bad value.
    for (int k = 0; k < 3; ++k)
        if (face.v[k] >= (DWORD)m.numVerts) return false;
    return true;
}
}  // namespace

void Mesh::render(GraphicsWindow* gw, Material*, RECT* rp, int, int numMat, InterfaceServer*) {
    if (!gw) return;
    gw->RecordMeshRender(this, numMat, rp != nullptr);
    // Outside pick mode the call is only recorded; no triangle is visited.
    if (!(gw->getRndLimits() & GW_PICK)) return;
    Matrix3 tm = gw->getTransform();
    for (int f = 0; f < numFaces; ++f) {
        if (!faceUsable(*this, f)) continue;
        const Face& face = faces[f];
        // One accepted triangle is enough, so the walk stops there.
        if (gw->PickTriangle(verts[face.v[0]] * tm, verts[face.v[1]] * tm, verts[face.v[2]] * tm)) return;
    }
}

BOOL Mesh::select(GraphicsWindow* gw, Material*, HitRegion* hr, int abortOnHit, int) {
    if (!gw || !hr) return FALSE;
    Matrix3 tm = gw->getTransform();
    BOOL hit = FALSE;
    for (int f = 0; f < numFaces; ++f) {
        if (!faceUsable(*this, f)) continue;
        const Face& face = faces[f];
        float depth = 0.0f;
        if (gw->TriangleInRegion(*hr, verts[face.v[0]] * tm, verts[face.v[1]] * tm, verts[face.v[2]] * tm, &depth)) {
            hit = TRUE;
            gw->setHitCode(TRUE);
            // Without abortOnHit the walk goes on, so the hit code is set for each triangle in the
            // region.
            if (abortOnHit) break;
        }
    }
    return hit;
}

BaseInterface* Mesh::GetInterface(Interface_ID id) {
    if (id != IMesh_DISPLAY2_INTERFACE_ID) return nullptr;
    // Created on first request and owned by the mesh, so the caller must not delete the returned
    // pointer.
    if (!display_) display_ = std::make_unique<qnhost::MeshDisplayState>(this);
    return display_.get();
}

namespace qnhost {

bool MeshDisplayState::upToDate() const {
    // The keys catch reallocated arrays and changed counts, but not vertices or faces edited in
    // place; those need Invalidate to set the stale flag.
    return !stale_ && geometry_ && keyVerts_ == owner_->verts && keyFaces_ == owner_->faces &&
           keyNumVerts_ == owner_->numVerts && keyNumFaces_ == owner_->numFaces;
}

void MeshDisplayState::rebuild() {
    const Mesh& m = *owner_;
    // The last snapshot's memory is reused when no render item holds it any
    // more (the usual case between redraws): no fresh pages to fault in.
    std::shared_ptr<DisplayGeometry> g = geometry_.use_count() == 1 ? geometry_ : nullptr;
    // A snapshot still held by a render item is never written to; a new one is made and the item
    // keeps the old data.
    if (!g) g = std::make_shared<DisplayGeometry>();
    geometry_.reset();
    g->verts.assign(m.verts, m.verts + m.numVerts);
    g->faceVerts.clear();
    g->mtlIDs.clear();
    g->faceVerts.reserve((size_t)m.numFaces * 3);
    g->mtlIDs.reserve((size_t)m.numFaces);
    // One counter for each 16-bit material ID, so every list below can be reserved at its exact
    // size.
    std::vector<int> perID(0x10000, 0);
    for (int f = 0; f < m.numFaces; ++f) {
        if (!faceUsable(m, f)) continue;
        const Face& face = m.faces[f];
        g->faceVerts.insert(g->faceVerts.end(), {(int)face.v[0], (int)face.v[1], (int)face.v[2]});
        g->mtlIDs.push_back(face.getMatID());
        ++perID[face.getMatID()];
    }
    // Face indices grouped by material ID, in ascending ID order.
    std::vector<std::shared_ptr<std::vector<int>>> reusable;
    // Lists still held by an item are left out, for the same reason as the geometry.
    for (auto& grp : groups_)
        if (grp.second.use_count() == 1) reusable.push_back(std::const_pointer_cast<std::vector<int>>(grp.second));
    groups_.clear();
    std::vector<std::vector<int>*> lists(0x10000, nullptr);
    for (int id = 0; id < 0x10000; ++id) {
        if (!perID[(size_t)id]) continue;
        std::shared_ptr<std::vector<int>> list;
        if (!reusable.empty()) {
            list = std::move(reusable.back());
            reusable.pop_back();
            list->clear();
        } else {
            list = std::make_shared<std::vector<int>>();
        }
        list->reserve((size_t)perID[(size_t)id]);
        // The raw pointer stays good after the move below, as moving a shared_ptr does not move
        // the vector it owns.
        lists[(size_t)id] = list.get();
        groups_.emplace_back((MtlID)id, std::move(list));
    }
    const size_t n = g->mtlIDs.size();
    // These indices count the snapshot's faces, not the mesh's. If mesh face 1 of three is hidden,
    // mesh face 2 is stored as index 1.
    for (size_t i = 0; i < n; ++i) lists[g->mtlIDs[i]]->push_back((int)i);
    // Published only once complete. A throw after the reset above leaves geometry_ null, so
    // upToDate answers false and the next call rebuilds.
    geometry_ = std::move(g);
    keyVerts_ = m.verts;
    keyFaces_ = m.faces;
    keyNumVerts_ = m.numVerts;
    keyNumFaces_ = m.numFaces;
    stale_ = false;
}

bool MeshDisplayState::PrepareDisplay(const MaxSDK::Graphics::GenerateMeshRenderItemsContext&) {
    if (!upToDate()) rebuild();
    return true;
}

namespace {
// The colour the host shades faces of material ID id of the node with: the
// node's material (the sub-material id modulo the slot count of a
// multi-material), else the node's wire colour.
MaterialData nodeMaterialFor(INode* node, MtlID id) {
    MaterialData d;
    Color c(0.5f, 0.5f, 0.5f);
    if (node) c = Color(node->GetWireColor());
    Mtl* m = node ? node->GetMtl() : nullptr;
    if (m && m->NumSubMtls() > 0) {
        // IDs beyond the slot count wrap round: with 3 slots, ID 5 uses slot 2. An empty slot
        // falls back to the wire colour, not to the parent material.
        Mtl* sub = m->GetSubMtl(id % m->NumSubMtls());
        if (sub) m = sub;
        else m = nullptr;
    }
    if (m) {
        c = m->GetDiffuse();
        d.ambient = AColor(m->GetAmbient(), 1.0f);
        d.specular = AColor(m->GetSpecular(), 1.0f);
        d.opacity = 1.0f - m->GetXParency();
    } else {
        // With no material the wire colour, or mid grey when there is no node, serves as both
        // ambient and diffuse.
        d.ambient = AColor(c, 1.0f);
    }
    d.diffuse = AColor(c, 1.0f);
    return d;
}
}  // namespace

bool MeshDisplayState::GetRenderItems(const MaxSDK::Graphics::GenerateMeshRenderItemsContext& context,
                                      MaxSDK::Graphics::UpdateNodeContext& nodeContext,
                                      MaxSDK::Graphics::IRenderItemContainer& target) {
    if (!upToDate()) PrepareDisplay(context);
    INode* node = nodeContext.GetRenderNode().GetMaxNode();
    // Adds one item per material ID present. All items share one geometry snapshot and differ in
    // their face list, so no vertices are copied.
    for (const auto& [id, faces] : groups_) {
        auto item = std::make_shared<RenderItemData>();
        item->geometry = geometry_;
        item->faces = faces;
        item->mtlID = id;
        // Read afresh on each call and not kept in the snapshot, so a changed material or wire
        // colour shows without a rebuild.
        item->material = nodeMaterialFor(node, id);
        item->visibilityGroup = MaxSDK::Graphics::RenderItemVisible_Shaded;
        target.AddRenderItem(MaxSDK::Graphics::RenderItemHandle(std::move(item)));
    }
    return true;
}

}  // namespace qnhost
