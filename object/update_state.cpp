// The batch-update switch: suspending drops pending row dirtiness, resuming
// marks every row for a rebuild.
#include "object/quarnel_molding_object.h"

void QuarnelMoldingObject::SetUpdateState(bool on, bool keepRows) {
    const BYTE v = on ? 1 : 0;
    Suspended = on ? 0 : 1;
    UpdateRequested = v;
    RowsDirty = v;
    if (!keepRows) {
        for (int i = 0; i < RowTable.Count(); ++i) {
            RowTable[i].Dirty = v;
            RowTable[i].SourceChanged = v;
        }
    }
    AcceptsEdits = v;
    UIDirty = v;
    FullRebuildRequested = v;
}
