// Headless viewport redraws, clicks and render-item resolution.
#include "viewport_driver.h"
#include "Graphics/IDisplayManager.h"
#include "Graphics/UpdateNodeContext.h"
#include "host_core.h"
#include <algorithm>
#include <cmath>

namespace qnhost {

void ViewportDriver::SetView(ViewPreset preset, const Box3& fit, int width, int height) {
    Box3 box = fit;
    // An empty box is replaced by a cube of side 100 about the origin, so that an empty scene
    // still gets a usable view.
    if (box.IsEmpty()) box = Box3(Point3(-50, -50, -50), Point3(50, 50, 50));
    Point3 c = box.Center();
    // Half the box's diagonal is the radius of a sphere around it, which fits from any direction.
    // The floor keeps a single point from dividing by zero below.
    float radius = std::max(box.Size().Length() * 0.5f, 1e-3f);
    Matrix3 worldToView;  // the view looks along its -Z
    // The centre moves to the origin first, so the rotations below turn about it. A preset without
    // a branch below keeps this translation alone and looks straight down world Z.
    worldToView.SetTrans(-c);
    int projection = PROJ_PARALLEL;
    // Spreads the sphere's diameter over 90% of the shorter side: the default cube has radius
    // 86.6, so a 400 by 300 view gets 270 / 173.2, about 1.56 pixels a unit.
    float scale = 0.9f * std::min(width, height) / (2.0f * radius);
    if (preset == ViewPreset::Front) {
        // View X = world X, view Y = world Z, looking along world +Y.
        Matrix3 r(Point3(1, 0, 0), Point3(0, 0, -1), Point3(0, 1, 0), Point3(0, 0, 0));
        worldToView = worldToView * r;
    } else if (preset == ViewPreset::Perspective) {
        // From the front-right-above, looking at the centre.
        Matrix3 r;
        r.RotateZ(-0.7853982f);
        r.RotateX(-1.0471976f);
        worldToView = worldToView * r;
        // Stands back three radii along the view axis, so the distance grows with the box and the
        // fixed scale below suits any size.
        worldToView.Translate(Point3(0, 0, -3.0f * radius));
        projection = PROJ_PERSPECTIVE;
        scale = 0.7853982f;
    }
    View().SetAffineTM(worldToView);
    View().getGW()->HostSetView(worldToView, projection, scale, width, height);
}

// Prepares the object first and then collects the node's items. The second call is made whatever
// the first answered, and both answers are recorded. A node without an object gives back an entry
// with only the node set.
ViewportDriver::NodeItems ViewportDriver::UpdateNode(INode* node, TimeValue t, unsigned long required) {
    NodeItems out;
    out.node = node;
    Object* obj = node ? node->GetObjectRef() : nullptr;
    if (!obj) return out;
    MaxSDK::Graphics::UpdateDisplayContext ctx(t, required);
    MaxSDK::Graphics::UpdateNodeContext nodeCtx(node);
    out.prepared = obj->PrepareDisplay(ctx);
    out.updated = obj->UpdatePerNodeItems(ctx, nodeCtx, out.items);
    return out;
}

std::vector<ViewportDriver::NodeItems> ViewportDriver::Redraw(TimeValue t, unsigned long required) {
    std::vector<NodeItems> result;
    ViewExp& vpt = View();
    // Cleared before drawing, so the records left afterwards come from this redraw alone.
    vpt.getGW()->HostClearRecords();
    const bool retained = MaxSDK::Graphics::IsRetainedModeEnabled();
    const std::vector<INode*> nodes = HostCore::Get().SceneNodes();
    for (INode* node : nodes) {
        Object* obj = node->GetObjectRef();
        if (!obj) continue;
        if (retained) {
            // Only retained mode adds entries; in legacy mode the objects draw through Display and
            // the result stays empty. An object that asks for legacy display as well goes both
            // ways.
            result.push_back(UpdateNode(node, t, required));
            if (obj->GetObjectDisplayRequirement() & MaxSDK::Graphics::ObjectDisplayRequireLegacyDisplayMode)
                obj->Display(t, node, &vpt, 0);
        } else {
            obj->Display(t, node, &vpt, 0);
        }
    }
    return result;
}

int ViewportDriver::HitTest(INode* node, TimeValue t, IPoint2 point, int type, int crossing, int flags) {
    Object* obj = node ? node->GetObjectRef() : nullptr;
    if (!obj) return 0;
    // The point is given twice, so a hit type that reads two corners gets a rectangle of no size
    // at that point.
    IPoint2 pts[2] = {point, point};
    return obj->HitTest(t, node, type, crossing, flags, pts, &View());
}

std::vector<ResolvedRenderItem> ViewportDriver::Resolve(const MaxSDK::Graphics::IRenderItemContainer& items,
                                                        const Matrix3& objectTM) {
    std::vector<ResolvedRenderItem> out;
    for (size_t i = 0; i < items.GetNumberOfRenderItems(); ++i) {
        auto d = items.GetRenderItem(i).HostData();
        // Items without data, geometry or a face list are left out, so an index into the result
        // need not match the index in the container.
        if (!d || !d->geometry || !d->faces) continue;
        ResolvedRenderItem r;
        r.group = (MaxSDK::Graphics::RenderItemVisibilityGroup)d->visibilityGroup;
        r.decorator = d->decorated != nullptr;
        r.transparentHint = d->transparentHint;
        r.hasCustomMaterial = d->customMaterial != nullptr;
        // A custom material replaces the item's own, and the colour is taken after that choice so
        // that the two agree.
        r.material = d->customMaterial ? *d->customMaterial : d->material;
        r.colour = r.material.diffuse;
        const qnhost::DisplayGeometry& g = *d->geometry;
        r.triangles.reserve(d->faces->size() * 3);
        // Face f owns three entries of faceVerts from 3f on, so face 4 reads entries 12, 13 and
        // 14. The corners are written out for each face, shared vertices repeated, and moved by
        // objectTM.
        for (int f : *d->faces)
            for (int k = 0; k < 3; ++k) r.triangles.push_back(g.verts[(size_t)g.faceVerts[(size_t)f * 3 + k]] * objectTM);
        out.push_back(std::move(r));
    }
    return out;
}

// Sets the projection type alone; the other fields keep what View gives them on construction.
View MakeRenderView(int projType) {
    View v;
    v.projType = projType;
    return v;
}

}  // namespace qnhost
