/*
 * Answers membership and dependency questions about a node and brackets a pick's changes in the
 * host's global hold. Each BeginPickHold must be closed by one Accept or Cancel.
 */
#include "ui/pick_candidates.h"

#include "hold.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"
#include "resources/resource.h"

bool IsListedSource(QuarnelMoldingObject* obj, INode* node) {
    IParamBlock2* pb = obj ? obj->ParamBlock : nullptr;
    if (!pb || !node) return false;
    const int n = pb->Count(pb_NodeList);
    for (int i = 0; i < n; ++i) {
        INode* entry = nullptr;
        Interval iv = FOREVER;
        // An entry that cannot be read is skipped, and the search goes on.
        if (pb->GetValue(pb_NodeList, 0, entry, iv, i) && entry == node) return true;
    }
    return false;
}

bool DependsOnObject(QuarnelMoldingObject* obj, INode* node) {
    if (!obj || !node) return false;
    // A flag left from an earlier test would read as a dependency, so it is cleared before the
    // notification marks the nodes it reaches.
    node->ClearAFlag(A_DEPENDENCY_TEST);
    obj->NotifyDependents(FOREVER, 0, REFMSG_TEST_DEPENDENCY, NOTIFY_ALL, TRUE);
    return node->TestAFlag(A_DEPENDENCY_TEST) != FALSE;
}

void BeginPickHold() { theHold.Begin(); }
void AcceptPickHold() { theHold.Accept(GetString(IDS_16)); }
void CancelPickHold() { theHold.Cancel(); }
