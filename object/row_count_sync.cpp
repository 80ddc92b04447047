// Keeping the row table in step with "NodeList": new rows are appended as
// default rows. Collecting their sources and rebuilding the combined
// material follow with the source collection.
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"

void QuarnelMoldingObject::SyncRowCount(int n) {
    if (n < 0) return;
    if (RowTable.Count() == n + 1) {
        RowTable[n].Release();
        RowTable.Delete(n, 1);
        if (SelectedRow >= RowTable.Count()) SelectedRow = RowTable.Count() - 1;
        RowsDirty = 1;
        return;
    }
    while (RowTable.Count() < n) RowTable.Append(QN_ObjROW());
    RowsDirty = 1;
}

void QuarnelMoldingObject::SyncRowsWithNodeList() {
    if (!ParamBlock) return;
    const int n = ParamBlock->Count(pb_NodeList);
    if (n > RowTable.Count()) SyncRowCount(n);
}
