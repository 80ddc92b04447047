/*
 * Evaluates a node once behind a pointer check and a catch-all, giving callers a plain yes or no.
 */
#include "object/node_validity.h"

#include "inode.h"
#include "object/invalid_ptr.h"

bool inode_is_valid(INode* node) {
    if (IsInvalidPtr(node)) return false;
    try {
        const ObjectState& os = node->EvalWorldState(0, TRUE);
        return os.obj != nullptr;
    } catch (...) {
        return false;
    }
}
