// The accessors of the block "params". The node-list accessor keeps the row
// table and every per-row table in step with "NodeList"; the proxy copy-back,
// size locking, path and material switches come with the rollups' edits.
#include "object/param_accessors.h"

#include "object/params_block.h"
#include "object/quarnel_molding_object.h"

namespace {

QuarnelMoldingObject* AsMoldingObject(ReferenceMaker* owner) { return dynamic_cast<QuarnelMoldingObject*>(owner); }

}  // namespace

void MeshPBAccessor::Set(PB2Value&, ReferenceMaker*, ParamID, int, TimeValue) {}

void NodeListPBAccessor::Set(PB2Value&, ReferenceMaker*, ParamID, int, TimeValue) {}

void NodeListPBAccessor::TabChanged(tab_changes changeCode, Tab<PB2Value>*, ReferenceMaker* owner, ParamID id,
                                    int tabIndex, int count) {
    QuarnelMoldingObject* obj = AsMoldingObject(owner);
    if (!obj || id != pb_NodeList || !obj->ParamBlock) return;
    IParamBlock2* pb = obj->ParamBlock;
    switch (changeCode) {
        case tab_append:
        case tab_setcount:
            obj->SyncRowsWithNodeList();
            obj->ResizeItemTabs(0);
            break;
        case tab_delete:
            if (tabIndex < 0 || count <= 0) break;
            ForEachRowTable([&](ParamID tab) {
                if (pb->Count(tab) > tabIndex) pb->Delete(tab, tabIndex, count);
            });
            for (int k = 0; k < count && tabIndex < obj->RowTable.Count(); ++k) {
                obj->RowTable[tabIndex].Release();
                obj->RowTable.Delete(tabIndex, 1);
            }
            if (obj->SelectedRow >= obj->RowTable.Count()) obj->SelectedRow = obj->RowTable.Count() - 1;
            obj->RowsDirty = 1;
            break;
        default:
            break;
    }
}

void NodePathPBAccessor::Set(PB2Value&, ReferenceMaker*, ParamID, int, TimeValue) {}

void AdvancedParamsPBAccessor::Set(PB2Value&, ReferenceMaker*, ParamID, int, TimeValue) {}

MeshPBAccessor* GetMeshPBAccessor() {
    static MeshPBAccessor a;
    return &a;
}
NodeListPBAccessor* GetNodeListPBAccessor() {
    static NodeListPBAccessor a;
    return &a;
}
NodePathPBAccessor* GetNodePathPBAccessor() {
    static NodePathPBAccessor a;
    return &a;
}
AdvancedParamsPBAccessor* GetAdvancedParamsPBAccessor() {
    static AdvancedParamsPBAccessor a;
    return &a;
}
