// The vertex streams a material needs (positions, normals, texture channels).
#pragma once
#include <cstddef>
#include <vector>

namespace MaxSDK {
namespace Graphics {

enum MeshChannelCategory { MeshChannelPosition = 0, MeshChannelVertexNormal = 1, MeshChannelTexcoord = 2 };

class MaterialRequiredStreams {
public:
    void AddStream(int channel) { streams_.push_back(channel); }
    size_t GetNumberOfStreams() const { return streams_.size(); }
    int GetStream(size_t i) const { return i < streams_.size() ? streams_[i] : -1; }
    void Clear() { streams_.clear(); }

private:
    std::vector<int> streams_;
};

}  // namespace Graphics
}  // namespace MaxSDK
