// Upgrade of data stored by older versions of the object. A new object
// (stored data version still -2) is stamped with the current data and model
// versions. The migrations of versions -1 to 17 are not in place yet: such
// data is left exactly as loaded, with its version, so that the migration
// can still run once it exists.
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"

void QuarnelMoldingObject::UpgradeOldVersion() {
    if (!ParamBlock) return;
    const int v = ParamBlock->GetInt(pb_DataVersion, 0, 0);
    if (v >= QN_PARAMS_BLOCK_VERSION) return;
    if (v < -1) {
        ParamBlock->SetValue(pb_ModelVersion, 0, QN_PARAMS_BLOCK_VERSION, 0);
        ParamBlock->SetValue(pb_DataVersion, 0, QN_PARAMS_BLOCK_VERSION, 0);
        ResizeItemTabs(0);
    }
}
