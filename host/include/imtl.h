// Materials: MtlBase (named, referenceable) and Mtl (the material interface
// the renderer and the viewports read).
#pragma once
#include "ref.h"
#include "color.h"

class MtlBase : public ReferenceTarget {
public:
    MtlBase();
    ~MtlBase() override;

    MSTR& GetName() { return name_; }
    const MSTR& GetName() const { return name_; }
    virtual void SetName(MSTR s);
    void SetName(const MCHAR* s) { SetName(MSTR(s)); }
    MSTR GetFullName() { return name_; }

    // Materials belong to the scene: dropping the last reference to one
    // does not delete it; the scene frees them when it is reset.
    BOOL CanAutoDelete() override { return FALSE; }

private:
    MSTR name_;
};

class Mtl : public MtlBase {
public:
    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }

    virtual Color GetAmbient(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return Color(0.5f, 0.5f, 0.5f); }
    virtual Color GetDiffuse(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return Color(0.5f, 0.5f, 0.5f); }
    virtual Color GetSpecular(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return Color(0.9f, 0.9f, 0.9f); }
    virtual float GetShininess(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return 0.1f; }
    virtual float GetShinStr(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return 0.0f; }
    virtual float GetXParency(int /*mtlNum*/ = 0, BOOL /*backFace*/ = FALSE) { return 0.0f; }
    virtual void SetAmbient(Color, TimeValue) {}
    virtual void SetDiffuse(Color, TimeValue) {}
    virtual void SetSpecular(Color, TimeValue) {}
    virtual void SetShininess(float, TimeValue) {}

    // Sub-materials (slots). GetSubMtl answers null for an empty slot and
    // for an index out of range.
    virtual int NumSubMtls() { return 0; }
    virtual Mtl* GetSubMtl(int) { return nullptr; }
    virtual void SetSubMtl(int, Mtl*) {}
    virtual MSTR GetSubMtlSlotName(int, bool /*localized*/ = true) { return MSTR(); }
    virtual int VPDisplaySubMtl() { return -1; }
};
