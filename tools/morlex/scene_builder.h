// Puts a scene description into the host's scene: a spline shape node for
// the path, a mesh node per row for its source, and the molding object,
// created through its class descriptor as the create panel does, with its
// parameters set through the parameter block by their script names.
//
// Parameter values are checked against the block: an unknown name, a value
// of the wrong type or outside the parameter's range, or a per-row parameter
// given for the whole object (or the other way round) is an InputError that
// names the scene file and the JSON pointer of the value.
#pragma once
#include <vector>

#include "inode.h"
#include "plugapi.h"
#include "session.h"
#include "tools/morlex/scene_description.h"

namespace morlex {

struct BuiltScene {
    INode* object = nullptr;          // the molding object's node
    INode* path = nullptr;            // null when the description has no path
    std::vector<INode*> rowNodes;     // the source node of each row, in row order
};

BuiltScene BuildScene(const SceneDescription& scene, ClassDesc* moldingClass, qnhost::Session& session);

}  // namespace morlex
