// The combined material: one Multi/Sub-Object material on the object's node
// holding the materials of every source in row order, and each row's map
// from its source's material IDs to the combined material's slots.
#include "imtl.h"
#include "maxapi.h"
#include "stdmat.h"
#include "object/multi_material_lookup.h"
#include "object/node_validity.h"
#include "object/params_block.h"
#include "object/quarnel_molding_object.h"

namespace {

// Clears the build guard on every way out.
struct MaterialBuildGuard {
    BYTE& flag;
    explicit MaterialBuildGuard(BYTE& f) : flag(f) { flag = 1; }
    ~MaterialBuildGuard() { flag = 0; }
};

// Puts m into slot s of the combined material unless the slot holds it.
void PutInSlot(MultiMtl* combined, int s, Mtl* m, MSTR* slotName) {
    if (combined->GetSubMtl(s) == m) return;
    if (slotName) combined->SetSubMtlAndName(s, m, *slotName);
    else combined->SetSubMtl(s, m);
}

bool SameMap(const Tab<std::uint16_t>& a, const std::vector<std::uint16_t>& b) {
    if (a.Count() != (int)b.size()) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (a[i] != b[(size_t)i]) return false;
    return true;
}

}  // namespace

void QuarnelMoldingObject::BuildMultiMaterial() {
    if (MaterialGuard) return;
    MaterialBuildGuard guard(MaterialGuard);

    // An object that was never displayed (made by a script, or rendered
    // straight away) finds its node as the conversion does: without it the
    // rows would be remapped into slots of a material no node wears.
    if (!OwnNode) {
        ULONG handle = 0;
        NotifyDependents(FOREVER, (PartID)&handle, REFMSG_GET_NODE_HANDLE, NOTIFY_ALL, TRUE);
        if (handle) OwnNode = GetCOREInterface()->GetINodeByHandle(handle);
    }
    if (!OwnNode) return;
    try {
        CombinedMtl = OwnNode->GetMtl();
    } catch (...) {
        return;
    }
    if (!CombinedMaterialOn) return;

    // One row: the node simply wears the source's material.
    if (RowTable.Count() == 1) {
        QN_ObjROW& row = RowTable[0];
        if (!inode_is_valid(row.Node)) return;
        CombinedMtl = row.Node->GetMtl();
        SkipNextMaterial = 1;
        if (row.MaterialIDMap) row.MaterialIDMap->ZeroCount();
        OwnNode->SetMtl(CombinedMtl);
        return;
    }

    SkipNextMaterial = 1;
    MSTR name = MSTR(L"MxMat") + MSTR(OwnNode->GetName());
    // The node's material is refilled when it is our Multi/Sub-Object (a
    // material of another class that happens to carry the name is replaced,
    // never treated as one).
    Mtl* current = CombinedMtl;
    const bool reuse = current && current->ClassID() == MULTI_CLASSID && current->GetName() == name;
    MultiMtl* combined = reuse ? static_cast<MultiMtl*>(current) : NewDefaultMultiMtl();
    CombinedMtl = combined;
    combined->SetName(name);
    const QN_MultiMtlLookup combinedLookup = MakeMultiMtlLookup(combined);

    int s = 0;          // next slot of the combined material
    int d = 0;          // next default material of parameter 42
    int shared = -1;    // the slot all empty sub-slots share
    std::vector<std::uint16_t> map;
    for (int r = 0; r < RowTable.Count(); ++r) {
        QN_ObjROW& row = RowTable[r];
        if (!inode_is_valid(row.Node)) continue;
        map.clear();
        // A multi-material without a full slot maps everything to its first
        // entry: the modulus starts at 0 for every row.
        std::uint16_t modulus = 0;
        Mtl* m = row.Node->GetMtl();
        if (m && m != CombinedMtl && m->ClassID() == MULTI_CLASSID) {
            MultiMtl* source = static_cast<MultiMtl*>(m);
            const QN_MultiMtlLookup sourceLookup = MakeMultiMtlLookup(source);
            const int slots = source->NumSubMtls() > 1 ? source->NumSubMtls() : 1;
            for (int k = 0; k < slots; ++k) {
                Mtl* sub = source->GetSubMtl(k);
                if (sub) {
                    MSTR slotName;
                    source->GetSubMtlName(k, slotName);
                    PutInSlot(combined, s, sub, &slotName);
                    if (!IsSubMaterialEnabled(k, sourceLookup)) DisableSubMaterial(s, combinedLookup, false);
                    modulus = (std::uint16_t)k;
                    map.push_back((std::uint16_t)s);
                    ++s;
                } else {
                    if (shared < 0) shared = s++;
                    map.push_back((std::uint16_t)shared);
                }
            }
        } else if (m && m != CombinedMtl) {
            PutInSlot(combined, s, m, nullptr);
            map.push_back((std::uint16_t)s++);
        } else {
            // No material of its own: a default standard material in the
            // source's wire colour, kept in parameter 42 in order of use.
            const Color wire(row.Node->GetWireColor());
            ParamBlock->EnableNotifications(FALSE);
            if (ParamBlock->Count(pb_DefaultMaterials) < d + 1) ParamBlock->SetCount(pb_DefaultMaterials, d + 1);
            Mtl* def = ParamBlock->GetMtl(pb_DefaultMaterials, 0, d);
            if (!def) {
                StdMat2* made = NewDefaultStdMat();
                made->SetDiffuse(wire, 0);
                ParamBlock->SetValue(pb_DefaultMaterials, 0, static_cast<Mtl*>(made), d);
                def = made;
            }
            ParamBlock->EnableNotifications(TRUE);
            ++d;
            if (def->GetDiffuse() != wire) def->SetDiffuse(wire, 0);
            PutInSlot(combined, s, def, nullptr);
            map.push_back((std::uint16_t)s++);
        }
        // A row whose slots moved (an earlier row gained or lost slots) must
        // be fetched and remapped again: its source copy and its pieces still
        // carry the slots of the old map.
        if (!row.MaterialIDMap) row.MaterialIDMap = new Tab<std::uint16_t>;
        if (!SameMap(*row.MaterialIDMap, map) || row.MaterialIDModulus != modulus) {
            if (row.MaterialIDMap->Count() > 0) {
                row.SourceChanged = 1;
                row.Dirty = 1;
            }
            row.MaterialIDMap->ZeroCount();
            for (std::uint16_t v : map) row.MaterialIDMap->Append(1, &v);
        }
        row.MaterialIDModulus = modulus;
    }
    OwnNode->SetMtl(CombinedMtl);
}
