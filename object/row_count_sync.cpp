// Keeping the row table in step with "NodeList": new rows are appended and
// collected from their sources (as far as the per-row tables already hold
// their entries), and the combined material follows.
#include "build/row_source_meshes.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"

void QuarnelMoldingObject::SyncRowCount(int n) {
    if (n < 0) return;
    if (RowTable.Count() == n + 1) {
        // One row too many: it goes with its entry of every per-row table.
        DeleteRow(n);
        return;
    }
    const int old = RowTable.Count();
    while (RowTable.Count() < n) RowTable.Append(QN_ObjROW());

    // Rows whose tables already have entries are collected now; the others
    // are collected by the caller once it has sized the tables.
    const int entries = ParamBlock ? ParamBlock->Count(pb_LockedSizes) : 0;
    const TimeValue t = GetCOREInterface() ? GetCOREInterface()->GetTime() : 0;
    Tab<int> collected;
    for (int row = old; row < entries && row < RowTable.Count(); ++row) {
        CollectSourceRow(row, t, false, false);
        collected.AppendCopy(row);
    }
    if (collected.Count() > 0) {
        BuildMultiMaterial();
        for (int i = 0; i < collected.Count(); ++i) RemapRowMaterialIDs(&RowTable, CombinedMaterialOn != 0, collected[i]);
    }
    RowsDirty = 1;
}

void QuarnelMoldingObject::SyncRowsWithNodeList() {
    if (!ParamBlock) return;
    const int n = ParamBlock->Count(pb_NodeList);
    if (n > RowTable.Count()) {
        SyncRowCount(n);
        return;
    }
    // More rows than nodes: "NodeList" lost entries while the object did not
    // follow (an undone append or a redone removal restores the list while
    // the object is suspended). The rows past the list go; the rows that stay
    // are collected again by index after the undo or redo.
    if (n < RowTable.Count()) {
        while (RowTable.Count() > n) {
            const int last = RowTable.Count() - 1;
            RowTable[last].Release();
            RowTable.Delete(last, 1);
        }
        if (SelectedRow >= n) SelectedRow = n - 1;
        RowsDirty = 1;
    }
}
