// Whole-scene files: every scene node (name, handle, transforms, wire
// colour, display state, parent) with its object and material, and
// everything they reference (parameter blocks, sub-materials, nodes named
// by blocks), each maker with its class, its references and its own chunks
// (the maker's Save/Load, or the host's own codec for its built-in classes:
// triangle-mesh and polygon-mesh objects, spline shapes, standard and Multi/Sub-Object
// materials).
//
// Loading creates every maker through the class directory (the host's own
// classes and those of loaded modules; Create(TRUE)), reads its chunks,
// patches the saved references (ILoad backpatches and post-load callbacks,
// then the saved reference slots) and adds the nodes to the scene. Nodes get
// new handles; the result maps each saved handle to its new node.
//
// A damaged file (cut short, a chunk longer than its parent, a bad length, a
// reference to an entry that does not exist, an unknown class, a node whose
// object is no object) is refused with an error that says why: nothing is
// added to the scene and everything made for it is freed.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>
#include "inode.h"

namespace qnhost {

struct SceneLoadResult {
    bool ok = false;
    std::string error;
    std::vector<INode*> nodes;                  // the loaded nodes, in saved order
    std::map<ULONG, INode*> nodeBySavedHandle;  // saved handle -> new node
};

// Saves every node of the scene. False (with the reason) when a maker's
// Save reports a failure or the file cannot be written.
bool SaveScene(const wchar_t* path, std::string* error = nullptr);
bool SaveSceneToBytes(std::vector<uint8_t>& bytes, std::string* error = nullptr);

// Loads a scene file into the current scene (beside what is there), with no
// notifications.
SceneLoadResult LoadScene(const wchar_t* path);
SceneLoadResult LoadSceneFromBytes(const std::vector<uint8_t>& bytes);

// What the user's File commands do, with the host's notifications:
// opening broadcasts NOTIFY_FILE_PRE_OPEN, empties the scene, loads, then
// NOTIFY_FILE_POST_OPEN (NOTIFY_FILE_OPEN_FAILED instead when the file is
// refused: the scene is then empty); merging broadcasts
// NOTIFY_FILE_PRE_MERGE, loads beside the scene, then NOTIFY_FILE_POST_MERGE
// (also after a refusal, which leaves the scene as it was); saving is
// bracketed by NOTIFY_FILE_PRE_SAVE and NOTIFY_FILE_POST_SAVE.
SceneLoadResult OpenScene(const wchar_t* path);
SceneLoadResult MergeScene(const wchar_t* path);
bool SaveSceneFile(const wchar_t* path, std::string* error = nullptr);

}  // namespace qnhost
