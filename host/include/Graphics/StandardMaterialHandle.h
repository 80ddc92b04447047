// A viewport material with standard colours. The handle is invalid until
// Initialize; its settings are readable by the host.
#pragma once
#include "MaterialRequiredStreams.h"
#include "RenderItemHandle.h"

namespace MaxSDK {
namespace Graphics {

// Keeps its settings in one shared MaterialData block, which Initialize allocates and the setters
// and getters then work on. Before Initialize, or after Release, setters do nothing and getters
// answer fallback values. Copies of a handle share the block, so a change through one shows in the
// others. A decorator copies the block in SetCustomMaterial, so settings must be made before that
// call to reach it.
class StandardMaterialHandle : public BaseMaterialHandle {
public:
    // A second call starts a fresh block with default settings; handles copied earlier keep the
    // old one.
    bool Initialize() {
        data_ = std::make_shared<qnhost::MaterialData>();
        return true;
    }
    void SetTwoSided(bool on) { if (data_) data_->twoSided = on; }
    bool GetTwoSided() const { return data_ && data_->twoSided; }
    void SetAmbient(const AColor& c, bool = false) { if (data_) data_->ambient = c; }
    void SetDiffuse(const AColor& c, bool = false) { if (data_) data_->diffuse = c; }
    void SetSpecular(const AColor& c, bool = false) { if (data_) data_->specular = c; }
    void SetSpecularLevel(float v) { if (data_) data_->specularLevel = v; }
    void SetOpacity(float v) { if (data_) data_->opacity = v; }
    AColor GetAmbient() const { return data_ ? data_->ambient : AColor(); }
    AColor GetDiffuse() const { return data_ ? data_->diffuse : AColor(); }
    AColor GetSpecular() const { return data_ ? data_->specular : AColor(); }
    float GetSpecularLevel() const { return data_ ? data_->specularLevel : 0.0f; }
    float GetOpacity() const { return data_ ? data_->opacity : 1.0f; }
    // Positions and normals.
    const MaterialRequiredStreams& GetRequiredStreams() const {
        // Built on the first call and shared by all handles, so the answer does not depend on
        // Initialize.
        static const MaterialRequiredStreams streams = [] {
            MaterialRequiredStreams s;
            s.AddStream(MeshChannelPosition);
            s.AddStream(MeshChannelVertexNormal);
            return s;
        }();
        return streams;
    }
};

}  // namespace Graphics
}  // namespace MaxSDK
