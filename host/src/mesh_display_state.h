// The display data a Mesh keeps for the retained-mode viewport: a snapshot of
// its triangles grouped by material ID, rebuilt when the mesh changed.
#pragma once
#include <memory>
#include <vector>
#include "Graphics/IMeshDisplay2.h"
#include "mesh.h"

namespace qnhost {

class MeshDisplayState : public MaxSDK::Graphics::IMeshDisplay2 {
public:
    explicit MeshDisplayState(Mesh* owner) : owner_(owner) {}
    void SetOwner(Mesh* m) { owner_ = m; }
    void Invalidate() { stale_ = true; }

    bool PrepareDisplay(const MaxSDK::Graphics::GenerateMeshRenderItemsContext& context) override;
    bool GetRenderItems(const MaxSDK::Graphics::GenerateMeshRenderItemsContext& context,
                        MaxSDK::Graphics::UpdateNodeContext& nodeContext,
                        MaxSDK::Graphics::IRenderItemContainer& target) override;

private:
    bool upToDate() const;
    void rebuild();

    Mesh* owner_;
    bool stale_ = true;
    const void* keyVerts_ = nullptr;
    const void* keyFaces_ = nullptr;
    int keyNumVerts_ = -1, keyNumFaces_ = -1;
    std::shared_ptr<DisplayGeometry> geometry_;  // handed to items as const
    std::vector<std::pair<MtlID, std::shared_ptr<const std::vector<int>>>> groups_;
};

}  // namespace qnhost
