// What the host hands to a plug-in's display preparation: the time and the
// components the viewports need.
#pragma once
#include "../maxtypes.h"

namespace MaxSDK {
namespace Graphics {

// Required components of a display update.
enum MeshElementType {
    MeshElementTypeSolidMesh = 1 << 0,
    MeshElementTypeEdge = 1 << 1,
    MeshElementTypeDiagonal = 1 << 2,
    MeshElementTypeVertexTicks = 1 << 3,
};

class UpdateDisplayContext {
public:
    UpdateDisplayContext() = default;
    UpdateDisplayContext(TimeValue t, unsigned long required) : time_(t), required_(required) {}
    TimeValue GetDisplayTime() const { return time_; }
    unsigned long GetRequiredComponents() const { return required_; }
    // Host side.
    void HostSet(TimeValue t, unsigned long required) { time_ = t; required_ = required; }

private:
    TimeValue time_ = 0;
    unsigned long required_ = MeshElementTypeSolidMesh;
};

}  // namespace Graphics
}  // namespace MaxSDK
