/*
 * Finds the two slot tables of a material's first parameter block by internal name, then looks up
 * or switches off a slot by material ID. The record has to be filled first: both slot functions
 * test Usable() before calling slotWithID, which dereferences the block unchecked. Slots are
 * matched by stored ID, not by position.
 */
#include "object/multi_material_lookup.h"
#include "imtl.h"
#include <cwchar>

QN_MultiMtlLookup MakeMultiMtlLookup(Mtl* m) {
    QN_MultiMtlLookup r;
    r.Block = m ? m->GetParamBlock(0) : nullptr;
    FindMultiMaterialParamIDs(r);
    return r;
}

void FindMultiMaterialParamIDs(QN_MultiMtlLookup& record) {
    if (!record.Block) return;
    ParamBlockDesc2* desc = record.Block->GetDesc();
    if (!desc) return;
    for (int i = 0; i < desc->Count(); ++i) {
        ParamDef& def = desc->GetParamDefByIndex(i);
        // A name that never turns up leaves its ID at 0xFFFF, which Usable() rejects.
        if (!def.int_name) continue;
        if (std::wcscmp(def.int_name, L"mapEnabled") == 0) record.MapEnabledID = (std::uint16_t)def.ID;
        else if (std::wcscmp(def.int_name, L"materialIDList") == 0) record.MaterialIDListID = (std::uint16_t)def.ID;
    }
}

namespace {
// The first slot whose "materialIDList" entry is id, or -1.
int slotWithID(int id, const QN_MultiMtlLookup& record) {
    const int n = record.Block->Count(record.MaterialIDListID);
    for (int slot = 0; slot < n; ++slot) {
        int slotID = 0;
        Interval iv = FOREVER;
        // A slot whose ID cannot be read is passed over. With IDs 3, 7, 7, looking for 7 returns
        // slot 1.
        if (record.Block->GetValue(record.MaterialIDListID, 0, slotID, iv, slot) && slotID == id) return slot;
    }
    return -1;
}
}  // namespace

bool IsSubMaterialEnabled(int id, const QN_MultiMtlLookup& record) {
    if (!record.Usable()) return true;
    const int slot = slotWithID(id, record);
    if (slot < 0) return true;
    int on = 1;
    Interval iv = FOREVER;
    if (!record.Block->GetValue(record.MapEnabledID, 0, on, iv, slot)) return true;
    return on != 0;
}

void DisableSubMaterial(int id, const QN_MultiMtlLookup& record, bool enabled) {
    if (enabled || !record.Usable()) return;
    const int slot = slotWithID(id, record);
    if (slot >= 0) record.Block->SetValue(record.MapEnabledID, 0, FALSE, slot);
}
