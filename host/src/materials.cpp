// Materials: the scene's registry, the standard material, Multi/Sub-Object.
#include "stdmat.h"
#include <algorithm>
#include <vector>
#include "iparamb2.h"
#include "host_core.h"

// The registry gets the pointer while the derived part is not yet built, so at this point virtual
// calls would not reach the derived class.
MtlBase::MtlBase() { HostCore::Get().RegisterMaterial(this); }

MtlBase::~MtlBase() { HostCore::Get().UnregisterMaterial(this); }

// Dependents hear of a new name through a message of its own, not the REFMSG_CHANGE that the
// material setters send.
void MtlBase::SetName(MSTR s) {
    name_ = s;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

namespace {

// Holds one constant value per property: the time and index arguments are ignored, so nothing here
// is animated. Each setter stores its value and then tells the dependents, even when the value is
// the same as before.
class HostStdMat : public StdMat2 {
public:
    void GetClassName(MSTR& s, bool) const override { s = L"Standard"; }
    Color GetAmbient(int, BOOL) override { return ambient_; }
    Color GetDiffuse(int, BOOL) override { return diffuse_; }
    Color GetSpecular(int, BOOL) override { return specular_; }
    float GetShininess(int, BOOL) override { return shininess_; }
    float GetShinStr(int, BOOL) override { return shinStr_; }
    // Opacity alone is stored, so the two cannot disagree: an opacity of 0.75 reads as a
    // transparency of 0.25.
    float GetXParency(int, BOOL) override { return 1.0f - opacity_; }
    Color GetAmbient(TimeValue) override { return ambient_; }
    Color GetDiffuse(TimeValue) override { return diffuse_; }
    Color GetSpecular(TimeValue) override { return specular_; }
    float GetShininess(TimeValue) override { return shininess_; }
    void SetAmbient(Color c, TimeValue) override { ambient_ = c; changed(); }
    void SetDiffuse(Color c, TimeValue) override { diffuse_ = c; changed(); }
    void SetSpecular(Color c, TimeValue) override { specular_ = c; changed(); }
    void SetShininess(float v, TimeValue) override { shininess_ = v; changed(); }
    void SetShinStr(float v, TimeValue) override { shinStr_ = v; changed(); }
    void SetOpacity(float v, TimeValue) override { opacity_ = v; changed(); }
    float GetOpacity(TimeValue) override { return opacity_; }
    void SetWire(BOOL on) override { wire_ = on != 0; changed(); }
    BOOL GetWire() override { return wire_; }
    void SetTwoSided(BOOL on) override { twoSided_ = on != 0; changed(); }
    BOOL GetTwoSided() override { return twoSided_; }
    RefTargetHandle Clone(RemapDir& remap) override {
        HostStdMat* m = new HostStdMat;
        // Written straight to the fields, which avoids a change message for each value.
        m->ambient_ = ambient_;
        m->diffuse_ = diffuse_;
        m->specular_ = specular_;
        m->shininess_ = shininess_;
        m->shinStr_ = shinStr_;
        m->opacity_ = opacity_;
        m->wire_ = wire_;
        m->twoSided_ = twoSided_;
        m->SetName(GetName());
        BaseClone(this, m, remap);
        return m;
    }

private:
    void changed() { NotifyDependents(FOREVER, PART_MTL, REFMSG_CHANGE); }
    Color ambient_{0.588f, 0.588f, 0.588f};
    Color diffuse_{0.588f, 0.588f, 0.588f};
    Color specular_{0.9f, 0.9f, 0.9f};
    float shininess_ = 0.1f, shinStr_ = 0.0f, opacity_ = 1.0f;
    bool wire_ = false, twoSided_ = false;
};

// The Multi/Sub-Object material's block 0: per slot its material ID and its
// on/off switch, the two tables the plug-in finds by name.
enum { multi_ids = 1, multi_enabled = 2 };
ParamBlockDesc2& MultiMtlBlockDesc() {
    // Built on the first call and shared by every Multi/Sub-Object material, so it must not be
    // altered for a single one.
    static ParamBlockDesc2 desc(0, _T("multiMtl"), 0, nullptr, 0,
                                multi_ids, _T("materialIDList"), TYPE_INT_TAB, 0, 0, 0, p_end,
                                multi_enabled, _T("mapEnabled"), TYPE_BOOL_TAB, 0, 0, 0, p_default, TRUE, p_end,
                                p_end);
    return desc;
}

// References: the slots' materials 0 .. n-1, then the block.
class HostMultiMtl : public MultiMtl {
public:
    explicit HostMultiMtl(int n) {
        // The block's reference index equals the slot count, which is 0 here. It has to exist
        // before SetNumSubMtls, which writes the new slots' IDs into it.
        ReplaceReference(0, CreateParameterBlock2(&MultiMtlBlockDesc(), this));
        SetNumSubMtls(n);
    }
    ~HostMultiMtl() override {
        // Freed without DeleteMe: the block goes with the material.
        if (pblock_) ReplaceReference(NumSubMtls(), nullptr, TRUE);
    }
    void GetClassName(MSTR& s, bool) const override { s = L"Multi/Sub-Object"; }

    int NumSubMtls() override { return (int)slots_.size(); }
    Mtl* GetSubMtl(int i) override { return valid(i) ? slots_[(size_t)i].mtl : nullptr; }
    void SetSubMtl(int i, Mtl* m) override {
        if (i < 0) return;
        // Growing comes first: index NumSubMtls() addresses the block, where SetReference would
        // not accept a material. Setting slot 12 of 10 makes 13 slots.
        if (i >= NumSubMtls()) SetNumSubMtls(i + 1);
        ReplaceReference(i, m);
        changed();
    }
    MSTR GetSubMtlSlotName(int i, bool) override { return valid(i) ? slots_[(size_t)i].name : MSTR(); }

    // Sets the slot count and brings both block tables to the same length. Surviving slots keep
    // their materials, names and IDs.
    void SetNumSubMtls(int n) override {
        if (n < 0) n = 0;
        // Surplus references are dropped while their slots still exist, since after the resize the
        // same indices would mean the block or nothing. Going from the top down leaves the lower
        // indices unchanged.
        for (int i = NumSubMtls() - 1; i >= n; --i) DeleteReference(i);
        int old = NumSubMtls();
        // New slots take the IDs after the highest one in use.
        int nextID = n > old ? nextID_ : 0;
        if (nextID < 0) {
            nextID = 0;
            // IDs need not be in order or without gaps: 0, 4, 2 make the next one 5.
            for (int i = 0; i < old; ++i) nextID = std::max(nextID, SlotID(i) + 1);
        }
        // The block moves to the last reference as the slots change.
        IParamBlock2* pb = pblock_;
        slots_.resize((size_t)n);
        if (pb) {
            pb->SetCount(multi_ids, n);
            pb->SetCount(multi_enabled, n);
            // The local nextID carries the count through the loop, because change messages from
            // the block reset nextID_ in the meantime.
            for (int i = old; i < n; ++i) pb->SetValue(multi_ids, 0, nextID++, i);
            // Known until the ID table changes otherwise (the block's change
            // message below forgets it), so that filling the slots one by
            // one does not read every earlier slot's ID again.
            if (n > old) nextID_ = nextID;
        }
        changed();
    }
    RefResult NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                               BOOL) override {
        // A change to the block may have altered any ID, so the remembered one is dropped and the
        // next growth scans the table again.
        if (hTarget == pblock_ && message == REFMSG_CHANGE) nextID_ = -1;
        return REF_SUCCEED;
    }
    void SetSubMtlAndName(int mtlid, Mtl* m, MSTR& subMtlName) override {
        if (mtlid < 0) return;
        if (mtlid >= NumSubMtls()) SetNumSubMtls(mtlid + 1);
        ReplaceReference(mtlid, m);
        slots_[(size_t)mtlid].name = subMtlName;
        changed();
    }
    void RemoveMtl(int mtlid) override {
        if (!valid(mtlid)) return;
        // The slots after it move down one reference each.
        DeleteReference(mtlid);
        // Removing the first of A, B, C leaves an empty slot, then gives B, C, C, and the next
        // step clears the duplicate at the end. FALSE stops ReplaceReference from deleting a
        // displaced material that now sits one slot lower.
        for (int i = mtlid + 1; i < NumSubMtls(); ++i) ReplaceReference(i - 1, slots_[(size_t)i].mtl, FALSE);
        for (int i = mtlid; i + 1 < NumSubMtls(); ++i) slots_[(size_t)i].name = slots_[(size_t)i + 1].name;
        ReplaceReference(NumSubMtls() - 1, nullptr, FALSE);
        // The last slot must have given up its reference before it goes, because afterwards its
        // index belongs to the block.
        slots_.pop_back();
        if (pblock_) {
            // The same row leaves both tables, so row i still describes slot i.
            pblock_->Delete(multi_ids, mtlid, 1);
            pblock_->Delete(multi_enabled, mtlid, 1);
        }
        changed();
    }
    // Appends a slot with an ID chosen by the caller, which may repeat one in use.
    void AddMtl(ReferenceTarget* rt, int id, const MCHAR* name) override {
        int i = NumSubMtls();
        // The slot must exist before the ReplaceReference below, so that index i means this slot
        // and no longer the block.
        slots_.push_back(Slot{});
        slots_.back().name = name;
        if (pblock_) {
            pblock_->Append(multi_ids, 1, &id);
            pblock_->Append(multi_enabled, 1, (int*)nullptr);
        }
        // A target that is not a material leaves the slot empty, but the slot, its name and its ID
        // are still added.
        Mtl* m = rt && rt->SuperClassID() == MATERIAL_CLASS_ID ? static_cast<Mtl*>(rt) : nullptr;
        ReplaceReference(i, m);
        changed();
    }
    void GetSubMtlName(int mtlid, MSTR& s) override { s = valid(mtlid) ? slots_[(size_t)mtlid].name : MSTR(); }
    void SetSubMtlName(int mtlid, const MSTR& s) override {
        if (valid(mtlid)) slots_[(size_t)mtlid].name = s;
    }

    // The block follows the slots, so its index moves with their number: with 10 slots it is
    // reference 10, with 11 it is reference 11.
    int NumRefs() override { return NumSubMtls() + 1; }
    RefTargetHandle GetReference(int i) override {
        if (i == NumSubMtls()) return pblock_;
        return valid(i) ? slots_[(size_t)i].mtl : nullptr;
    }
    // The slots keep only targets of their kind: materials in the
    // material slots, a parameter block in the last one.
    void SetReference(int i, RefTargetHandle r) override {
        if (i == NumSubMtls()) {
            if (!r || r->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID) pblock_ = static_cast<IParamBlock2*>(r);
        } else if (valid(i)) {
            if (!r || r->SuperClassID() == MATERIAL_CLASS_ID) slots_[(size_t)i].mtl = static_cast<Mtl*>(r);
        }
    }
    // The block counts as a reference but is not listed among the sub-animatables.
    int NumSubs() override { return NumSubMtls(); }
    Animatable* SubAnim(int i) override { return GetSubMtl(i); }
    MSTR SubAnimName(int i, bool) override { return GetSubMtlSlotName(i, true); }
    int NumParamBlocks() override { return 1; }
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
    IParamBlock2* GetParamBlockByID(BlockID id) override { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }

    RefTargetHandle Clone(RemapDir& remap) override {
        // Starting without slots lets AddMtl give each copy its original ID instead of a fresh
        // one.
        HostMultiMtl* m = new HostMultiMtl(0);
        for (int i = 0; i < NumSubMtls(); ++i) {
            m->AddMtl(remap.CloneRef(slots_[(size_t)i].mtl), SlotID(i), slots_[(size_t)i].name.data());
            // Copied after AddMtl, which creates row i of the table.
            if (m->pblock_ && pblock_) m->pblock_->SetValue(multi_enabled, 0, pblock_->GetInt(multi_enabled, 0, i), i);
        }
        m->SetName(GetName());
        BaseClone(this, m, remap);
        return m;
    }

private:
    struct Slot {
        Mtl* mtl = nullptr;
        MSTR name;
    };
    bool valid(int i) const { return i >= 0 && i < (int)slots_.size(); }
    // Without a block, a slot's position serves as its ID.
    int SlotID(int i) { return pblock_ ? pblock_->GetInt(multi_ids, 0, i) : i; }
    void changed() { NotifyDependents(FOREVER, PART_MTL, REFMSG_CHANGE); }
    // Slot i belongs with row i of both block tables; code that adds or removes a slot must do the
    // same there.
    std::vector<Slot> slots_;
    IParamBlock2* pblock_ = nullptr;
    int nextID_ = -1;  // the ID of the next new slot; -1 when not known
};

}  // namespace

StdMat2* NewDefaultStdMat() { return new HostStdMat; }

MultiMtl* NewDefaultMultiMtl() {
    // All ten slots are filled, so a new material has no empty ones. Their IDs run from 0 to 9, as
    // no earlier ID exists.
    HostMultiMtl* m = new HostMultiMtl(10);
    for (int i = 0; i < 10; ++i) m->SetSubMtl(i, NewDefaultStdMat());
    return m;
}
