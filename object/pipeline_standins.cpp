// Stand-ins for the build pipeline, defined weak so that the real
// definitions replace them as they come: nothing is built, and a row's link
// target is found as the row links define it.
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"
#include "object/row_modes.h"

__attribute__((weak)) bool QuarnelMoldingObject::BuildMesh(TimeValue, int, bool) { return false; }

__attribute__((weak)) int QuarnelMoldingObject::FindLinkedRow(int row) {
    if (!ParamBlock || row < 0 || row >= RowTable.Count() || !IsLinkedRow(row)) return -1;
    INode* link = ParamBlock->GetINode(pb_DistributionGeometry, 0, row);
    if (!link) return -1;
    for (int r = RowTable.Count() - 1; r >= 0; --r)
        if (r != row && RowTable[r].Node == link && ParamBlock->GetInt(pb_Distribution, 0, r) != QN_Distribution::Strip)
            return r;
    return -1;
}
