// The row build report: each row's last build status, read by row index.
#include "object/quarnel_molding_object.h"

QN_RowBuildStatus QuarnelMoldingObject::GetRowBuildStatus(int row) const {
    if (row < 0 || row >= RowTable.Count()) return QN_RowBuildStatus();
    return RowTable[row].BuildStatus;
}
