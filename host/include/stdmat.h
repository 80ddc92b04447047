// The standard material and the Multi/Sub-Object material.
#pragma once
#include "imtl.h"

#define DMTL_CLASSID  Class_ID(DMTL_CLASS_ID, 0)
#define MULTI_CLASSID Class_ID(MULTI_CLASS_ID, 0)

class StdMat : public Mtl {
public:
    Class_ID ClassID() override { return Class_ID(DMTL_CLASS_ID, 0); }

    virtual void SetSoften(BOOL) {}
    virtual void SetFaceMap(BOOL) {}
    virtual void SetTwoSided(BOOL) {}
    virtual void SetWire(BOOL) {}
    virtual BOOL GetWire() { return FALSE; }
    virtual BOOL GetTwoSided() { return FALSE; }
    virtual void SetOpacity(float, TimeValue) {}
    virtual float GetOpacity(TimeValue) { return 1.0f; }
    virtual void SetShinStr(float, TimeValue) {}
    virtual void SetSelfIllum(float, TimeValue) {}

    // Colours at time t. These hide the Mtl getters by sub-material number
    // (reach those through a Mtl pointer).
    virtual Color GetAmbient(TimeValue t) = 0;
    virtual Color GetDiffuse(TimeValue t) = 0;
    virtual Color GetSpecular(TimeValue t) = 0;
    virtual float GetShininess(TimeValue t) = 0;
};

class StdMat2 : public StdMat {
public:
    virtual BOOL SetShaderByName(MSTR) { return FALSE; }
    virtual int GetSamplingOn(TimeValue) { return FALSE; }
};

// Multi/Sub-Object: numbered slots, each with a material, a name, a material
// ID and an on/off switch. Its parameter block 0 holds the switches
// ("mapEnabled") and the material IDs ("materialIDList") per slot.
class MultiMtl : public Mtl {
public:
    Class_ID ClassID() override { return Class_ID(MULTI_CLASS_ID, 0); }

    // Sets the number of slots; new slots are empty, switched on, with the
    // next free material ID.
    virtual void SetNumSubMtls(int n) = 0;
    // Puts m into slot mtlid with a slot name; the slots grow to hold it.
    virtual void SetSubMtlAndName(int mtlid, Mtl* m, MSTR& subMtlName) = 0;
    virtual void RemoveMtl(int mtlid) = 0;
    virtual void AddMtl(ReferenceTarget* rt = nullptr, int id = 0, const MCHAR* name = nullptr) = 0;
    virtual void SortMtlsByName() {}
    virtual void SortMtlsByID() {}
    // The slot's name (empty for a slot out of range).
    virtual void GetSubMtlName(int mtlid, MSTR& s) = 0;
    virtual void SetSubMtlName(int mtlid, const MSTR& s) = 0;
};

// A new standard material with the host's defaults.
StdMat2* NewDefaultStdMat();
// A new Multi/Sub-Object material with the host's ten default slots.
MultiMtl* NewDefaultMultiMtl();
