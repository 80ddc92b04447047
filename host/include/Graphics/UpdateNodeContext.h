// The node a per-node display update is for.
#pragma once

class INode;

namespace MaxSDK {
namespace Graphics {

class RenderNodeHandle {
public:
    INode* GetMaxNode() const { return node_; }
    void HostSetNode(INode* n) { node_ = n; }

private:
    INode* node_ = nullptr;
};

class UpdateNodeContext {
public:
    UpdateNodeContext() = default;
    explicit UpdateNodeContext(INode* node) { node_.HostSetNode(node); }
    RenderNodeHandle& GetRenderNode() { return node_; }
    const RenderNodeHandle& GetRenderNode() const { return node_; }

private:
    RenderNodeHandle node_;
};

}  // namespace Graphics
}  // namespace MaxSDK
