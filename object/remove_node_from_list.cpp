// Removing a deleted scene node from "NodeList" as one undo record; the
// node-list accessor then removes its row.
#include "maxapi.h"
#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "plugin/quarnel_morlex.h"

void QuarnelMoldingObject::RemoveNodeFromList(INode* node) {
    if (!ParamBlock || !inode_is_valid(node)) return;
    const int n = ParamBlock->Count(pb_NodeList);
    int index = -1;
    for (int i = 0; i < n && index < 0; ++i)
        if (ParamBlock->GetINode(pb_NodeList, 0, i) == node) index = i;
    if (index < 0) return;
    // Only a hold opened here is accepted here. While the host deletes nodes
    // the deletion handler holds suppression on and keeps its own hold open
    // for every removal of the deletion; accepting that hold here would leave
    // the later removals of the same deletion outside any hold of the
    // object's.
    const int depth = HoldDepth;
    HoldBegin(false);
    ParamBlock->Delete(pb_NodeList, index, 1);
    if (HoldDepth > depth) HoldAccept(GetString(17));
    NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
    GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime(), REDRAW_NORMAL);
}
