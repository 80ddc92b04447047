// Class descriptors: how the host learns a plug-in's classes and creates
// their objects. ClassDesc2 adds the parameter-block descriptors of the
// class, the automatic creation of its blocks and the opening and closing of
// its automatic rollups.
#pragma once
#include "maxtypes.h"
#include "strclass.h"
#include "tab.h"
#include "ioapi.h"
#include "animtbl.h"

class Interface;
class IObjParam;
class FPInterface;
class ReferenceMaker;
class ParamBlockDesc2;

// The version the host checks against a module's LibVersion.
#define MAX_RELEASE 26000
#define MAX_API_NUM 64
#define MAX_SDK_REV 0
#define MAXPLUGINAPI_VERSION 0x65904000UL
#define VERSION_3DSMAX MAXPLUGINAPI_VERSION

class ClassDesc : public MaxHeapOperators {
public:
    virtual ~ClassDesc();

    virtual int IsPublic() = 0;
    // A new object of the class; loading is TRUE when a scene file is read,
    // so the object's values come from the file.
    virtual void* Create(BOOL loading = FALSE) = 0;
    virtual int BeginCreate(Interface*) { return 0; }
    virtual int EndCreate(Interface*) { return 0; }
    virtual BOOL OkToCreate(Interface*) { return TRUE; }
    // The localised name, the name in every language, and the script name.
    virtual const MCHAR* ClassName() = 0;
    virtual const MCHAR* NonLocalizedClassName() = 0;
    virtual const MCHAR* InternalName() { return nullptr; }
    virtual SClass_ID SuperClassID() = 0;
    virtual Class_ID ClassID() = 0;
    virtual const MCHAR* Category() = 0;
    virtual HINSTANCE HInstance() { return nullptr; }
    virtual BOOL HasClassParams() { return FALSE; }
    virtual void EditClassParams(HWND) {}
    virtual void ResetClassParams(BOOL /*fileReset*/ = FALSE) {}
    virtual int NumActionTables() { return 0; }

    // Published interfaces of the class. AddInterface ignores an interface
    // that is registered already (the same one, or one with the same ID).
    virtual int NumInterfaces() { return interfaces_.Count(); }
    virtual FPInterface* GetInterfaceAt(int i);
    virtual FPInterface* GetInterface(Interface_ID id);
    virtual void AddInterface(FPInterface* fpi);
    virtual void ClearInterfaces() { interfaces_.ZeroCount(); }

    // Class-level data saved with the scene.
    virtual BOOL NeedsToSave() { return FALSE; }
    virtual IOResult Save(ISave*) { return IO_OK; }
    virtual IOResult Load(ILoad*) { return IO_OK; }

private:
    Tab<FPInterface*> interfaces_;
};

class ClassDesc2 : public ClassDesc {
public:
    ~ClassDesc2() override;

    // The parameter-block descriptors of the class, in order of declaration.
    // A ParamBlockDesc2 declared with this descriptor as its owner adds itself.
    void AddParamBlockDesc(ParamBlockDesc2* pbd);
    int NumParamBlockDescs() { return pbDescs_.Count(); }
    ParamBlockDesc2* GetParamBlockDesc(int i);
    ParamBlockDesc2* GetParamBlockDescByID(BlockID id);
    void ClearParamBlockDescs() { pbDescs_.ZeroCount(); }

    // Creates every block declared with P_AUTO_CONSTRUCT for the owner and
    // puts it in the owner's reference slot named by the declaration.
    void MakeAutoParamBlocks(ReferenceMaker* owner);

    // Opens and closes the automatic rollups of the edited object. The
    // descriptor remembers the object and interface in between.
    virtual void BeginEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* prev);
    virtual void EndEditParams(IObjParam* ip, ReferenceMaker* obj, ULONG flags, Animatable* next);
    virtual void InvalidateUI() {}
    virtual void InvalidateUI(BlockID, int /*id*/ = -1, int /*tabIndex*/ = -1) {}
    ReferenceMaker* GetEditObject() const { return editObj_; }
    IObjParam* GetEditInterface() const { return editIp_; }

private:
    Tab<ParamBlockDesc2*> pbDescs_;
    ReferenceMaker* editObj_ = nullptr;
    IObjParam* editIp_ = nullptr;
};
