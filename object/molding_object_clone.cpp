// Cloning a molding object: a new object with a clone of the block, the
// object's own scene values, resumed and rebuilt.
#include "object/quarnel_molding_object.h"

RefTargetHandle QuarnelMoldingObject::Clone(RemapDir& remap) {
    QuarnelMoldingObject* newob = new QuarnelMoldingObject();
    if (ParamBlock) newob->ReplaceReference(0, remap.CloneRef(ParamBlock));
    BaseClone(this, newob, remap);

    newob->ShowIcon = ShowIcon;
    newob->DummySize = DummySize;
    newob->SelectedRow = SelectedRow;
    newob->AcceptsEdits = AcceptsEdits;
    newob->UpdateRequested = 1;
    newob->FullRebuildRequested = 1;
    newob->Suspended = 0;

    newob->SetUpdateState(true, false);
    newob->RebuildAll();
    return newob;
}
