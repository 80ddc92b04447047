// Rebuild everything: every row is marked dirty and to be collected again,
// and the object builds at once when it knows its node. A failure of any
// host call on the way ends the rebuild silently.
#include "maxapi.h"
#include "object/quarnel_molding_object.h"

namespace {

// The world-state class for which the object builds nothing.
const Class_ID kNoBuildClass(0x810, 0);

}  // namespace

void QuarnelMoldingObject::RebuildAll() {
    try {
        if (!OwnNode) {
            // A node that depends on the object writes its handle through the
            // part argument.
            ULONG handle = 0;
            NotifyDependents(FOREVER, (PartID)(uintptr_t)&handle, REFMSG_GET_NODE_HANDLE);
            if (handle != 0) {
                INode* node = GetCOREInterface()->GetINodeByHandle(handle);
                if (node) {
                    OwnNode = node;
                    LastNode = node;
                }
            }
        }
        FullRebuildRequested = 1;
        RowsDirty = 1;
        for (int i = 0; i < RowTable.Count(); ++i) {
            RowTable[i].Dirty = 1;
            RowTable[i].SourceChanged = 1;
        }
        if (!OwnNode) return;
        Object* obj = OwnNode->EvalWorldState(0, TRUE).obj;
        if (!obj) return;
        if (obj->ClassID() == kNoBuildClass) return;
        BuildMesh(GetCOREInterface()->GetTime(), -1, false);
        NotifyDependents(FOREVER, PART_GEOM, REFMSG_CHANGE);
    } catch (...) {
    }
}
