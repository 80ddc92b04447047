// Render items of the retained-mode viewport: the handles a plug-in hands the
// host, and the data behind them that the host (and its application face)
// reads. A handle shares its data; copies of a handle name the same item.
#pragma once
#include <memory>
#include <vector>
#include "../acolor.h"
#include "../matrix3.h"
#include "../maxtypes.h"

class INode;

namespace qnhost {

// The triangles a mesh handed to the viewport when it prepared its display:
// a snapshot, so items stay valid whatever later happens to the mesh.
struct DisplayGeometry {
    std::vector<Point3> verts;
    std::vector<int> faceVerts;   // three vertex indices per face
    std::vector<MtlID> mtlIDs;    // per face
    int NumFaces() const { return (int)mtlIDs.size(); }
};

// The colours and settings of a viewport material.
struct MaterialData {
    AColor ambient{0.5f, 0.5f, 0.5f, 1.0f};
    AColor diffuse{0.5f, 0.5f, 0.5f, 1.0f};
    AColor specular{0.9f, 0.9f, 0.9f, 1.0f};
    float specularLevel = 0.0f;
    float opacity = 1.0f;
    bool twoSided = true;
};

struct RenderItemData {
    // What the item draws: faces of a geometry snapshot.
    std::shared_ptr<const DisplayGeometry> geometry;
    std::shared_ptr<const std::vector<int>> faces;  // face indices into geometry
    MtlID mtlID = 0;
    // The material the host shades the item with (from the node's material
    // for the item's material ID), and the plug-in's custom one, if any.
    MaterialData material;
    std::shared_ptr<const MaterialData> customMaterial;
    int visibilityGroup = 3;
    bool transparentHint = false;
    // A decorator's wrapped item.
    std::shared_ptr<const RenderItemData> decorated;
};

}  // namespace qnhost

namespace MaxSDK {
namespace Graphics {

enum RenderItemVisibilityGroup {
    RenderItemVisible_Unknown = 0,
    RenderItemVisible_Shaded = 1,
    RenderItemVisible_Wireframe = 2,
    RenderItemVisible_Gizmo = 3,
};

class BaseMaterialHandle {
public:
    virtual ~BaseMaterialHandle() = default;
    bool IsValid() const { return data_ != nullptr; }
    void Release() { data_.reset(); }
    // Host side.
    std::shared_ptr<qnhost::MaterialData> HostData() const { return data_; }

protected:
    std::shared_ptr<qnhost::MaterialData> data_;
};

class RenderItemHandle {
public:
    virtual ~RenderItemHandle() = default;
    bool IsValid() const { return data_ != nullptr; }
    void Release() { data_.reset(); }
    void SetVisibilityGroup(RenderItemVisibilityGroup group) { if (data_) data_->visibilityGroup = (int)group; }
    RenderItemVisibilityGroup GetVisibilityGroup() const {
        return data_ ? (RenderItemVisibilityGroup)data_->visibilityGroup : RenderItemVisible_Unknown;
    }
    // Host side.
    explicit RenderItemHandle(std::shared_ptr<qnhost::RenderItemData> d = nullptr) : data_(std::move(d)) {}
    std::shared_ptr<qnhost::RenderItemData> HostData() const { return data_; }

protected:
    std::shared_ptr<qnhost::RenderItemData> data_;
};

}  // namespace Graphics
}  // namespace MaxSDK
