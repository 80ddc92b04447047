// The retained-mode display interface of a Mesh (Mesh::GetInterface with
// IMesh_DISPLAY2_INTERFACE_ID): prepare the display data once per change of
// the mesh, then make the render items of a node.
#pragma once
#include "../baseinterface.h"
#include "GenerateMeshRenderItemsContext.h"
#include "IRenderItemContainer.h"
#include "UpdateNodeContext.h"

#define IMesh_DISPLAY2_INTERFACE_ID Interface_ID(0x177b2945, 0x776a1f62)

namespace MaxSDK {
namespace Graphics {

class IMeshDisplay2 : public BaseInterface {
public:
    Interface_ID GetID() override { return IMesh_DISPLAY2_INTERFACE_ID; }
    // Builds the display data from the mesh when the mesh changed since the
    // last preparation (its geometry cache was invalidated, or it was
    // resized or replaced).
    virtual bool PrepareDisplay(const GenerateMeshRenderItemsContext& context) = 0;
    // Adds the node's items: one per material ID of the faces, shaded with
    // the node's material for that ID.
    virtual bool GetRenderItems(const GenerateMeshRenderItemsContext& context, UpdateNodeContext& nodeContext,
                                IRenderItemContainer& targetRenderItemContainer) = 0;
};

}  // namespace Graphics
}  // namespace MaxSDK
