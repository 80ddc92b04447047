// Writes a mesh as a Wavefront OBJ file: vertices, texture vertices when the
// mesh has map channel 1, and the faces grouped by material ID (ascending,
// mesh order within a group), each group opened by "usemtl" with the
// material's name. Numbers are written in their shortest exact form, so a
// mesh read back gives the same floats.
#pragma once
#include <string>
#include <vector>

#include "mesh.h"

namespace morlex {

// The name of material ID `id` in the output: names[id] when given and not
// empty, else "material_<id>".
std::string ObjMaterialName(const std::vector<std::string>& names, int id);

// Writes the OBJ text to `path`; mtlFile, when not empty, is named by an
// "mtllib" line. False (with the reason in *error) when the file cannot be
// written.
bool WriteObj(const std::string& path, const Mesh& mesh, const std::vector<std::string>& materialNames,
              const std::string& mtlFile, std::string* error);

}  // namespace morlex
