// Containers of render items: the host's per-node container and the array a
// plug-in fills for itself.
#pragma once
#include <cstddef>
#include <vector>
#include "RenderItemHandle.h"

namespace MaxSDK {
namespace Graphics {

class IRenderItemContainer {
public:
    virtual ~IRenderItemContainer() = default;
    virtual size_t GetNumberOfRenderItems() const { return items_.size(); }
    // The item at index, or an invalid handle out of range.
    virtual RenderItemHandle GetRenderItem(size_t index) const {
        return index < items_.size() ? items_[index] : RenderItemHandle();
    }
    virtual void AddRenderItem(const RenderItemHandle& item) { if (item.IsValid()) items_.push_back(item); }
    virtual void AddRenderItems(const IRenderItemContainer& other) {
        for (size_t i = 0; i < other.GetNumberOfRenderItems(); ++i) AddRenderItem(other.GetRenderItem(i));
    }
    virtual void RemoveRenderItem(size_t index) {
        if (index < items_.size()) items_.erase(items_.begin() + (std::ptrdiff_t)index);
    }
    virtual void ClearAllRenderItems() { items_.clear(); }

protected:
    std::vector<RenderItemHandle> items_;
};

class RenderItemHandleArray : public IRenderItemContainer {};

}  // namespace Graphics
}  // namespace MaxSDK
