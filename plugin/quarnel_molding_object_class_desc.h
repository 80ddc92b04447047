// The class descriptor through which the host creates molding objects, and
// the "QuarnelMoldingObjectOps" interface descriptor it publishes.
#pragma once
#include "ifnpub.h"
#include "quarnel_morlex.h"

class QuarnelMoldingObjectClassDesc : public ClassDesc2 {
public:
    ~QuarnelMoldingObjectClassDesc() override;
    int IsPublic() override { return TRUE; }
    // A new molding object; the first creation in the library's life also
    // publishes the ops interface.
    void* Create(BOOL loading = FALSE) override;
    BOOL OkToCreate(Interface*) override { return TRUE; }
    const MCHAR* ClassName() override;
    const MCHAR* NonLocalizedClassName() override { return L"Morlex"; }
    const MCHAR* InternalName() override { return L"Morlex"; }
    SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
    Class_ID ClassID() override { return QUARNEL_MOLDING_OBJECT_CLASS_ID; }
    const MCHAR* Category() override;
    HINSTANCE HInstance() override { return hInstance; }
};

// Function IDs of "QuarnelMoldingObjectOps".
enum QuarnelMoldingObjectOpsFn { ops_addBlob = 0, ops_removeBlob = 1, ops_pick = 2, ops_add = 3 };

// The "QuarnelMoldingObjectOps" descriptor. Nothing serves its functions: it
// makes the interface and function names known to the host, so that the
// rollups can record calls of it with the macro recorder.
FPInterfaceDesc* GetQuarnelMoldingObjectOpsDesc();

// Whether the ops descriptor has been added to the class descriptor.
bool QuarnelMoldingObjectOpsRegistered();
