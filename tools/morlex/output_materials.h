// The materials of the output: for each material ID of the mesh, the name
// and diffuse colour of the node's material that a face of that ID shows
// (the sub-material of a multi-material, slot ID modulo the slot count, as
// the renderer picks it), or a name and colour of our own for IDs that no
// material covers. They name the OBJ's material groups, fill its MTL file
// and colour the picture.
#pragma once
#include <string>
#include <vector>

#include "color.h"
#include "inode.h"
#include "mesh.h"

namespace morlex {

struct OutputMaterial {
    std::string name;  // unique per distinct material, usable in OBJ and MTL
    Color diffuse;
};

// One entry per material ID from 0 to the highest ID the mesh uses.
std::vector<OutputMaterial> OutputMaterials(INode* node, const Mesh& mesh);

// The MTL text of the materials (each distinct name once, in ID order).
std::string MtlText(const std::vector<OutputMaterial>& materials);

}  // namespace morlex
