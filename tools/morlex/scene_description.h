// The scene description that the command-line driver reads: a JSON file with
// the path, the source meshes and the rows of one molding object. The format
// is documented in the README (section "Scene files").
//
// Reading checks the file's own structure (keys, types, knots, sources, the
// sources the rows name) and reads the source meshes; the parameter names and
// values are checked against the object's parameter block when the scene is
// built (scene_builder.h). Every refusal is an InputError naming the file and
// the JSON pointer (or line) at fault.
#pragma once
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "mesh.h"
#include "point3.h"

namespace morlex {

// How a knot shapes the curve around it; the spline's own knot types.
enum class KnotKind { Smooth, Corner, Bezier, BezierCorner };

struct KnotDescription {
    Point3 position, in, out;  // in and out are absolute handle points
    KnotKind kind = KnotKind::Corner;
    bool line = false;         // the segment that leaves the knot is straight
};

struct SplineDescription {
    bool closed = false;
    std::vector<KnotDescription> knots;
};

struct SourceDescription {
    std::string name;
    std::string place;  // JSON pointer of the source's entry
    Mesh mesh;
    std::vector<std::string> materialNames;  // by material ID, when the source names them
};

// One parameter by its script name, with its value and where it was given.
struct ParameterSetting {
    std::string name;
    nlohmann::ordered_json value;
    std::string place;
};

struct RowDescription {
    int source = -1;  // index into SceneDescription::sources
    std::string place;
    std::vector<ParameterSetting> params;
};

struct SceneDescription {
    std::string file;          // the file, as named in errors
    bool hasPath = false;
    std::vector<SplineDescription> splines;
    std::vector<SourceDescription> sources;
    std::vector<ParameterSetting> params;  // the object's own (not per-row) parameters
    std::vector<RowDescription> rows;
};

// Reads a scene file; relative OBJ paths are taken from the scene file's folder.
SceneDescription ReadSceneFile(const std::string& path);
// Reads scene text; `file` names it in errors, `baseDir` resolves OBJ paths.
SceneDescription ReadSceneText(const std::string& text, const std::string& file, const std::string& baseDir);

}  // namespace morlex
