// The stand-in host's viewports, driven headlessly: a redraw of the scene as
// the host's retained-mode or legacy viewports make it, clicks into the
// active viewport, and the render items each node handed over, resolved to
// world-space triangles with the colour they are shaded in, for tests and
// for pictures of the scene.
#pragma once
#include <vector>
#include "Graphics/IRenderItemContainer.h"
#include "Graphics/UpdateDisplayContext.h"
#include "host_core.h"

namespace qnhost {

// One render item as the viewport would draw it.
struct ResolvedRenderItem {
    std::vector<Point3> triangles;  // world space, three points per face
    AColor colour;                  // the custom material's diffuse when set, else the item's
    MaxSDK::Graphics::RenderItemVisibilityGroup group = MaxSDK::Graphics::RenderItemVisible_Unknown;
    bool decorator = false;         // wraps another item (a highlight, for example)
    bool transparentHint = false;
    bool hasCustomMaterial = false;
    qnhost::MaterialData material;  // the material it is shaded with
};

// The preset views of the active viewport.
enum class ViewPreset { Top, Front, Perspective };

class ViewportDriver {
public:
    // What a retained-mode update of one node produced.
    struct NodeItems {
        INode* node = nullptr;
        bool prepared = false;  // PrepareDisplay answered true
        bool updated = false;   // UpdatePerNodeItems answered true
        MaxSDK::Graphics::IRenderItemContainer items;
    };

    ViewExp& View() { return HostCore::Get().GetActiveViewExp(); }

    // Points the active viewport at box (world space) with a preset view,
    // fitting it into a window of the given size.
    void SetView(ViewPreset preset, const Box3& fit, int width, int height);

    // Redraws every scene node at t as the host does: in retained mode each
    // object gets PrepareDisplay, then UpdatePerNodeItems with an empty
    // container per node, and Display when it asks for the legacy display
    // too; in legacy mode only Display. Answers the nodes' items (retained
    // mode only). The graphics window's records are cleared first.
    std::vector<NodeItems> Redraw(TimeValue t, unsigned long requiredComponents =
                                                  MaxSDK::Graphics::MeshElementTypeSolidMesh);
    // The retained-mode update of one node, without Display.
    NodeItems UpdateNode(INode* node, TimeValue t, unsigned long requiredComponents =
                                                       MaxSDK::Graphics::MeshElementTypeSolidMesh);

    // A click (or a box) into the active viewport on one node: the node's
    // object's HitTest with that hit type; answers its result.
    int HitTest(INode* node, TimeValue t, IPoint2 point, int type = HITTYPE_POINT, int crossing = TRUE,
                int flags = 0);

    // The items of a container as the viewport draws them, placed by the
    // node's object transform at t.
    static std::vector<ResolvedRenderItem> Resolve(const MaxSDK::Graphics::IRenderItemContainer& items,
                                                   const Matrix3& objectTM);
};

// A render view of the given projection type (PROJ_PERSPECTIVE and
// PROJ_PARALLEL ask for full quality; a negative type is how another object
// asks for viewport-quality geometry).
View MakeRenderView(int projType);

}  // namespace qnhost
