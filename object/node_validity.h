// The node validity test shared by the object, the build and the rollups.
#pragma once

class INode;

// False for an unusable pointer (IsInvalidPtr); otherwise whether the node's
// world state at time 0, hidden nodes included, carries an object. An
// exception during the evaluation gives false.
bool inode_is_valid(INode* node);
