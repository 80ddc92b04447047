// The molding object's class descriptor and the ops interface descriptor.
//
// Both are function-local statics, so that whoever names the class
// descriptor first (the block and interface descriptors of other files name
// it as their owner during static initialisation) finds it constructed; the
// class descriptor is always constructed before the ops descriptor.
#include "quarnel_molding_object_class_desc.h"

#include "resource.h"

namespace {
bool g_opsRegistered = false;
}

ClassDesc2* GetQuarnelMoldingObjectDesc() {
    static QuarnelMoldingObjectClassDesc desc;
    return &desc;
}

FPInterfaceDesc* GetQuarnelMoldingObjectOpsDesc() {
    static FPInterfaceDesc ops(QUARNEL_MOLDING_OPS_INTERFACE_ID, L"QuarnelMoldingObjectOps", 0,
                               GetQuarnelMoldingObjectDesc(), FP_MIXIN,
                               ops_addBlob, L"addBlob", 0, TYPE_VOID, 0, 1,
                                   L"NodeList", 0, TYPE_INODE,
                               ops_removeBlob, L"removeBlob", 0, TYPE_VOID, 0, 1,
                                   L"NodeList", 0, TYPE_INODE,
                               ops_pick, L"pick", 0, TYPE_VOID, 0, 0,
                               ops_add, L"add", 0, TYPE_VOID, 0, 0,
                               p_end);
    return &ops;
}

bool QuarnelMoldingObjectOpsRegistered() { return g_opsRegistered; }

QuarnelMoldingObjectClassDesc::~QuarnelMoldingObjectClassDesc() = default;

void* QuarnelMoldingObjectClassDesc::Create(BOOL loading) {
    if (!g_opsRegistered) {
        AddInterface(GetQuarnelMoldingObjectOpsDesc());
        g_opsRegistered = true;
    }
    // The icon size stays as the constructor leaves it (0, "created"): a
    // script creation and a mouse creation both come here with loading
    // FALSE, and only the mouse creation may mark the icon size as not yet
    // set. The object does that when it is opened for interactive creation.
    return NewQuarnelMoldingObject(loading);
}

const MCHAR* QuarnelMoldingObjectClassDesc::ClassName() { return GetString(IDS_CLASS_NAME); }

const MCHAR* QuarnelMoldingObjectClassDesc::Category() { return GetString(IDS_CATEGORY); }
