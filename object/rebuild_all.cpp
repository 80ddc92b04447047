// Rebuild everything: every row is marked dirty and to be collected again.
// The build itself runs with the build pipeline; until then the flags wait
// for it.
#include "object/quarnel_molding_object.h"

void QuarnelMoldingObject::RebuildAll() {
    FullRebuildRequested = 1;
    RowsDirty = 1;
    for (int i = 0; i < RowTable.Count(); ++i) {
        RowTable[i].Dirty = 1;
        RowTable[i].SourceChanged = 1;
    }
}
