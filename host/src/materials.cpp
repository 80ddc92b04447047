// Materials: the scene's registry, the standard material, Multi/Sub-Object.
#include "stdmat.h"
#include <vector>
#include "host_core.h"

MtlBase::MtlBase() { HostCore::Get().RegisterMaterial(this); }

MtlBase::~MtlBase() { HostCore::Get().UnregisterMaterial(this); }

void MtlBase::SetName(MSTR s) {
    name_ = s;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_NAMECHANGE);
}

namespace {

class HostStdMat : public StdMat2 {
public:
    void GetClassName(MSTR& s, bool) const override { s = L"Standard"; }
    Color GetAmbient(int, BOOL) override { return ambient_; }
    Color GetDiffuse(int, BOOL) override { return diffuse_; }
    Color GetSpecular(int, BOOL) override { return specular_; }
    float GetShininess(int, BOOL) override { return shininess_; }
    float GetShinStr(int, BOOL) override { return shinStr_; }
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

class HostMultiMtl : public MultiMtl {
public:
    explicit HostMultiMtl(int n) { SetNumSubMtls(n); }
    void GetClassName(MSTR& s, bool) const override { s = L"Multi/Sub-Object"; }

    int NumSubMtls() override { return (int)slots_.size(); }
    Mtl* GetSubMtl(int i) override { return valid(i) ? slots_[(size_t)i].mtl : nullptr; }
    void SetSubMtl(int i, Mtl* m) override {
        if (i < 0) return;
        if (i >= NumSubMtls()) SetNumSubMtls(i + 1);
        ReplaceReference(i, m);
        changed();
    }
    MSTR GetSubMtlSlotName(int i, bool) override { return valid(i) ? slots_[(size_t)i].name : MSTR(); }

    void SetNumSubMtls(int n) override {
        if (n < 0) n = 0;
        for (int i = NumSubMtls() - 1; i >= n; --i) DeleteReference(i);
        int nextID = 0;
        for (const Slot& s : slots_) nextID = std::max(nextID, s.id + 1);
        slots_.resize((size_t)n);
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].id < 0) slots_[i].id = nextID++;
        changed();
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
        std::vector<Mtl*> rest;
        for (int i = mtlid + 1; i < NumSubMtls(); ++i) {
            rest.push_back(slots_[(size_t)i].mtl);
            ReplaceReference(i - 1, slots_[(size_t)i].mtl, FALSE);
        }
        for (int i = mtlid; i + 1 < NumSubMtls(); ++i) {
            slots_[(size_t)i].name = slots_[(size_t)i + 1].name;
            slots_[(size_t)i].id = slots_[(size_t)i + 1].id;
            slots_[(size_t)i].enabled = slots_[(size_t)i + 1].enabled;
        }
        ReplaceReference(NumSubMtls() - 1, nullptr, FALSE);
        slots_.pop_back();
        changed();
    }
    void AddMtl(ReferenceTarget* rt, int id, const MCHAR* name) override {
        int i = NumSubMtls();
        slots_.push_back(Slot{});
        slots_.back().id = id;
        slots_.back().name = name;
        Mtl* m = rt && rt->SuperClassID() == MATERIAL_CLASS_ID ? static_cast<Mtl*>(rt) : nullptr;
        ReplaceReference(i, m);
        changed();
    }
    void GetSubMtlName(int mtlid, MSTR& s) override { s = valid(mtlid) ? slots_[(size_t)mtlid].name : MSTR(); }
    void SetSubMtlName(int mtlid, const MSTR& s) override {
        if (valid(mtlid)) slots_[(size_t)mtlid].name = s;
    }

    int NumRefs() override { return NumSubMtls(); }
    RefTargetHandle GetReference(int i) override { return valid(i) ? slots_[(size_t)i].mtl : nullptr; }
    void SetReference(int i, RefTargetHandle r) override {
        if (valid(i)) slots_[(size_t)i].mtl = static_cast<Mtl*>(r);
    }
    int NumSubs() override { return NumSubMtls(); }
    Animatable* SubAnim(int i) override { return GetSubMtl(i); }
    MSTR SubAnimName(int i, bool) override { return GetSubMtlSlotName(i, true); }

    RefTargetHandle Clone(RemapDir& remap) override {
        HostMultiMtl* m = new HostMultiMtl(0);
        for (int i = 0; i < NumSubMtls(); ++i) {
            const Slot& s = slots_[(size_t)i];
            m->AddMtl(remap.CloneRef(s.mtl), s.id, s.name.data());
            m->slots_.back().enabled = s.enabled;
        }
        m->SetName(GetName());
        BaseClone(this, m, remap);
        return m;
    }

private:
    struct Slot {
        Mtl* mtl = nullptr;
        MSTR name;
        int id = -1;
        bool enabled = true;
    };
    bool valid(int i) const { return i >= 0 && i < (int)slots_.size(); }
    void changed() { NotifyDependents(FOREVER, PART_MTL, REFMSG_CHANGE); }
    std::vector<Slot> slots_;
};

}  // namespace

StdMat2* NewDefaultStdMat() { return new HostStdMat; }

MultiMtl* NewDefaultMultiMtl() {
    HostMultiMtl* m = new HostMultiMtl(10);
    for (int i = 0; i < 10; ++i) m->SetSubMtl(i, NewDefaultStdMat());
    return m;
}
