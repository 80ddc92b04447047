// Source meshes from Wavefront OBJ files. The file is checked line by line
// first (numbers that are numbers, faces of at least three corners, indices
// that exist), so that a broken file is refused with the line at fault; the
// parse itself is tinyobjloader's.
//
// What the mesh gets: every vertex; every polygon as a fan of triangles with
// the inner edges hidden; texture coordinates when any face has them (faces
// without get a texture vertex at 0); smoothing groups from "s"; material IDs
// by material: each distinct "usemtl" name, and the faces before the first
// "usemtl" as one unnamed material, gets the next ID from 0 in the order of
// first use. Normals, lines and points are not read; "mtllib" files are not
// opened.
#pragma once
#include <string>
#include <vector>

#include "mesh.h"

namespace morlex {

struct ObjMesh {
    Mesh mesh;
    std::vector<std::string> materialNames;  // by material ID; "" for the unnamed one
};

// Reads an OBJ file; throws InputError (the file, "line N" or nothing, what
// is wrong) for a missing, unreadable or broken file.
ObjMesh ReadObjFile(const std::string& path);
// The same for OBJ text; `file` names it in errors.
ObjMesh ReadObjText(const std::string& text, const std::string& file);

}  // namespace morlex
