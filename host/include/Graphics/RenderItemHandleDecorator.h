// A decorator wraps another render item and draws its geometry with changed
// settings: a custom material, its own visibility group, a transparency hint.
#pragma once
#include "RenderItemHandle.h"

namespace MaxSDK {
namespace Graphics {

class RenderItemHandleDecorator : public RenderItemHandle {
public:
    // Wraps item (an invalid item gives an invalid decorator).
    bool Initialize(const RenderItemHandle& item) {
        auto inner = item.HostData();
        if (!inner) { data_.reset(); return false; }
        auto d = std::make_shared<qnhost::RenderItemData>(*inner);
        d->decorated = inner;
        d->customMaterial.reset();
        d->transparentHint = false;
        data_ = std::move(d);
        return true;
    }
    // The decorator keeps the material's settings as they are when set.
    void SetCustomMaterial(const BaseMaterialHandle& material) {
        if (!data_) return;
        auto m = material.HostData();
        data_->customMaterial = m ? std::make_shared<const qnhost::MaterialData>(*m) : nullptr;
    }
    void SetTransparentHint(bool on) { if (data_) data_->transparentHint = on; }
    bool GetTransparentHint() const { return data_ && data_->transparentHint; }
};

}  // namespace Graphics
}  // namespace MaxSDK
