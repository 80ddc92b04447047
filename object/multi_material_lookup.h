// Reading and switching the slots of a Multi/Sub-Object material through its
// parameter block: the slot switches ("mapEnabled") and material IDs
// ("materialIDList"), found by their internal names.
#pragma once
#include "iparamb2.h"
#include <cstdint>

class Mtl;

struct QN_MultiMtlLookup {
    std::uint16_t MapEnabledID = 0xFFFF;      // parameter ID of "mapEnabled", or none
    std::uint16_t MaterialIDListID = 0xFFFF;  // parameter ID of "materialIDList", or none
    IParamBlock2* Block = nullptr;            // the material's block 0

    // Whether both parameters were found in a block.
    bool Usable() const { return Block && MapEnabledID != 0xFFFF && MaterialIDListID != 0xFFFF; }
};

// A lookup record for material m: its block 0 and the two parameter IDs.
QN_MultiMtlLookup MakeMultiMtlLookup(Mtl* m);
// Fills the two parameter IDs by walking the record's block description;
// nothing happens without a block.
void FindMultiMaterialParamIDs(QN_MultiMtlLookup& record);
// The "mapEnabled" entry of the slot whose "materialIDList" entry is id (at
// time 0); true when the record is not usable or no slot has that ID.
bool IsSubMaterialEnabled(int id, const QN_MultiMtlLookup& record);
// Switches off the first slot whose material ID is id, when enabled is
// false and the record is usable; never switches a slot on.
void DisableSubMaterial(int id, const QN_MultiMtlLookup& record, bool enabled);
