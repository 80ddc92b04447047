// What a mesh needs to make its render items: which elements to make (solid
// faces, edges...) and the streams the materials need.
#pragma once
#include <vector>
#include "MaterialRequiredStreams.h"
#include "UpdateDisplayContext.h"

class INode;

namespace MaxSDK {
namespace Graphics {

class GenerateMeshRenderItemsContext {
public:
    // Starts from the display update: its required components, no streams.
    void GenerateDefaultContext(const UpdateDisplayContext& displayContext) {
        required_ = displayContext.GetRequiredComponents();
        descriptions_.clear();
        streams_.Clear();
    }
    // Adds one element description per required component bit.
    void AddDefaultMeshElementDescriptions(unsigned long requiredComponents) {
        for (int bit = 0; bit < 4; ++bit)
            if (requiredComponents & (1ul << bit)) descriptions_.push_back(1 << bit);
    }
    // Drops the descriptions the node does not show (edges of an unselected
    // node: the stand-in's nodes show solid faces only).
    void RemoveInvisibleMeshElementDescriptions(INode*) {
        std::vector<int> kept;
        for (int d : descriptions_)
            if (d == MeshElementTypeSolidMesh) kept.push_back(d);
        descriptions_ = kept;
    }
    void AddRequiredStreams(const MaterialRequiredStreams& streams) {
        for (size_t i = 0; i < streams.GetNumberOfStreams(); ++i) streams_.AddStream(streams.GetStream(i));
    }
    unsigned long GetRequiredComponents() const { return required_; }
    const std::vector<int>& GetMeshElementDescriptions() const { return descriptions_; }
    const MaterialRequiredStreams& GetRequiredStreams() const { return streams_; }

private:
    unsigned long required_ = MeshElementTypeSolidMesh;
    std::vector<int> descriptions_;
    MaterialRequiredStreams streams_;
};

}  // namespace Graphics
}  // namespace MaxSDK
